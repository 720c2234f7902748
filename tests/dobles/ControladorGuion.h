/*
 * Replaces the controller behind TEnbSessionX and TEnbPumpX with one that a test scripts through
 * public fields. An override first passes through Registra, which notes the call and may throw; a
 * member that returns a code then takes it from Respuesta. The delivery, hose and grade objects
 * report to the same lists and the same answers through a plain pointer back to the script, so the
 * script must outlive their use. Events go the other way, emitted as the base class's signals.
 */
#pragma once
// A scripted backend for tests of the code that uses the controls. It records every call
// (names in order in Llamadas, with their arguments in Detalle), answers what the test put
// in Respuestas (0 when nothing was put; Secuencias take precedence, one answer per call),
// throws EOleError from every member named in Fallan, hands out the delivery, hose and
// grade objects the test set (or empty values), and fires events on request.
//
//   TControladorGuion guion;
//   TEnbSessionX sesion(nullptr, &guion);
//   guion.Respuestas["Reserve"] = -16;
//   guion.Fallan.insert("CurrentDelivery");
//   auto entrega = guion.PonEntrega(150.25, 12.5);   // value, volume; a hose and a grade too
//   entrega->Manguera = TVariante();                 // ... or an empty hose
//   guion.DisparaCambioEstado(2, 5);
#include "controller/Controlador.h"
#include "controller/ResultadosControlador.h"

#include <QSet>
#include <QStringList>
#include <map>
#include <memory>

class TControladorGuion : public TControlador {
public:
    // Grows together with Detalle, one entry each per call, so the same index in both lists
    // describes the same call.
    QStringList Llamadas;                              // member names, in call order
    QStringList Detalle;                               // "Name(arg,...)", pump number first
    // Held as 32 bits, but most members narrow the answer to 16 before returning it.
    std::map<QString, std::int32_t> Respuestas;        // answer per member name
    std::map<QString, QList<std::int32_t>> Secuencias; // answers used up one per call
    // Matched exactly, with case, against the recorded name: "GetLock" works here even where the
    // caller wrote "getlock".
    QSet<QString> Fallan;                              // members that throw
    // The key is the code written as decimal text, such as "-16".
    std::map<QString, QString> Textos;                 // ResultText per code, over the usual text

    TVariante Entrega;                                 // CurrentDelivery, for every pump...
    // An entry counts even when its value is empty, so one pump can be left without a delivery
    // while the others get Entrega.
    std::map<std::int16_t, TVariante> EntregaPorBomba; // ... unless set for that pump

