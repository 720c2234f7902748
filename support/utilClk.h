#pragma once
// The time stamp of log lines: yyyymmdd hhnnss.zzz, 19 characters, local time.
#include <QDateTime>
#include <QString>

QString MarcaTiempo();
// The stamp of one given local moment (MarcaTiempo reads the clock once and calls it).
QString MarcaTiempoDe(const QDateTime &Momento);
