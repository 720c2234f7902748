/*
 * Checks the confirmation, the integer prompt and the message box at two levels. First a scripted
 * set of dialogs supplies answers and records what was asked, which covers the conversion rules
 * without any window. Then the real Qt dialogs are opened and operated from a timer, since each
 * call blocks until its box is closed. For that reason the action has to be armed with AlAparecer
 * before the function under test is called.
 */
#include "support/UtilWin.h"

#include "tests/common/DialogosGuion.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(Confirma, AsksTheQuestionAndTakesTheAnswer) {
    TDialogosGuion dialogos;
    dialogos.RespondePregunta(true);
    dialogos.RespondePregunta(false);
    EXPECT_TRUE(Confirma(QStringLiteral("continuar ?")));
    EXPECT_FALSE(Confirma(QStringLiteral("otra vez ?")));
    EXPECT_FALSE(Confirma(QStringLiteral("sin respuesta"))); // nothing queued: Cancel
    // Three records for two queued answers: the unanswered question is recorded as well. Stopping
    // here on a wrong count also protects first() from an empty list.
    ASSERT_EQ(dialogos.Vistos.size(), 3);
    const TDialogoVisto &v = dialogos.Vistos.first();
    EXPECT_EQ(v.tipo, QStringLiteral("Pregunta"));
    EXPECT_EQ(v.icono, TIconoMensaje::Pregunta);
    EXPECT_EQ(v.titulo, QStringLiteral("Confirm"));
    EXPECT_EQ(v.texto, QStringLiteral("continuar ?"));
}

TEST(PideEntero, ConvertsTheAnswerOrFallsBack) {
    // Only Cancel gives back the value passed in. An accepted text that is not a whole 32-bit
    // decimal number gives 0, and the 9 in those rows is there to tell that 0 from the default.
    // Blanks around the number are accepted, an empty text counts as unreadable, and 2147483648 is
    // one past the largest value.
    struct {
        std::optional<QString> respuesta; // nullopt: Cancel
        std::int32_t valor;
        std::int32_t esperado;
    } const casos[] = {
        {QStringLiteral("12"), 0, 12},
        {QStringLiteral("-3"), 0, -3},
        {QStringLiteral("+4"), 0, 4},
        {QStringLiteral(" 5 "), 0, 5},
        {QStringLiteral("2147483647"), 0, 2147483647},
        {QStringLiteral("-2147483648"), 0, INT32_MIN},
        {QString(), 9, 0},
        {QStringLiteral("abc"), 9, 0},
        {QStringLiteral("12abc"), 9, 0},
        {QStringLiteral("1.5"), 9, 0},
        {QStringLiteral("0x10"), 9, 0},
        {QStringLiteral("2147483648"), 9, 0},
        {std::nullopt, 7, 7},
        {std::nullopt, -8, -8},
        {std::nullopt, 0, 0},
    };
    for (const auto &c : casos) {
        // Created anew for each row, so Vistos starts empty and position 0 belongs to this row.
        TDialogosGuion dialogos;
        dialogos.RespondeTexto(c.respuesta);
        EXPECT_EQ(PideEntero(QStringLiteral("Numero : "), c.valor), c.esperado)
            << qPrintable(c.respuesta.value_or(QStringLiteral("<Cancel>")));
        ASSERT_EQ(dialogos.Vistos.size(), 1);
        EXPECT_EQ(dialogos.Vistos[0].tipo, QStringLiteral("Texto"));
        EXPECT_EQ(dialogos.Vistos[0].titulo, QStringLiteral("Solicitud de informacion:"));
        EXPECT_EQ(dialogos.Vistos[0].texto, QStringLiteral("Numero : "));
        // The default is offered to the user as plain decimal text, so -8 appears as "-8".
        EXPECT_EQ(dialogos.Vistos[0].porOmision, QString::number(c.valor));
    }
}

// Dialogs that fail as they are shown.
class TDialogosRotos : public TDialogos {
public:
    // Installs itself for as long as it lives; the destructor clears the pointer so that later
    // prompts do not call a destroyed object.
    TDialogosRotos() { PonDialogos(this); }
    ~TDialogosRotos() override { PonDialogos(nullptr); }
    bool Pregunta(TIconoMensaje, const QString &, const QString &) override {
        throw std::runtime_error("no display");
    }
    std::optional<QString> PideTexto(const QString &, const QString &, const QString &) override {
        throw std::runtime_error("no display");
    }
    void Mensaje(TIconoMensaje, const QString &, const QString &) override {}
};

TEST(Prompts, ABoxThatFailsRaisesNothing) {
    TDialogosRotos rotos;
    // The answer is 0 and not the 7 passed in: a failing box counts as an unreadable answer, not
    // as Cancel. For Confirma a failure counts as a refusal.
    EXPECT_EQ(PideEntero(QStringLiteral("Numero : "), 7), 0);
    EXPECT_FALSE(Confirma(QStringLiteral("continuar ?")));
}

TEST(MuestraMensaje, GoesThroughTheSeam) {
    TDialogosGuion dialogos;
    MuestraMensaje(TIconoMensaje::Error, QStringLiteral("Application Error"),
                   QStringLiteral("fallo"));
    ASSERT_EQ(dialogos.Vistos.size(), 1);
    EXPECT_EQ(dialogos.Vistos[0].tipo, QStringLiteral("Mensaje"));
    EXPECT_EQ(dialogos.Vistos[0].icono, TIconoMensaje::Error);
    EXPECT_EQ(dialogos.Vistos[0].titulo, QStringLiteral("Application Error"));
}