    // Scripted objects; their members record themselves and take their codes from
    // Respuestas ("GetLock", "Clear", "clearPreauth").
    struct TGrado : TObjetoTardio {
        // Not owned, and used without a null check. PonEntrega sets it; an object built by hand
        // needs it before its first call.
        TControladorGuion *Guion = nullptr;
        double Precio = 20.0;
        QString NombreClase() const override { return QStringLiteral("producto"); }
        TVariante Invoca(const QString &miembro, const QList<TVariante> &args) override {
            Guion->Anota(QStringLiteral("Price"), miembro, args);
            if (miembro.compare(QLatin1String("Price"), Qt::CaseInsensitive) != 0)
                MiembroDesconocido(*this, miembro);
            // One index is required but its value is not used: the price is the same at any level.
            ExigeArgumentos(*this, miembro, args, 1);
            return Precio;
        }
    };
    // Changes to these fields show at the next call, even through a value the tested code already
    // holds.
    struct TManguera : TObjetoTardio {
        TControladorGuion *Guion = nullptr;
        double VolumeTotal = 1000.0;
        TVariante Grado;
        QString NombreClase() const override { return QStringLiteral("manguera"); }
        TVariante Invoca(const QString &miembro, const QList<TVariante> &args) override {
            if (miembro.compare(QLatin1String("VolumeTotal"), Qt::CaseInsensitive) == 0) {
                // Recorded under this fixed spelling whatever case the caller used, and before the
                // argument check, so a call with the wrong count is still in the list.
                Guion->Anota(QStringLiteral("VolumeTotal"), miembro, args);
                ExigeArgumentos(*this, miembro, args, 0);
                return VolumeTotal;
            }
            if (miembro.compare(QLatin1String("grade"), Qt::CaseInsensitive) == 0) {
                Guion->Anota(QStringLiteral("grade"), miembro, args);
                ExigeArgumentos(*this, miembro, args, 0);
                return Grado;
            }
            // An unknown name is recorded as the caller wrote it, then reported by throwing.
            Guion->Anota(miembro, miembro, args);
            MiembroDesconocido(*this, miembro);
        }
    };
    struct TEntrega : TObjetoTardio {
        TControladorGuion *Guion = nullptr;
        double Value = 0.0;
        double Volume = 0.0;
        TVariante Manguera;
        QString NombreClase() const override { return QStringLiteral("entrega"); }
        TVariante Invoca(const QString &miembro, const QList<TVariante> &args) override {
            // Two groups by argument count: the numbers take none and the methods take exactly
            // one.
            static const char *const numeros[] = {"value", "volume"};
            static const char *const metodos[] = {"GetLock", "Clear", "clearPreauth"};
            for (const char *n : numeros)
                if (miembro.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
                    Guion->Anota(QLatin1String(n), miembro, args);
                    ExigeArgumentos(*this, miembro, args, 0);
                    // The loop compares with its own spelling, not the caller's, so "VALUE" also
                    // picks Value.
                    return QLatin1String(n) == QLatin1String("value") ? Value : Volume;
                }
            if (miembro.compare(QLatin1String("hose"), Qt::CaseInsensitive) == 0) {
                Guion->Anota(QStringLiteral("hose"), miembro, args);
                ExigeArgumentos(*this, miembro, args, 0);
                return Manguera;
            }
            for (const char *n : metodos)
                if (miembro.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
                    Guion->Anota(QLatin1String(n), miembro, args);
                    ExigeArgumentos(*this, miembro, args, 1);
                    // Keeps all 32 bits of the answer, unlike the members that go through Codigo.
                    // With nothing scripted it is 0.
                    return TVariante(Guion->Respuesta(QLatin1String(n), 0));
                }
            Guion->Anota(miembro, miembro, args);
            MiembroDesconocido(*this, miembro);
        }
    };

    // A delivery with a hose and a grade, handed out by CurrentDelivery from now on (for
    // one pump when `bomba` is not 0).
    std::shared_ptr<TEntrega> PonEntrega(double valor, double volumen,
                                         double totalManguera = 1000.0, double precio = 20.0,
                                         std::int16_t bomba = 0) {
        // Built from the inside out, since each object is stored in the next: the grade in the
        // hose, the hose in the delivery.
        auto grado = std::make_shared<TGrado>();
        grado->Guion = this;
        grado->Precio = precio;
        auto manguera = std::make_shared<TManguera>();
        manguera->Guion = this;
        manguera->VolumeTotal = totalManguera;
        manguera->Grado = TVariante(std::shared_ptr<TObjetoTardio>(grado));
        auto entrega = std::make_shared<TEntrega>();
        entrega->Guion = this;
        entrega->Value = valor;
        entrega->Volume = volumen;
        entrega->Manguera = TVariante(std::shared_ptr<TObjetoTardio>(manguera));
        // The stored value and the returned pointer share one object. A test can go on changing
        // the delivery after the tested code has fetched it.
        const TVariante v{std::shared_ptr<TObjetoTardio>(entrega)};
        // Pump 0 means every pump without an entry of its own. A later call for 0 leaves entries
        // made for single pumps in place.
        if (bomba == 0)
            Entrega = v;
        else
            EntregaPorBomba[bomba] = v;
        return entrega;
    }
    // Gives typed access to the hose held now, to change its total or grade. The result is null
    // when the object there is not a TManguera.
    static std::shared_ptr<TManguera> MangueraDe(const std::shared_ptr<TEntrega> &e) {
        return std::dynamic_pointer_cast<TManguera>(e->Manguera.Objeto());
    }

    // Emits the event and stores nothing: neither Llamadas nor the scripted answers change.
    void DisparaCambioEstado(std::int16_t bomba, std::int16_t estado) {
        emit CambioEstadoBomba(bomba, estado);
    }
    void DisparaErrorServidor(std::int16_t codigo) { emit ErrorServidor(codigo); }
    // The text comes first because tests care about it most often; the signal takes it last, after
    // the numbers.
    void DisparaMensajeServidor(const QString &texto, std::int16_t tipo = 0, std::int16_t nivel = 0,
                                std::int16_t tipoDispositivo = 0, std::int32_t id = 0,
                                std::int32_t numero = 0) {
        emit MensajeServidor(tipo, nivel, tipoDispositivo, id, numero, texto);
    }
    void DisparaNotificacion(std::int32_t id) { emit NotificacionCliente(id); }

