/*
 * Shows message boxes and prompts through a replaceable TDialogos object. Confirma, PideEntero and
 * MuestraMensaje ask DialogosActuales for it at the moment of the call, so a change made by
 * PonDialogos takes effect from the next box on. The two prompts turn a standard exception into an
 * answer, false or 0, while MuestraMensaje lets it reach the caller. The real dialogs need a
 * running QApplication.
 */
#include "support/UtilWin.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <exception>

namespace {

// Error and Alto share Qt's critical icon. The return after the switch covers a value outside the
// enumeration.
QMessageBox::Icon IconoQt(TIconoMensaje icono) {
    switch (icono) {
    case TIconoMensaje::Informacion:
        return QMessageBox::Information;
    case TIconoMensaje::Advertencia:
        return QMessageBox::Warning;
    case TIconoMensaje::Pregunta:
        return QMessageBox::Question;
    case TIconoMensaje::Error:
    case TIconoMensaje::Alto:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// The real dialogs: modal, over the active window.
class TDialogosQt : public TDialogos {
public:
    bool Pregunta(TIconoMensaje icono, const QString &titulo, const QString &texto) override {
        QMessageBox caja(IconoQt(icono), titulo, texto, QMessageBox::NoButton,
                         QApplication::activeWindow());
        QPushButton *ok = caja.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        QPushButton *cancel = caja.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        caja.setDefaultButton(ok);
        caja.setEscapeButton(cancel); // Escape and the close box count as Cancel
        caja.exec();
        // Compares button pointers, because exec does not return a standard button code for
        // buttons added by hand.
        return caja.clickedButton() == ok;
    }

    std::optional<QString> PideTexto(const QString &titulo, const QString &etiqueta,
                                     const QString &porOmision) override {
        QInputDialog caja(QApplication::activeWindow());
        caja.setInputMode(QInputDialog::TextInput);
        caja.setWindowTitle(titulo);
        caja.setLabelText(etiqueta);
        caja.setTextValue(porOmision);
        caja.setOkButtonText(QStringLiteral("OK"));
        caja.setCancelButtonText(QStringLiteral("Cancel"));
        // Leaving the box without accepting gives nullopt, which keeps Cancel distinct from an
        // accepted empty text.
        if (caja.exec() != QDialog::Accepted)
            return std::nullopt;
        return caja.textValue();
    }

    void Mensaje(TIconoMensaje icono, const QString &titulo, const QString &texto) override {
        QMessageBox caja(IconoQt(icono), titulo, texto, QMessageBox::NoButton,
                         QApplication::activeWindow());
        QPushButton *ok = caja.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        caja.setDefaultButton(ok);
        // The single button also serves as the escape button, so Escape or the close box dismisses
        // the message.
        caja.setEscapeButton(ok);
        caja.exec();
    }
};

// Borrowed pointer, not owned; null selects the real dialogs.
TDialogos *GDialogos = nullptr;

} // namespace

TDialogos &DialogosActuales() {
    // Constructed on the first call and kept until the program ends; it holds no widget, as the
    // boxes are locals of its methods.
    static TDialogosQt reales;
    return GDialogos ? *GDialogos : reales;
}

// The caller keeps ownership and must install another object or nullptr before destroying this
// one, or the next box would go through a dangling pointer.
void PonDialogos(TDialogos *dialogos) { GDialogos = dialogos; }

bool Confirma(const QString &Mensaje) {
    try {
        return DialogosActuales().Pregunta(TIconoMensaje::Pregunta, QStringLiteral("Confirm"),
                                           Mensaje);
    } catch (const std::exception &) {
        return false; // only a chosen OK confirms
    }
}

// Cancel puts the default text through the same parsing and so returns Valor. With Valor 12,
// Cancel gives 12, " -7 " gives -7 and "abc" gives 0. A result of 0 can therefore mean a typed
// zero, unusable text or a failed box.
std::int32_t PideEntero(const QString &Mensaje, std::int32_t Valor) {
    const QString porOmision = QString::number(Valor);
    QString texto;
    try {
        texto = DialogosActuales()
                    .PideTexto(QStringLiteral("Solicitud de informacion:"), Mensaje, porOmision)
                    .value_or(porOmision);
    } catch (const std::exception &) {
        return 0; // a box that fails gives no number, and the caller hears of no error
    }
    // Accepted: decimal digits with an optional sign, blanks around them tolerated. Anything
    // else (empty, letters, hexadecimal, out of the 32-bit range) is no number and gives 0.
    bool ok = false;
    const int numero = texto.trimmed().toInt(&ok, 10);
    return ok ? numero : 0;
}

void MuestraMensaje(TIconoMensaje icono, const QString &titulo, const QString &texto) {
    DialogosActuales().Mensaje(icono, titulo, texto);
}
