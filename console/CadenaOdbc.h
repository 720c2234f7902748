#pragma once
// ODBC connection strings built so that no value can add or change an attribute: a
// value is written as it is, or braced when it holds what the driver manager would read
// as syntax.
#include <QString>

// The value as it is, or "{...}" with every "}" doubled when it holds ';', '{', '}', '='
// or begins or ends with a blank. Plain where possible: some drivers take a braced value
// literally (the PostgreSQL driver reads "{host}" as the host name "{host}").
QString ValorOdbc(const QString &valor);
// "DRIVER={name}": the driver's name always stands in braces.
QString DriverOdbc(const QString &nombre);
// The connection string with the login appended (UID and PWD, each only when given).
QString CadenaOdbcConLogin(const QString &cadena, const QString &usuario, const QString &clave);
