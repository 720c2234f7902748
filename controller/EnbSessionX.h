#pragma once
// Our stand-in for the controller vendor's session control. Every member forwards to the
// backend (TControlador); the events are Qt signals, each passing the sending control first.
#include "controller/Controlador.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>

class TEnbSessionX;

// The session's dispatch interface as pump controls take it (SessionDispatch): a guarded
// reference, so a pump control whose session went away fails its calls instead of crashing.
class TSessionDispatch {
public:
    TSessionDispatch() = default;
    explicit TSessionDispatch(TEnbSessionX *sesion);
    TEnbSessionX *Sesion() const;
    bool EsNula() const { return Sesion() == nullptr; }

private:
    QPointer<QObject> FSesion;
};

class TEnbSessionX : public QObject {
    Q_OBJECT

public:
    // Without a backend the session binds to the simulated controller in use; with none in
    // use it throws EOleError, as a control that is not installed cannot be created.
    explicit TEnbSessionX(QObject *parent = nullptr, TControlador *controlador = nullptr);
    ~TEnbSessionX() override;

    std::int16_t Logon(std::int32_t Argumento);
    QString ResultText(std::int16_t Codigo);
    std::int16_t Synchronise();
    void Refresh();
    std::int16_t StopAll();
    std::int16_t AuthoriseAll();
    std::int32_t TerminalID();
    std::int16_t NumberOfPumps();
    void SetSelectedPump(std::int16_t Bomba);
    std::int16_t NumberOfTanks();
    void SetRunningTotalOn(bool Activo);
    std::int16_t NumberOfLoops();

    TSessionDispatch SessionDispatch();
    // Throws EOleError when the backend is gone.
    TControlador &Controlador() const;

signals:
    void OnPumpSelectedEvent(QObject *ASender, std::int16_t PumpNumber);
    void OnServerError(QObject *ASender, std::int16_t ErrorCode);
    void OnServerMessage(QObject *ASender, std::int16_t EventType, std::int16_t EventLevel,
                         std::int16_t DeviceType, std::int32_t DeviceID, std::int32_t DeviceNumber,
                         const QString &Text);
    void OnClientNotification(QObject *ASender, std::int32_t NotificationID);
    void OnOPTDownloadStatus(QObject *ASender, std::int32_t OPTNumber, std::int16_t Status);

private:
    QPointer<TControlador> FControlador;
};
