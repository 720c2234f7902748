#include "console/FuenteDatos.h"

TFuenteDatos::TFuenteDatos(const QString &nombre, TTabla *tabla, QObject *parent)
    : QObject(parent), FTabla(tabla) {
    setObjectName(nombre);
}
