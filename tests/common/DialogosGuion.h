#pragma once
// Scripted dialogs for tests: installs itself for its lifetime, answers from queues set
// beforehand and records everything shown.
// With an empty queue a question answers Cancel (false) and a text input answers Cancel
// (nullopt), as a user who closes the box would; messages need no answer.
#include "support/UtilWin.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <optional>

struct TDialogoVisto {
    QString tipo;            // "Pregunta", "Texto" or "Mensaje"
    TIconoMensaje icono;     // Pregunta for a text input
    QString titulo;          // the caption
    QString texto;           // the message, or the prompt of a text input
    QString porOmision = {}; // the text a text input offered; empty for the others
};

class TDialogosGuion : public TDialogos {
public:
    TDialogosGuion() { PonDialogos(this); }
    ~TDialogosGuion() override { PonDialogos(nullptr); }
    TDialogosGuion(const TDialogosGuion &) = delete;
    TDialogosGuion &operator=(const TDialogosGuion &) = delete;

    void RespondePregunta(bool ok) { FPreguntas.enqueue(ok); }
    void RespondeTexto(std::optional<QString> texto) { FTextos.enqueue(std::move(texto)); }
    int Pendientes() const { return FPreguntas.size() + FTextos.size(); }

    bool Pregunta(TIconoMensaje icono, const QString &titulo, const QString &texto) override {
        Vistos.append({QStringLiteral("Pregunta"), icono, titulo, texto});
        return FPreguntas.isEmpty() ? false : FPreguntas.dequeue();
    }
    std::optional<QString> PideTexto(const QString &titulo, const QString &etiqueta,
                                     const QString &porOmision) override {
        Vistos.append(
            {QStringLiteral("Texto"), TIconoMensaje::Pregunta, titulo, etiqueta, porOmision});
        return FTextos.isEmpty() ? std::nullopt : FTextos.dequeue();
    }
    void Mensaje(TIconoMensaje icono, const QString &titulo, const QString &texto) override {
        Vistos.append({QStringLiteral("Mensaje"), icono, titulo, texto});
    }

    QList<TDialogoVisto> Vistos;

private:
    QQueue<bool> FPreguntas;
    QQueue<std::optional<QString>> FTextos;
};