    // The answer for a member: the next of its sequence, else Respuestas, else the default.
    std::int32_t Respuesta(const QString &nombre, std::int32_t porOmision) {
        // Looked up with find, so asking for a name adds no entry. Taking the first answer
        // shortens the list: {0, 2} gives 0, then 2, and later calls fall through to Respuestas or
        // the default.
        auto s = Secuencias.find(nombre);
        if (s != Secuencias.end() && !s->second.isEmpty())
            return s->second.takeFirst();
        auto r = Respuestas.find(nombre);
        return r != Respuestas.end() ? r->second : porOmision;
    }
    // Records a call and throws when the test asked this member to fail.
    void Anota(const QString &nombre, const QString &comoSeLlamo, const QList<TVariante> &args) {
        // Arguments become text for Detalle: numbers in Qt's short form of six significant digits,
        // so 35 stays "35" but 1234567 becomes "1.23457e+06". Empty values and objects become a
        // fixed word.
        QStringList partes;
        for (const TVariante &a : args)
            partes << (a.EsNumero()  ? QString::number(a.ADouble())
                       : a.EsVacia() ? QStringLiteral("vacio")
                                     : QStringLiteral("objeto"));
        Registra(nombre, partes);
        Q_UNUSED(comoSeLlamo)
    }

    // Session.
    std::int16_t Logon(TEnbSessionX *, std::int32_t argumento) override {
        return Codigo(QStringLiteral("Logon"), {QString::number(argumento)});
    }
    // A text in Textos replaces the usual one for that code alone; other codes keep their
    // TextoResultado wording.
    QString ResultText(TEnbSessionX *, std::int16_t codigo) override {
        Registra(QStringLiteral("ResultText"), {QString::number(codigo)});
        auto t = Textos.find(QString::number(codigo));
        return t != Textos.end() ? t->second : TextoResultado(codigo);
    }
    std::int16_t Synchronise(TEnbSessionX *) override {
        return Codigo(QStringLiteral("Synchronise"));
    }
    void Refresh(TEnbSessionX *) override { Registra(QStringLiteral("Refresh")); }
    std::int16_t StopAll(TEnbSessionX *) override { return Codigo(QStringLiteral("StopAll")); }
    std::int16_t AuthoriseAll(TEnbSessionX *) override {
        return Codigo(QStringLiteral("AuthoriseAll"));
    }
    // Does not use Codigo, because a terminal number is 32 bits wide and would be cut to 16 there.
    std::int32_t TerminalID(TEnbSessionX *) override {
        Registra(QStringLiteral("TerminalID"));
        return Respuesta(QStringLiteral("TerminalID"), 1);
    }
    // Without a script the station has four pumps, and below three tanks and two loops, so code
    // that loops over them has something to do.
    std::int16_t NumberOfPumps(TEnbSessionX *) override {
        return Codigo(QStringLiteral("NumberOfPumps"), {}, 4);
    }
    void SetSelectedPump(TEnbSessionX *, std::int16_t bomba) override {
        Registra(QStringLiteral("SetSelectedPump"), {QString::number(bomba)});
        // Reached only when Registra did not throw, so a scripted failure leaves the previous
        // selection in place. SetRunningTotalOn works the same way.
        BombaSeleccionada = bomba;
    }
    std::int16_t NumberOfTanks(TEnbSessionX *) override {
        return Codigo(QStringLiteral("NumberOfTanks"), {}, 3);
    }
    void SetRunningTotalOn(TEnbSessionX *, bool activo) override {
        Registra(QStringLiteral("SetRunningTotalOn"),
                 {activo ? QStringLiteral("1") : QStringLiteral("0")});
        RunningTotalOn = activo;
    }
    std::int16_t NumberOfLoops(TEnbSessionX *) override {
        return Codigo(QStringLiteral("NumberOfLoops"), {}, 2);
    }

