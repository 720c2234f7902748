#pragma once
// Data source: binds one table to its controls, found by objectName.
#include <QObject>
#include <QString>

class TTabla;

class TFuenteDatos : public QObject {
    Q_OBJECT
public:
    TFuenteDatos(const QString &nombre, TTabla *tabla, QObject *parent = nullptr);
    TTabla *DataSet() const { return FTabla; }
    bool Enabled = true;
    bool AutoEdit = true; // typing into a bound control puts the table into edit

private:
    TTabla *FTabla;
};
