#pragma once
// A Windows service by name: its state, and starting or stopping it with a wait until it
// gets there. An empty machine name means the local machine. Every call opens and closes
// its own handles.
#include "platform/WinSvc.h"

#include <QString>
#include <cstdint>

// The waits end at the latest once this much clock time has passed since they began; the
// answer then follows from the last state read. The service manager itself gives a
// service this long to start.
constexpr std::int64_t LimiteEsperaServicioMs = 30000;
// Each pass of a wait sleeps at least this long, so a service whose wait hint reads 0 is
// not polled in a tight loop.
constexpr DWORD PausaMinimaServicioMs = 100;

QString TextoEstadoServicio(DWORD Estado);
DWORD EstadoServicio(const QString &Maquina, const QString &Servicio); // 0 when unreadable
bool ServicioEjecutando(const QString &Maquina, const QString &Servicio);
bool ServicioDetenido(const QString &Maquina, const QString &Servicio);
bool IniciaServicio(const QString &Maquina, const QString &Servicio);  // running at the end
bool DetieneServicio(const QString &Maquina, const QString &Servicio); // stopped at the end