    // Pump.
    void SetSessionDispatch(std::int16_t bomba) override {
        Registra(QStringLiteral("SetSessionDispatch"), {N(bomba)});
    }
    void SetNumber(std::int16_t bomba) override {
        Registra(QStringLiteral("SetNumber"), {N(bomba)});
    }
    // Echoes the number it was asked with unless the test scripts another.
    std::int16_t Number(std::int16_t bomba) override {
        return Codigo(QStringLiteral("Number"), {N(bomba)}, bomba);
    }
    // The recording comes first, so naming CurrentDelivery in Fallan makes it throw even when a
    // delivery is set.
    TVariante CurrentDelivery(std::int16_t bomba) override {
        Registra(QStringLiteral("CurrentDelivery"), {N(bomba)});
        auto e = EntregaPorBomba.find(bomba);
        return e != EntregaPorBomba.end() ? e->second : Entrega;
    }
    // A pump is free unless scripted otherwise, so code that checks for a reservation goes ahead
    // by default.
    std::int16_t ReservedState(std::int16_t bomba) override {
        return Codigo(QStringLiteral("ReservedState"), {N(bomba)}, EstadoReserva::Libre);
    }
    void SetPopupEnabled(std::int16_t bomba, bool v) override {
        Registra(QStringLiteral("SetPopupEnabled"), {N(bomba), B(v)});
    }
    void SetBeepEnabled(std::int16_t bomba, bool v) override {
        Registra(QStringLiteral("SetBeepEnabled"), {N(bomba), B(v)});
    }
    void SetTouchScreen(std::int16_t bomba, bool v) override {
        Registra(QStringLiteral("SetTouchScreen"), {N(bomba), B(v)});
    }
    // Hose 1, and below level 1, are the defaults; 0 has to be scripted.
    std::int16_t CurrentHose(std::int16_t bomba) override {
        return Codigo(QStringLiteral("CurrentHose"), {N(bomba)}, 1);
    }
    std::int16_t CurrentLevel(std::int16_t bomba) override {
        return Codigo(QStringLiteral("CurrentLevel"), {N(bomba)}, 1);
    }
    void SetQuickSaleSelect(std::int16_t bomba, bool v) override {
        Registra(QStringLiteral("SetQuickSaleSelect"), {N(bomba), B(v)});
    }
    void SetQuickAuthorise(std::int16_t bomba, bool v) override {
        Registra(QStringLiteral("SetQuickAuthorise"), {N(bomba), B(v)});
    }
    std::int16_t Authorise(std::int16_t bomba) override {
        return Codigo(QStringLiteral("Authorise"), {N(bomba)});
    }
    std::int16_t Preauthorise(std::int16_t bomba, std::int16_t tipo, Currency limite,
                              std::int16_t nivel, std::int16_t mascara) override {
        // The limit is recorded as its raw count of ten-thousandths, so 10.0 shows as 100000 and
        // comparisons need no decimal formatting.
        return Codigo(QStringLiteral("Preauthorise"),
                      {N(bomba), N(tipo), QString::number(limite.Valor), N(nivel), N(mascara)});
    }
    std::int16_t CancelReserve(std::int16_t bomba) override {
        return Codigo(QStringLiteral("CancelReserve"), {N(bomba)});
    }
    std::int16_t Reserve(std::int16_t bomba) override {
        return Codigo(QStringLiteral("Reserve"), {N(bomba)});
    }

    // These two keep the last value set, for tests that care about the final state and not the
    // calls that led to it.
    std::int16_t BombaSeleccionada = 0;
    bool RunningTotalOn = false;

private:
    static QString N(std::int32_t n) { return QString::number(n); }
    static QString B(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
    // The call is noted before the check for a scripted failure, so a test can assert that a
    // failing member was reached.
    void Registra(const QString &nombre, const QStringList &args = {}) {
        Llamadas << nombre;
        Detalle << nombre + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
        if (Fallan.contains(nombre))
            throw EOleError(QStringLiteral("Falla simulada en %1").arg(nombre));
    }
    // Records first and asks for the answer afterwards, so a call that throws uses up nothing from
    // its sequence. The cast keeps the low 16 bits: scripted codes must lie between -32768 and
    // 32767 to come back unchanged.
    std::int16_t Codigo(const QString &nombre, const QStringList &args = {},
                        std::int32_t porOmision = 0) {
        Registra(nombre, args);
        return static_cast<std::int16_t>(Respuesta(nombre, porOmision));
    }
};
