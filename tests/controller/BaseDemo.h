#pragma once
// A fresh SQLite file in a temporary folder, opened under a connection name; with the demo
// station in it unless asked otherwise. The connection goes away with the object.
#include "controller/BaseDatosDemo.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TBaseDemo {
public:
    explicit TBaseDemo(const QString &conexion, bool conDemo = true) : FConexion(conexion) {
        EXPECT_TRUE(FDir.isValid());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
        db.setDatabaseName(FDir.filePath(QStringLiteral("enabler.db")));
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        QString error;
        if (conDemo) {
            EXPECT_TRUE(CreaBaseDatosDemo(db, &error)) << error.toStdString();
        }
    }
    ~TBaseDemo() { QSqlDatabase::removeDatabase(FConexion); }
    TBaseDemo(const TBaseDemo &) = delete;
    TBaseDemo &operator=(const TBaseDemo &) = delete;

    QSqlDatabase Db() const { return QSqlDatabase::database(FConexion); }
    void Sql(const QString &sentencia) const {
        QSqlQuery q(Db());
        EXPECT_TRUE(q.exec(sentencia)) << q.lastError().text().toStdString() << "\n"
                                       << sentencia.toStdString();
    }
    double Numero(const QString &consulta) const {
        QSqlQuery q(Db());
        EXPECT_TRUE(q.exec(consulta) && q.next()) << q.lastError().text().toStdString();
        return q.value(0).toDouble();
    }

private:
    QString FConexion;
    QTemporaryDir FDir;
};
