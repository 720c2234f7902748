#pragma once
// The two prompts, and the one seam through which every message box and prompt of the
// program passes, so that tests can answer them beforehand and read what they said.
#include <QString>
#include <cstdint>
#include <optional>

bool Confirma(const QString &Mensaje);
std::int32_t PideEntero(const QString &Mensaje, std::int32_t Valor);

enum class TIconoMensaje { Informacion, Advertencia, Error, Pregunta, Alto };

// A message box with one OK button.
void MuestraMensaje(TIconoMensaje icono, const QString &titulo, const QString &texto);

class TDialogos {
public:
    virtual ~TDialogos() = default;
    // OK/Cancel question; true for OK.
    virtual bool Pregunta(TIconoMensaje icono, const QString &titulo, const QString &texto) = 0;
    // Text input; nullopt for Cancel or a closed box.
    virtual std::optional<QString> PideTexto(const QString &titulo, const QString &etiqueta,
                                             const QString &porOmision) = 0;
    virtual void Mensaje(TIconoMensaje icono, const QString &titulo, const QString &texto) = 0;
};

// The dialogs in use: real Qt dialogs unless a test installed others (nullptr: back to real).
TDialogos &DialogosActuales();
void PonDialogos(TDialogos *dialogos);