// The real dialogs, driven as a user would once they are on screen.
void AlAparecer(std::function<void(QWidget *)> accion) {
    // Polls every 10 ms. The caller is about to block in a modal dialog, and it is that dialog's
    // own event loop that delivers the ticks.
    auto *espera = new QTimer(qApp);
    espera->setInterval(10);
    QObject::connect(espera, &QTimer::timeout, espera, [espera, accion] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            // Stopped before the action runs, so no later tick can repeat it on this box or on the
            // next one. deleteLater is needed because the timer is still emitting the signal being
            // handled, and this lambda with its copy of accion belongs to that connection.
            espera->stop();
            espera->deleteLater();
            accion(w);
        }
    });
    espera->start();
}

QStringList TextosDeBotones(QWidget *w) {
    QStringList textos;
    for (auto *b : w->findChildren<QPushButton *>())
        textos << b->text();
    // Button order depends on the platform's style, so the texts are sorted before they are
    // compared.
    textos.sort();
    return textos;
}

QPushButton *Boton(QWidget *w, const QString &texto) {
    // The search goes through all descendants, which matters because Qt places dialog buttons
    // inside a nested button box. Without a match the answer is nullptr.
    for (auto *b : w->findChildren<QPushButton *>())
        if (b->text() == texto)
            return b;
    return nullptr;
}

TEST(DialogosReales, ConfirmOkCancelEscapeAndClose) {
    // Escape and closing the window must both count as Cancel, which Qt arranges for a message box
    // that has a Cancel button.
    struct {
        const char *nombre;
        std::function<void(QWidget *)> accion;
        bool esperado;
    } const casos[] = {
        {"OK", [](QWidget *w) { Boton(w, QStringLiteral("OK"))->click(); }, true},
        {"Cancel", [](QWidget *w) { Boton(w, QStringLiteral("Cancel"))->click(); }, false},
        {"Escape", [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); }, false},
        {"closed", [](QWidget *w) { w->close(); }, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        QString titulo, texto;
        QStringList botones;
        QMessageBox::Icon icono = QMessageBox::NoIcon;
        // Capturing the locals by reference works because Confirma does not return until the box
        // is closed, so they are still alive when the timer fires. Everything is copied out before
        // the action, since the box may be gone afterwards; the comparisons wait until Confirma
        // returns.
        AlAparecer([&](QWidget *w) {
            auto *caja = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(caja, nullptr);
            titulo = caja->windowTitle();
            texto = caja->text();
            icono = caja->icon();
            botones = TextosDeBotones(caja);
            // Ends the modal loop and so lets the blocked Confirma call return.
            c.accion(caja);
        });
        EXPECT_EQ(Confirma(QStringLiteral("continuar ?")), c.esperado);
        EXPECT_EQ(titulo, QStringLiteral("Confirm"));
        EXPECT_EQ(texto, QStringLiteral("continuar ?"));
        EXPECT_EQ(icono, QMessageBox::Question);
        EXPECT_EQ(botones, (QStringList{QStringLiteral("Cancel"), QStringLiteral("OK")}));
    }
}

TEST(DialogosReales, NumberInputOkAndCancel) {
    // The field accepts any text, so "doce" can be confirmed with OK and the conversion turns it
    // into 0.
    struct {
        const char *tecleado; // nullptr: Cancel after typing
        std::int32_t esperado;
    } const casos[] = {{"12", 12}, {"-3", -3}, {"", 0}, {"doce", 0}, {nullptr, 4}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tecleado ? c.tecleado : "Cancel");
        QString titulo, etiqueta, inicial;
        AlAparecer([&](QWidget *w) {
            auto *caja = qobject_cast<QInputDialog *>(w);
            ASSERT_NE(caja, nullptr);
            titulo = caja->windowTitle();
            etiqueta = caja->labelText();
            auto *edicion = caja->findChild<QLineEdit *>();
            ASSERT_NE(edicion, nullptr);
            inicial = edicion->text();
            // Clears the offered "4" first. Without this the row that types nothing would confirm
            // the default and answer 4 instead of 0.
            edicion->selectAll();
            QTest::keyClick(edicion, Qt::Key_Delete);
            // The Cancel row types 99 before leaving, so the expected 4 shows that typed text is
            // dropped and the default returned.
            QTest::keyClicks(edicion, QString::fromLatin1(c.tecleado ? c.tecleado : "99"));
            Boton(caja, QString::fromLatin1(c.tecleado ? "OK" : "Cancel"))->click();
        });
        EXPECT_EQ(PideEntero(QStringLiteral("Indique el numero : "), 4), c.esperado);
        EXPECT_EQ(titulo, QStringLiteral("Solicitud de informacion:"));
        EXPECT_EQ(etiqueta, QStringLiteral("Indique el numero : "));
        EXPECT_EQ(inicial, QStringLiteral("4"));
    }
}

TEST(DialogosReales, MessageHasOneOkButton) {
    QString titulo, texto;
    QStringList botones;
    // Starts at a value the test does not expect, so Warning can only come from the box itself.
    QMessageBox::Icon icono = QMessageBox::NoIcon;
    AlAparecer([&](QWidget *w) {
        auto *caja = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(caja, nullptr);
        titulo = caja->windowTitle();
        texto = caja->text();
        icono = caja->icon();
        botones = TextosDeBotones(caja);
        // This click is what lets MuestraMensaje return, as it blocks until the box is dismissed.
        Boton(caja, QStringLiteral("OK"))->click();
    });
    MuestraMensaje(TIconoMensaje::Advertencia, QStringLiteral("Aviso"), QStringLiteral("cuidado"));
    EXPECT_EQ(titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(texto, QStringLiteral("cuidado"));
    EXPECT_EQ(icono, QMessageBox::Warning);
    EXPECT_EQ(botones, QStringList{QStringLiteral("OK")});
}

} // namespace
