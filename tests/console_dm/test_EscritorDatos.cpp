// The write statements of a table's row, and their optimistic check against what another
// program wrote meanwhile, on SQLite and on PostgreSQL.
#include "FixtureBD.h"
#include "console/EscritorDatos.h"

#include <QSqlDriver>
#include <gmock/gmock.h>

using ::testing::HasSubstr;

namespace {

// --- the statements as built -------------------------------------------------------------

TCampo Campo(const char *nombre, TTipoCampo tipo, int escala = 0) {
    // The field name and the column name get the same text, so these cases can't tell which of the
    // two a statement quotes.
    TCampo c;
    c.Nombre = c.Columna = QString::fromLatin1(nombre);
    c.Tipo = tipo;
    c.Escala = escala;
    return c;
}

// The vectors run parallel to CamposPrueba, one entry per field: valores is the row as edited,
// leidos the row as read, puestos whether the field was set. ligados follows the order of the
// question marks in sql: first the values to set, then the ones compared. An empty sql with
// nothing bound means that no statement is due.
struct TCasoSentencia {
    const char *nombre;
    QVector<QVariant> valores, leidos;
    QVector<bool> puestos;
    const char *sql;
    QVariantList ligados;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TCasoSentencia. Without it a failing case would be reported as raw bytes.
void PrintTo(const TCasoSentencia &c, std::ostream *os) { *os << c.nombre; }

// The suite bears the name of the function it tests and hides it inside the test body, which is
// why the call there needs the leading ::.
class SentenciaUpdate : public ::testing::TestWithParam<TCasoSentencia> {};

// id is the key; a lookup in column 3 is never written.
const QVector<TCampo> CamposPrueba = {
    Campo("id", TTipoCampo::Entero), Campo("precio", TTipoCampo::Decimal, 3),
    Campo("nombre", TTipoCampo::NVarchar), Campo("producto", TTipoCampo::Lookup)};

// The key is given as positions in CamposPrueba, so {0} is id. The destination holds a pointer to
// that vector, which must outlive it. The quoting function ignores its second argument and adds
// plain double quotes, so the expected text doesn't depend on an engine.
TDestinoEscritura DestinoPrueba(QVector<int> clave = {0}) {
    return {QStringLiteral("t"), &CamposPrueba, std::move(clave),
            [](const QString &n, bool) { return QLatin1Char('"') + n + QLatin1Char('"'); }};
}

TEST_P(SentenciaUpdate, WritesTheSetFieldsWhereKeyAndWrittenColumnsAreAsRead) {
    const TCasoSentencia &c = GetParam();
    const TSentencia s = ::SentenciaUpdate(DestinoPrueba(), c.valores, c.leidos, c.puestos);
    EXPECT_EQ(s.Sql, QString::fromLatin1(c.sql));
    EXPECT_EQ(s.Valores, c.ligados);
}

// precio has scale 3, so the double 2.5 is bound as the text "2.500", both when set and when
// compared. A null behaves differently on each side: set, it takes a question mark and is bound;
// read, it becomes "is null" and binds nothing, because "=" with NULL is not true in SQL. The
// third case thus has four marks and four values: "2.500", null, 1 and "b". In the last case the
// key is written as 7 but sought as 1, and is compared once although it is also a written column.
INSTANTIATE_TEST_SUITE_P(
    Casos, SentenciaUpdate,
    ::testing::Values(
        TCasoSentencia{"NothingSetWritesNothing",
                       {1, 2.5, "a", QVariant()},
                       {1, 2.5, "a", QVariant()},
                       {false, false, false, false},
                       "",
                       {}},
        TCasoSentencia{"AValueSetEqualToWhatWasReadIsWritten",
                       {1, 2.5, "a", QVariant()},
                       {1, QStringLiteral("2.500"), "a", QVariant()},
                       {false, true, false, false},
                       "update \"t\" set \"precio\"=? where \"id\"=? and \"precio\"=?",
                       {QStringLiteral("2.500"), 1, QStringLiteral("2.500")}},
        TCasoSentencia{"NullReadComparesAsNullAndNullIsWritten",
                       {1, 2.5, QVariant(), QVariant()},
                       {1, QVariant(), "b", QVariant()},
                       {false, true, true, false},
                       "update \"t\" set \"precio\"=?,\"nombre\"=? where \"id\"=? and \"precio\" "
                       "is null and \"nombre\"=?",
                       {QStringLiteral("2.500"), QVariant(), 1, "b"}},
        TCasoSentencia{"ANewKeyIsFoundByTheKeyRead",
                       {7, 2.5, "a", QVariant()},
                       {1, 2.5, "a", QVariant()},
                       {true, false, false, false},
                       "update \"t\" set \"id\"=? where \"id\"=?",
                       {7, 1}}),
    [](const auto &info) { return std::string(info.param.nombre); });

TEST(SentenciaDelete, ComparesEveryColumnReadAndNoLookup) {
    // A delete has no set fields to narrow the comparison, so the whole row as read is compared.
    // The null nombre gives "is null" and leaves two values for two marks; producto is null too,
    // but as a lookup it adds no condition.
    const TSentencia s =
        ::SentenciaDelete(DestinoPrueba(), {1, QStringLiteral("2.500"), QVariant(), QVariant()});
    EXPECT_EQ(s.Sql, QStringLiteral("delete from \"t\" where \"id\"=? and \"precio\"=? and "
                                    "\"nombre\" is null"));
    EXPECT_EQ(s.Valores, (QVariantList{1, QStringLiteral("2.500")}));
}

TEST(SentenciaInsert, LeavesEmptyValuesAndLookupsOut) {
    // The null nombre is left out rather than written as NULL, which lets a default of the column
    // apply. The lookup is left out even though it has a value.
    const TSentencia s = ::SentenciaInsert(DestinoPrueba(), {1, 2.5, QVariant(), "x"});
    EXPECT_EQ(s.Sql, QStringLiteral("insert into \"t\" (\"id\",\"precio\") values (?,?)"));
    EXPECT_EQ(s.Valores, (QVariantList{1, QStringLiteral("2.500")}));
    // With no column left to name, the statement takes another form: neither engine accepts an
    // empty column list.
    EXPECT_EQ(::SentenciaInsert(DestinoPrueba(), {QVariant(), QVariant(), QVariant(), "x"}).Sql,
              QStringLiteral("insert into \"t\" default values"));
}

} // namespace

// --- the check against the database ------------------------------------------------------

class Escritura : public FixtureBD, public ::testing::TestWithParam<TMotor> {
protected:
    // A fatal failure or a skip inside PreparaBase returns from that function alone, so SetUp has
    // to ask about both before it opens anything.
    void SetUp() override {
        PreparaBase(GetParam());
        if (!HasFatalFailure() && !IsSkipped())
            Abre();
    }
    // GoogleTest calls this also when SetUp failed or skipped, so Libera may run without Abre
    // having run.
    void TearDown() override { Libera(); }

