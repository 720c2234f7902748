/*
 * Ties a client session to a pump controller it does not own. Calls go down with the session
 * itself as first argument, which lets the controller tell its callers apart, and the controller's
 * signals come back re-emitted with the session as sender. Other controls reach the same
 * controller through the handle from SessionDispatch().
 */
#include "controller/EnbSessionX.h"

#include "controller/ControladorSimulado.h"

TSessionDispatch::TSessionDispatch(TEnbSessionX *sesion) : FSesion(sesion) {}

// Gives null for an empty handle or an object of another class, so callers must test the result.
TEnbSessionX *TSessionDispatch::Sesion() const {
    return qobject_cast<TEnbSessionX *>(FSesion.data());
}

// A null controlador falls back on TControladorSimulado::Actual(); if that is null too,
// construction fails, so no session starts without a controller.
TEnbSessionX::TEnbSessionX(QObject *parent, TControlador *controlador)
    : QObject(parent), FControlador(controlador ? controlador : TControladorSimulado::Actual()) {
    if (!FControlador)
        throw EOleError(
            QStringLiteral("No se puede crear el control de sesion: no hay controlador de bombas"));
    TControlador *c = FControlador.data();
    // Passing this as context ends these connections when the session is destroyed, so the lambdas
    // cannot run on a dead one.
    connect(c, &TControlador::ErrorServidor, this,
            [this](std::int16_t codigo) { emit OnServerError(this, codigo); });
    connect(c, &TControlador::MensajeServidor, this,
            [this](std::int16_t tipo, std::int16_t nivel, std::int16_t tipoDisp, std::int32_t id,
                   std::int32_t numero, const QString &texto) {
                emit OnServerMessage(this, tipo, nivel, tipoDisp, id, numero, texto);
            });
    connect(c, &TControlador::NotificacionCliente, this,
            [this](std::int32_t id) { emit OnClientNotification(this, id); });
    connect(c, &TControlador::EstadoDescargaOPT, this,
            [this](std::int32_t opt, std::int16_t estado) {
                emit OnOPTDownloadStatus(this, opt, estado);
            });
}

TEnbSessionX::~TEnbSessionX() {
    // The controller may have gone first. A plain test is used rather than Exige, because an
    // exception leaving a destructor would end the program.
    if (FControlador)
        FControlador->Desconecta(this);
}

// Called for each forward, since the controller can disappear between two calls.
static TControlador &Exige(const QPointer<TControlador> &c) {
    if (!c)
        throw EOleError(QStringLiteral("El controlador de bombas ya no existe"));
    return *c;
}

std::int16_t TEnbSessionX::Logon(std::int32_t Argumento) {
    return Exige(FControlador).Logon(this, Argumento);
}
QString TEnbSessionX::ResultText(std::int16_t Codigo) {
    return Exige(FControlador).ResultText(this, Codigo);
}
std::int16_t TEnbSessionX::Synchronise() { return Exige(FControlador).Synchronise(this); }
void TEnbSessionX::Refresh() { Exige(FControlador).Refresh(this); }
std::int16_t TEnbSessionX::StopAll() { return Exige(FControlador).StopAll(this); }
std::int16_t TEnbSessionX::AuthoriseAll() { return Exige(FControlador).AuthoriseAll(this); }
std::int32_t TEnbSessionX::TerminalID() { return Exige(FControlador).TerminalID(this); }
std::int16_t TEnbSessionX::NumberOfPumps() { return Exige(FControlador).NumberOfPumps(this); }
void TEnbSessionX::SetSelectedPump(std::int16_t Bomba) {
    Exige(FControlador).SetSelectedPump(this, Bomba);
}
std::int16_t TEnbSessionX::NumberOfTanks() { return Exige(FControlador).NumberOfTanks(this); }
void TEnbSessionX::SetRunningTotalOn(bool Activo) {
    Exige(FControlador).SetRunningTotalOn(this, Activo);
}
std::int16_t TEnbSessionX::NumberOfLoops() { return Exige(FControlador).NumberOfLoops(this); }

// The reference is good only while the controller lives; fetch it again for each use instead of
// storing it.
TControlador &TEnbSessionX::Controlador() const { return Exige(FControlador); }

TSessionDispatch TEnbSessionX::SessionDispatch() { return TSessionDispatch(this); }
