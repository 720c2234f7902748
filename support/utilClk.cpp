/*
 * Builds fixed-width time stamps by zero-filling the date and time parts, so stamps with
 * four-digit years sort as text in time order.
 */
#include "support/utilClk.h"

#include "support/UtilStr.h"

QString MarcaTiempoDe(const QDateTime &Momento) {
    const QDate fecha = Momento.date();
    const QTime hora = Momento.time();
    // 5 March 2024, 07:08:09 and 4 ms gives "20240305 070809.004".
    return NumeroConCeros(fecha.year(), 4) + NumeroConCeros(fecha.month(), 2) +
           NumeroConCeros(fecha.day(), 2) + QLatin1Char(' ') + NumeroConCeros(hora.hour(), 2) +
           NumeroConCeros(hora.minute(), 2) + NumeroConCeros(hora.second(), 2) + QLatin1Char('.') +
           NumeroConCeros(hora.msec(), 3);
}

QString MarcaTiempo() { return MarcaTiempoDe(QDateTime::currentDateTime()); }
