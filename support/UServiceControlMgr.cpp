#include "support/UServiceControlMgr.h"

#include "platform/Reloj.h"

#include <algorithm>

namespace {

// The manager and one service, opened together and closed service first.
class TServicioAbierto {
public:
    TServicioAbierto(const QString &maquina, const QString &servicio, DWORD acceso) {
        const QByteArray m = maquina.toLocal8Bit();
        FManager =
            OpenSCManagerA(m.isEmpty() ? nullptr : m.constData(), nullptr, SC_MANAGER_CONNECT);
        if (FManager)
            FServicio = OpenServiceA(FManager, servicio.toLocal8Bit().constData(), acceso);
    }
    ~TServicioAbierto() {
        if (FServicio)
            CloseServiceHandle(FServicio);
        if (FManager)
            CloseServiceHandle(FManager);
    }
    TServicioAbierto(const TServicioAbierto &) = delete;
    TServicioAbierto &operator=(const TServicioAbierto &) = delete;

    SC_HANDLE Servicio() const { return FServicio; }

private:
    SC_HANDLE FManager = nullptr;
    SC_HANDLE FServicio = nullptr;
};

// Waits while the service is short of Meta: each pass sleeps the whole wait hint of the
// last status (at least PausaMinimaServicioMs), queries again, and gives up when the query
// fails, the check point goes down, or LimiteEsperaServicioMs has passed. A pass never
// sleeps past the limit. ss keeps the last status read.
void EsperaEstado(SC_HANDLE servicio, DWORD meta, SERVICE_STATUS &ss) {
    const std::int64_t inicio = RelojActual().AhoraMs();
    while (ss.dwCurrentState != meta) {
        const std::int64_t transcurrido = RelojActual().AhoraMs() - inicio;
        if (transcurrido >= LimiteEsperaServicioMs)
            break;
        const DWORD checkPoint = ss.dwCheckPoint;
        const std::int64_t pausa = std::min<std::int64_t>(
            std::max(ss.dwWaitHint, PausaMinimaServicioMs), LimiteEsperaServicioMs - transcurrido);
        Sleep(static_cast<DWORD>(pausa));
        if (!QueryServiceStatus(servicio, &ss))
            break;
        if (ss.dwCheckPoint < checkPoint)
            break;
    }
}

} // namespace

QString TextoEstadoServicio(DWORD Estado) {
    switch (Estado) {
    case SERVICE_STOPPED:
        return QStringLiteral("DETENIDO");
    case SERVICE_START_PENDING:
        return QStringLiteral("INICIANDO");
    case SERVICE_STOP_PENDING:
        return QStringLiteral("DETENIENDO");
    case SERVICE_RUNNING:
        return QStringLiteral("EJECUTANDO");
    case SERVICE_CONTINUE_PENDING:
        return QStringLiteral("CONTINUANDO");
    case SERVICE_PAUSE_PENDING:
        return QStringLiteral("PAUSANDO");
    case SERVICE_PAUSED:
        return QStringLiteral("PAUSADO");
    default:
        return QStringLiteral("DESCONOCIDO");
    }
}

DWORD EstadoServicio(const QString &Maquina, const QString &Servicio) {
    TServicioAbierto s(Maquina, Servicio, SERVICE_QUERY_STATUS);
    SERVICE_STATUS ss;
    if (!s.Servicio() || !QueryServiceStatus(s.Servicio(), &ss))
        return 0;
    return ss.dwCurrentState;
}

bool ServicioEjecutando(const QString &Maquina, const QString &Servicio) {
    return EstadoServicio(Maquina, Servicio) == SERVICE_RUNNING;
}

bool ServicioDetenido(const QString &Maquina, const QString &Servicio) {
    return EstadoServicio(Maquina, Servicio) == SERVICE_STOPPED;
}

bool IniciaServicio(const QString &Maquina, const QString &Servicio) {
    SERVICE_STATUS ss; // all zero: state 0 until something is read
    {
        TServicioAbierto s(Maquina, Servicio, SERVICE_QUERY_STATUS | SERVICE_START);
        if (s.Servicio() && StartServiceA(s.Servicio(), 0, nullptr) &&
            QueryServiceStatus(s.Servicio(), &ss))
            EsperaEstado(s.Servicio(), SERVICE_RUNNING, ss);
    }
    return ss.dwCurrentState == SERVICE_RUNNING;
}

bool DetieneServicio(const QString &Maquina, const QString &Servicio) {
    SERVICE_STATUS ss;
    {
        TServicioAbierto s(Maquina, Servicio, SERVICE_QUERY_STATUS | SERVICE_STOP);
        // A refused stop leaves in ss whatever status it handed back, and the answer is read
        // from that with no query and no wait.
        if (s.Servicio() && ControlService(s.Servicio(), SERVICE_CONTROL_STOP, &ss) &&
            QueryServiceStatus(s.Servicio(), &ss))
            EsperaEstado(s.Servicio(), SERVICE_STOPPED, ss);
    }
    return ss.dwCurrentState == SERVICE_STOPPED;
}
