#pragma once
// Our small late-bound value: empty, a number, or an object whose members are reached by
// name at run time (the delivery, hose and grade objects of the pump control). Asking a
// member of an empty value or a number, an unknown member, or passing wrong arguments
// throws EOleError with a message that says which.
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>

class EOleError : public std::runtime_error {
public:
    explicit EOleError(const QString &mensaje);
    QString Mensaje() const { return QString::fromUtf8(what()); }
};

class TVariante;

class TObjetoTardio {
public:
    virtual ~TObjetoTardio() = default;
    // Member names match without regard to case. Throws EOleError for an unknown member
    // or wrong arguments.
    virtual TVariante Invoca(const QString &miembro, const QList<TVariante> &args) = 0;
    // The kind of object, for messages ("entrega", "manguera", "producto").
    virtual QString NombreClase() const { return QStringLiteral("objeto"); }
};

class TVariante {
public:
    TVariante() = default;                            // empty
    TVariante(double numero);                         // NOLINT: implicit on purpose
    TVariante(std::int32_t numero);                   // NOLINT
    TVariante(std::shared_ptr<TObjetoTardio> objeto); // NOLINT; a null pointer is empty

    bool EsVacia() const { return FTipo == TTipo::Vacia; }
    bool EsNumero() const { return FTipo == TTipo::Numero; }
    bool EsObjeto() const { return FTipo == TTipo::Objeto; }

    // Conversions throw EOleError when the value is not a number (or, for AEntero, does
    // not fit in 32 bits; halves round to even).
    double ADouble() const;
    std::int32_t AEntero() const;
    std::shared_ptr<TObjetoTardio> Objeto() const { return FObjeto; }

    // Calls a member by name: a method, or a property read (with its index as argument).
    TVariante Invoca(const QString &miembro, const QList<TVariante> &args = {}) const;

private:
    enum class TTipo { Vacia, Numero, Objeto };
    TTipo FTipo = TTipo::Vacia;
    double FNumero = 0.0;
    std::shared_ptr<TObjetoTardio> FObjeto;
};

// Helpers for objects: argument checks and the unknown-member failure, with uniform messages.
void ExigeArgumentos(const TObjetoTardio &objeto, const QString &miembro,
                     const QList<TVariante> &args, int cuantos);
[[noreturn]] void MiembroDesconocido(const TObjetoTardio &objeto, const QString &miembro);