    // What another program does, through a connection of its own.
    void Otro(const QString &sql) { ASSERT_TRUE(base->Ejecuta(sql)); }
    // Reads through the other program's connection, so a test sees what was committed and not what
    // the table holds in memory.
    QVariant Lee(const QString &sql) { return base->Valor(sql); }

    // Makes the given pump current in TPumps.
    TTabla *Pumps(int pump) {
        TTabla *t = dme->TPumps;
        // An ASSERT can't be used in a function that returns a value; a pump not found is reported
        // and the test goes on.
        EXPECT_TRUE(t->Locate(QStringLiteral("Pump_ID"), pump));
        return t;
    }

    // Posts and answers the refusal's text, empty when it went in.
    static QString PostRechazado(TTabla *t) {
        // Only EErrorDatos is turned into text. Another exception leaves the helper and fails the
        // test, so it can't pass for a refusal.
        try {
            t->Post();
        } catch (const EErrorDatos &e) {
            return e.Texto();
        }
        return QString();
    }
    static QString DeleteRechazado(TTabla *t) {
        try {
            t->Delete();
        } catch (const EErrorDatos &e) {
            return e.Texto();
        }
        return QString();
    }
};

TEST_P(Escritura, AColumnThatAnotherProgramChangedIsNotOverwritten) {
    TTabla *t = Pumps(2);
    // The table read this row in SetUp, before the change. Edit does not read it again, so the
    // post looks for the older name and finds no row.
    Otro(QStringLiteral("UPDATE Pumps SET Pump_Name = 'otro' WHERE Pump_ID = 2"));
    t->Edit();
    t->PonValor(QStringLiteral("Pump_Name"), QStringLiteral("mio"));
    EXPECT_EQ(PostRechazado(t), QString::fromLatin1(TextoFilaNoEncontrada));
    // The user's value stays in the edit; the database keeps the other program's.
    EXPECT_EQ(t->Estado(), TEstadoTabla::Editando);
    EXPECT_EQ(t->Valor(QStringLiteral("Pump_Name")).toString(), QStringLiteral("mio"));
    EXPECT_EQ(t->UltimoError(), QString::fromLatin1(TextoFilaNoEncontrada));
    EXPECT_EQ(Lee(QStringLiteral("SELECT Pump_Name FROM Pumps WHERE Pump_ID = 2")).toString(),
              QStringLiteral("otro"));

    // Once refreshed, the user's post goes in.
    t->Cancel();
    // The refresh makes 'otro' the value read, which the next post then compares with. The edit
    // has to be cancelled first, as it still holds the refused value.
    t->Refresh();
    t->Edit();
    t->PonValor(QStringLiteral("Pump_Name"), QStringLiteral("mio"));
    EXPECT_EQ(PostRechazado(t), QString());
    EXPECT_EQ(Lee(QStringLiteral("SELECT Pump_Name FROM Pumps WHERE Pump_ID = 2")).toString(),
              QStringLiteral("mio"));
}

TEST_P(Escritura, AChangeToAnotherColumnSurvivesThePost) {
    TTabla *t = Pumps(3);
    // The edit below sets Pump_Name alone, so Serial_Number is neither written nor compared. A
    // post that wrote the whole row would put the old serial number back.
    Otro(QStringLiteral("UPDATE Pumps SET Serial_Number = 'SN-otro' WHERE Pump_ID = 3"));
    t->Edit();
    t->PonValor(QStringLiteral("Pump_Name"), QStringLiteral("mio"));
    EXPECT_EQ(PostRechazado(t), QString());
    EXPECT_EQ(Lee(QStringLiteral("SELECT Serial_Number FROM Pumps WHERE Pump_ID = 3")).toString(),
              QStringLiteral("SN-otro"));
    EXPECT_EQ(Lee(QStringLiteral("SELECT Pump_Name FROM Pumps WHERE Pump_ID = 3")).toString(),
              QStringLiteral("mio"));
    // The row as this program last wrote it is found again.
    t->Edit();
    // This post must look for 'mio', the name just written. If the values read at the start were
    // kept for comparing, the program's own change would be taken for another's.
    t->PonValor(QStringLiteral("Pump_Name"), QStringLiteral("mio 2"));
    EXPECT_EQ(PostRechazado(t), QString());
}

TEST_P(Escritura, ARowThatAnotherProgramChangedOrDeletedIsNotDeleted) {
    TTabla *t = Pumps(4);
    // The changed column is one the user never touched here; it still stops the delete, which
    // compares the whole row.
    Otro(QStringLiteral("UPDATE Pumps SET Pump_Description = 'otra' WHERE Pump_ID = 4"));
    EXPECT_EQ(DeleteRechazado(t), QString::fromLatin1(TextoFilaNoEncontrada));
    EXPECT_EQ(Lee(QStringLiteral("SELECT COUNT(*) FROM Pumps WHERE Pump_ID = 4")).toInt(), 1);
    EXPECT_EQ(t->Valor(QStringLiteral("Pump_ID")).toInt(), 4) << "the row stays in the table";

    TTabla *h = dme->THoses;
    // The number is taken before the row goes, from the hose that is current after opening. A row
    // that no longer exists is refused with the same text as a changed one.
    const int hose = h->Valor(QStringLiteral("Hose_ID")).toInt();
    Otro(QStringLiteral("DELETE FROM Hoses WHERE Hose_ID = %1").arg(hose));
    EXPECT_EQ(DeleteRechazado(h), QString::fromLatin1(TextoFilaNoEncontrada));
}

TEST_P(Escritura, AValueSetEqualToWhatWasReadIsWrittenUnderTheCheck) {
    TTabla *t = Pumps(2);
    // Another program moved the pump to profile 2 after it was read as 1.
    Otro(QStringLiteral("UPDATE Pumps SET Pump_Profile_ID = 2 WHERE Pump_ID = 2"));
    t->Edit();
    // 1 is also the value read, yet it is sent, with the condition that the column still holds 1.
    // Were it dropped as unchanged, the post would seem to succeed while the database kept 2.
    t->PonValor(QStringLiteral("Pump_Profile_ID"), 1);
    EXPECT_EQ(PostRechazado(t), QString::fromLatin1(TextoFilaNoEncontrada));
    EXPECT_EQ(Lee(QStringLiteral("SELECT Pump_Profile_ID FROM Pumps WHERE Pump_ID = 2")).toInt(),
              2);

    // Set through the field object, and with nobody in between: written, and found again.
    t->Cancel();
    t->Refresh();
    t->Edit();
    // findChild goes by object name, here the table's name and the field's joined. After the
    // refresh the value read is 2, so this again sets a field to what it already holds.
    t->findChild<TCampoTabla *>(QStringLiteral("TPumpsPump_Profile_ID"))->SetValue(2);
    EXPECT_EQ(PostRechazado(t), QString());
    EXPECT_EQ(t->Estado(), TEstadoTabla::Navegando);
}

// Rows whose values do not survive a careless round trip: doubles that are no short
// decimal, decimals of every scale the tables use, texts with trailing blanks, NULLs.
TEST_P(Escritura, ARowReadUnchangedIsAlwaysFoundAgain) {
    const bool pg = GetParam() == TMotor::Postgres;
    const QString dec = pg ? QStringLiteral("NUMERIC") : QStringLiteral("DECIMAL");
    // The engines keep these types differently. PostgreSQL pads CHAR(10) with blanks and stores
    // exact decimals; SQLite ignores the declared lengths and scales and may keep a decimal as a
    // double. The same values therefore come back in different forms, and each must still match
    // its own row.
    Otro(
        QStringLiteral("CREATE TABLE Exactos (id INTEGER NOT NULL PRIMARY KEY, d DOUBLE PRECISION, "
                       "n2 %1(13,2), n3 %1(11,3), n4 %1(19,4), n52 %1(5,2), c CHAR(10), "
                       "v VARCHAR(20), u VARCHAR(20))")
            .arg(dec));
    // 0.30000000000000004 differs from 0.3 only in its last bits, so comparing it rounded to the
    // field's four decimals would miss the row. The value for n4 has 19 digits, more than a double
    // holds.
    Otro(QStringLiteral("INSERT INTO Exactos VALUES (1, 0.30000000000000004, 12345678901.23, "
                        "12345678.901, 123456789012345.1234, -999.99, 'ab', 'cd   ', NULL)"));
    // At four decimals 1e-7 would become zero. The texts test leading blanks and a value that is
    // nothing but a blank, which must not be confused with an empty or null one.
    Otro(QStringLiteral("INSERT INTO Exactos VALUES (2, 1e-7, 0.1, 0.001, 0.0001, 0.01, "
                        "'  x  ', ' ', 'u')"));
    Otro(QStringLiteral("INSERT INTO Exactos VALUES (3, NULL, NULL, NULL, NULL, NULL, NULL, "
                        "NULL, NULL)"));
    // PostgreSQL folds the unquoted Exactos of the create to lower case and SQLite ignores case,
    // so this spelling fits both.
    TTabla t(QStringLiteral("TExactos"), dme->ADOEnabler, QStringLiteral("exactos"));
    t.AgregaCampo(QStringLiteral("id"), TTipoCampo::Entero);
    t.AgregaCampo(QStringLiteral("d"), TTipoCampo::Decimal, 0, 19, 4);
    t.AgregaCampo(QStringLiteral("n2"), TTipoCampo::Decimal, 0, 13, 2);
    t.AgregaCampo(QStringLiteral("n3"), TTipoCampo::Decimal, 0, 11, 3);
    t.AgregaCampo(QStringLiteral("n4"), TTipoCampo::Decimal, 0, 19, 4);
    t.AgregaCampo(QStringLiteral("n52"), TTipoCampo::Decimal, 0, 5, 2);
    t.AgregaCampo(QStringLiteral("c"), TTipoCampo::Char, 10);
    t.AgregaCampo(QStringLiteral("v"), TTipoCampo::NVarchar, 20);
    t.AgregaCampo(QStringLiteral("u"), TTipoCampo::NVarchar, 20);
    ASSERT_NO_THROW(t.Open()) << t.UltimoError().toStdString();
    ASSERT_EQ(t.RecordCount(), 3);

    // Each column written alone finds its row by that column's value as read.
    for (int fila = 0; fila < 3; ++fila)
        for (const char *campo : {"c", "v", "u", "n2", "n3", "n52"}) {
            SCOPED_TRACE(std::string("row ") + std::to_string(fila + 1) + ", " + campo);
            t.MueveA(fila);
            t.Edit();
            // Putting back the value just read still marks the field as set, so the update's
            // condition holds the key and this one column. A failure then points at a single
            // column and row.
            t.PonValor(QString::fromLatin1(campo), t.Valor(QString::fromLatin1(campo)));
            EXPECT_EQ(PostRechazado(&t), QString());
        }
    // The other columns come in the delete's comparison of the whole row.
    for (int id = 3; id >= 1; --id) {
        SCOPED_TRACE(id);
        // The row is sought by id each time, since a delete shifts the positions of the rows that
        // remain.
        ASSERT_TRUE(t.Locate(QStringLiteral("id"), id));
        EXPECT_EQ(DeleteRechazado(&t), QString());
    }
    // The count proves that the rows are really gone, not merely that no delete complained.
    EXPECT_EQ(Lee(QStringLiteral("SELECT COUNT(*) FROM Exactos")).toInt(), 0);
}

TEST_P(Escritura, RowsAlikeInATableWithoutKeyAreNeitherChangedNorDeleted) {
    Otro(QStringLiteral("CREATE TABLE SinClave (a INTEGER, b VARCHAR(10))"));
    Otro(QStringLiteral("INSERT INTO SinClave VALUES (1, 'x')"));
    Otro(QStringLiteral("INSERT INTO SinClave VALUES (1, 'x')"));
    Otro(QStringLiteral("INSERT INTO SinClave VALUES (2, 'y')"));
    // The table has no key and no field is declared for it, so a row can be told from another just
    // by its values.
    TTabla t(QStringLiteral("TSinClave"), dme->ADOEnabler, QStringLiteral("SinClave"));
    ASSERT_NO_THROW(t.Open()) << t.UltimoError().toStdString();
    ASSERT_EQ(t.RecordCount(), 3);
    auto filas = [&](const char *donde) {
        return Lee(QStringLiteral("SELECT COUNT(*) FROM SinClave WHERE %1")
                       .arg(QString::fromLatin1(donde)))
            .toInt();
    };

    ASSERT_TRUE(t.Locate(QStringLiteral("a"), 1));
    t.Edit();
    t.PonValor(QStringLiteral("b"), QStringLiteral("z"));
    // Both rows (1, 'x') match the condition, which shows only once the statement has run and
    // reports two rows. It must therefore run in a transaction that can still be undone.
    EXPECT_THAT(PostRechazado(&t).toStdString(), HasSubstr("more than one row"));
    EXPECT_EQ(t.Estado(), TEstadoTabla::Editando);
    EXPECT_EQ(filas("a = 1 AND b = 'x'"), 2) << "the update was rolled back";
    // Ends the refused edit, so that the delete starts from the row as read, with b as 'x' and not
    // 'z'.
    t.Cancel();
    EXPECT_THAT(DeleteRechazado(&t).toStdString(), HasSubstr("more than one row"));
    EXPECT_EQ(filas("a = 1"), 2) << "the delete was rolled back";
    EXPECT_EQ(t.RecordCount(), 3);

    // A row alone of its values is changed and deleted as usual.
    ASSERT_TRUE(t.Locate(QStringLiteral("a"), 2));
    t.Edit();
    t.PonValor(QStringLiteral("b"), QStringLiteral("w"));
    EXPECT_EQ(PostRechazado(&t), QString());
    EXPECT_EQ(filas("a = 2 AND b = 'w'"), 1);
    // The row is now sought with b as 'w', the value just posted, and no longer with the 'y' first
    // read.
    EXPECT_EQ(DeleteRechazado(&t), QString());
    EXPECT_EQ(filas("a = 2"), 0);
}

TEST_P(Escritura, ACharacterOutsideTheBasicPlaneIsStoredWholeOrNotAtAll) {
    // One character of four bytes in UTF-8, which QString holds as a pair of units. After 28
    // letters it ends exactly at unit 30.
    const QString cara = QString::fromUtf8("\xF0\x9F\x98\x80");
    TTabla *t = Pumps(1);
    t->Edit();
    // Pump_Name holds 30: the pair fits at the end, or is refused whole when it would not.
    t->PonValor(QStringLiteral("Pump_Name"), QString(28, QLatin1Char('n')) + cara);
    EXPECT_EQ(PostRechazado(t), QString());
    EXPECT_EQ(Lee(QStringLiteral("SELECT Pump_Name FROM Pumps WHERE Pump_ID = 1")).toString(),
              QString(28, QLatin1Char('n')) + cara);
    t->Edit();
    // 29 letters and the pair make 31 units, although they are 30 characters. Cutting at 30 would
    // leave half a pair, so PonValor refuses the value at once, before a post, and the field keeps
    // the one it had.
    EXPECT_THROW(t->PonValor(QStringLiteral("Pump_Name"), QString(29, QLatin1Char('n')) + cara),
                 EErrorDatos);
    EXPECT_THAT(t->UltimoError().toStdString(), HasSubstr("is too long for field 'Pump_Name'"));
    EXPECT_EQ(t->Valor(QStringLiteral("Pump_Name")).toString(),
              QString(28, QLatin1Char('n')) + cara);
}

// The database fills in what an insert leaves out (a default) or changes what is written
// (a trigger): the row as it then stands is the one found again.
TEST_P(Escritura, ARowThisProgramWroteIsFoundAgainAsTheDatabaseKeepsIt) {
    const bool pg = GetParam() == TMotor::Postgres;
    Otro(QStringLiteral("CREATE TABLE Rellenos (id INTEGER NOT NULL PRIMARY KEY, "
                        "n INTEGER DEFAULT 7, t VARCHAR(10))"));
    if (pg) {
        // The function changes the row before it is stored, so what is written is already in upper
        // case.
        Otro(QStringLiteral("CREATE FUNCTION mayusculas() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$ BEGIN NEW.t := upper(NEW.t); RETURN NEW; END $$"));
        Otro(QStringLiteral("CREATE TRIGGER mayusculas BEFORE INSERT OR UPDATE ON Rellenos "
                            "FOR EACH ROW EXECUTE FUNCTION mayusculas()"));
    } else {
        // A SQLite trigger can't assign to NEW, so it updates the row once more after the write.
        // That inner update doesn't fire it again, as recursive triggers are off by default. It
        // acts on updates alone, which is enough here: the inserts below leave t empty.
        Otro(QStringLiteral("CREATE TRIGGER mayusculas AFTER UPDATE OF t ON Rellenos BEGIN "
                            "UPDATE Rellenos SET t = upper(t) WHERE id = NEW.id; END"));
    }
    TTabla t(QStringLiteral("TRellenos"), dme->ADOEnabler, QStringLiteral("Rellenos"));
    t.AgregaCampo(QStringLiteral("id"), TTipoCampo::Entero);
    t.AgregaCampo(QStringLiteral("n"), TTipoCampo::Entero);
    t.AgregaCampo(QStringLiteral("t"), TTipoCampo::NVarchar, 10);
    ASSERT_NO_THROW(t.Open()) << t.UltimoError().toStdString();

    for (int id : {1, 2}) {
        t.Append();
        // Only id is set, so the insert leaves n out and the database stores 7. If the table went
        // on holding null for n, the next update of n would ask for "is null" and miss the row.
        t.PonValor(QStringLiteral("id"), id);
        EXPECT_EQ(PostRechazado(&t), QString());
    }
    ASSERT_EQ(Lee(QStringLiteral("SELECT n FROM Rellenos WHERE id = 1")).toInt(), 7);
    // The defaulted column set again, and a value that the trigger changes.
    ASSERT_TRUE(t.Locate(QStringLiteral("id"), 1));
    t.Edit();
    t.PonValor(QStringLiteral("n"), 8);
    EXPECT_EQ(PostRechazado(&t), QString());
    EXPECT_EQ(Lee(QStringLiteral("SELECT n FROM Rellenos WHERE id = 1")).toInt(), 8);
    t.Edit();
    t.PonValor(QStringLiteral("t"), QStringLiteral("abc"));
    EXPECT_EQ(PostRechazado(&t), QString());
    t.Edit();
    // After the first post the database holds 'ABC', not the 'abc' that was sent. This one finds
    // its row only if the table took over the stored text.
    t.PonValor(QStringLiteral("t"), QStringLiteral("def"));
    EXPECT_EQ(PostRechazado(&t), QString());
    EXPECT_EQ(Lee(QStringLiteral("SELECT t FROM Rellenos WHERE id = 1")).toString(),
              QStringLiteral("DEF"));
    // Deleted untouched, each as the database keeps it.
    EXPECT_EQ(DeleteRechazado(&t), QString());
    // Row 2 was not edited after its insert, so its delete compares the default 7 directly.
    ASSERT_TRUE(t.Locate(QStringLiteral("id"), 2));
    EXPECT_EQ(DeleteRechazado(&t), QString());
    EXPECT_EQ(Lee(QStringLiteral("SELECT COUNT(*) FROM Rellenos")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Motores, Escritura, ::testing::Values(TMotor::Sqlite, TMotor::Postgres),
                         NombreParametro);

// --- a commit that the engine refuses on a live link ------------------------------------

class EscrituraSqlite : public FixtureBD, public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBase(TMotor::Sqlite);
        if (HasFatalFailure())
            return;
        Abre();
        // Waiting out another program's lock is not what is tried here.
        dme->ADOEnabler->Close();
        // The driver reads its options when it opens, hence the close before and the open after.
        // With a wait of 50 ms a locked database is reported almost at once.
        dme->ADOEnabler->OpcionesDriver =
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=50");
        dme->ADOEnabler->Open();
    }
    void TearDown() override { Libera(); }
    QString Nombre(int pump) {
        return base
            ->Valor(QStringLiteral("SELECT Pump_Name FROM Pumps WHERE Pump_ID = %1").arg(pump))
            .toString();
    }
};

// Another program reading in a transaction of its own holds SQLite's shared lock, so the
// commit finds the database locked. Nothing is written then, and the next post is written
// and committed, not left in a transaction that never ends.
TEST_F(EscrituraSqlite, ACommitRefusedWhileAnotherProgramReadsWritesNothingAndLeavesNoneOpen) {
    TTabla *t = dme->TPumps;
    ASSERT_TRUE(t->Locate(QStringLiteral("Pump_ID"), 2));
    const QString antes = Nombre(2);
    // SQLite's plain BEGIN takes no lock yet. The SELECT that follows takes the shared one, and
    // the open transaction keeps it until the COMMIT below.
    ASSERT_TRUE(base->Ejecuta(QStringLiteral("BEGIN")));
    ASSERT_EQ(base->Valor(QStringLiteral("SELECT COUNT(*) FROM Pumps")).toInt(), 4);
    t->Edit();
    t->PonValor(QStringLiteral("Pump_Name"), QStringLiteral("mio"));
    try {
        // The update itself can run beside a reader; it is the commit that needs the database to
        // itself. The refusal so comes after the row was already changed inside the transaction,
        // and that change has to be undone.
        t->Post();
        ADD_FAILURE() << "the post went through";
    } catch (const EErrorDatos &e) {
        EXPECT_THAT(e.Texto().toStdString(), HasSubstr("locked"));
    }
    EXPECT_EQ(t->Estado(), TEstadoTabla::Editando);
    // Ends the reader's transaction and frees its lock. Without this the second post would be
    // refused as well.
    ASSERT_TRUE(base->Ejecuta(QStringLiteral("COMMIT")));
    EXPECT_EQ(Nombre(2), antes) << "the refused commit was taken back";

    // The reader is gone: the post is written where every program sees it.
    EXPECT_NO_THROW(t->Post()) << t->UltimoError().toStdString();
    // The name is read through the other connection, which sees committed data alone. A post left
    // inside an open transaction would still show the old name here.
    EXPECT_EQ(Nombre(2), QStringLiteral("mio"));
    t->Edit();
    t->PonValor(QStringLiteral("Pump_Name"), QStringLiteral("mio 2"));
    EXPECT_NO_THROW(t->Post()) << t->UltimoError().toStdString();
    EXPECT_EQ(Nombre(2), QStringLiteral("mio 2"));
}

// A pump posted without its number gets one from SQLite; the row then carries it, and is
// found again by it.
TEST_F(EscrituraSqlite, ARowInsertedWithoutItsKeyTakesTheOneTheEngineGaveIt) {
    TTabla *t = dme->TPumps;
    t->Append();
    t->PonValor(QStringLiteral("Pump_Name"), QStringLiteral("nueva"));
    ASSERT_NO_THROW(t->Post()) << t->UltimoError().toStdString();
    // The number is looked up through the other connection, by a name that no other pump should
    // have, so it doesn't depend on what the table believes.
    const int id =
        base->Valor(QStringLiteral("SELECT Pump_ID FROM Pumps WHERE Pump_Name = 'nueva'")).toInt();
    ASSERT_GT(id, 4);
    // The table must take the number over from the engine. With Pump_ID still null, the update and
    // the delete below would look for a null key and find nothing.
    EXPECT_EQ(t->Valor(QStringLiteral("Pump_ID")).toInt(), id);

    t->Edit();
    t->PonValor(QStringLiteral("Pump_Name"), QStringLiteral("renombrada"));
    ASSERT_NO_THROW(t->Post()) << t->UltimoError().toStdString();
    EXPECT_EQ(base->Valor(QStringLiteral("SELECT Pump_Name FROM Pumps WHERE Pump_ID = %1").arg(id))
                  .toString(),
              QStringLiteral("renombrada"));
    ASSERT_NO_THROW(t->Delete()) << t->UltimoError().toStdString();
    EXPECT_EQ(base->Valor(QStringLiteral("SELECT COUNT(*) FROM Pumps WHERE Pump_ID = %1").arg(id))
                  .toInt(),
              0);
}
