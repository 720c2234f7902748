#pragma once
// Zero filling, the general number format and the number-format record read at start.
#include <QString>
#include <QStringList>
#include <cstdint>

QString RellenaCeros(const QString &Texto, std::int32_t Largo);
QString NumeroConCeros(std::int32_t Numero, std::int32_t Largo);
QString UltimosDigitos(std::int32_t Numero, std::int32_t Largo);

// A number in the general format with 15 significant digits: fixed notation from 0.0001 up
// to 15 integer digits, otherwise d.dddE[-]x; no thousands separators, no trailing zeros.
// A null separator stands for '.'.
QString FormatoGeneral(double Valor, QChar SeparadorDecimal);

// The number, currency, date and time settings of one locale. Date and time formats are in
// Qt's notation (QLocale::dateFormat and friends).
struct TFormatoLocal {
    QChar ThousandSeparator;
    QChar DecimalSeparator;
    QString CurrencyString;
    std::uint8_t CurrencyFormat = 0; // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    std::uint8_t CurrencyDecimals = 2;
    QChar DateSeparator;
    QChar TimeSeparator;
    QChar ListSeparator;
    QString ShortDateFormat;
    QString LongDateFormat;
    QString TimeAMString;
    QString TimePMString;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QStringList ShortMonthNames; // 12, January first
    QStringList LongMonthNames;
    QStringList ShortDayNames; // 7, Sunday first
    QStringList LongDayNames;
    std::uint16_t TwoDigitYearCenturyWindow = 50;
};

// Filled once at program start by InicializaFormatoLocal; read only afterwards.
extern TFormatoLocal FormatoLocal;
void InicializaFormatoLocal();
