// ODBC connection strings: the quoting rule.
#include "console/CadenaOdbc.h"

#include <gmock/gmock.h>

TEST(CadenaOdbc, ValuesAreBracedOnlyWhereTheDriverManagerWouldReadSyntax) {
    const struct {
        const char *valor;
        const char *escrito;
    } casos[] = {
        {"ENABLERDB", "ENABLERDB"},
        {"/tmp/telvo-pg.x/pg/sock", "/tmp/telvo-pg.x/pg/sock"},
        {"db.local\\SQLEXPRESS", "db.local\\SQLEXPRESS"},
        {"two words", "two words"},
        {"", ""},
        {"a;b", "{a;b}"},
        {"a=b", "{a=b}"},
        {"{a", "{{a}"},
        {"a}", "{a}}}"},
        {"x;PWD={y}", "{x;PWD={y}}}"},
        {"}}", "{}}}}}"},
        {" lead", "{ lead}"},
        {"trail ", "{trail }"},
        {"\ttab", "{\ttab}"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ValorOdbc(QString::fromUtf8(c.valor)), QString::fromUtf8(c.escrito))
            << "value: [" << c.valor << "]";
}

TEST(CadenaOdbc, DriverNameStandsInBracesAndTheLoginIsAppendedQuoted) {
    EXPECT_EQ(DriverOdbc("PostgreSQL Unicode"), "DRIVER={PostgreSQL Unicode}");
    EXPECT_EQ(DriverOdbc("FreeTDS"), "DRIVER={FreeTDS}");
    EXPECT_EQ(DriverOdbc("odd}name"), "DRIVER={odd}}name}");

    const QString base = "DRIVER={FreeTDS};SERVER=srv;DATABASE=ENABLERDB";
    EXPECT_EQ(CadenaOdbcConLogin(base, "sqladmin", "s3cret"),
              base + ";UID=sqladmin;PWD=s3cret");
    EXPECT_EQ(CadenaOdbcConLogin(base, "sqladmin", "a;UID=sa"),
              base + ";UID=sqladmin;PWD={a;UID=sa}");
    EXPECT_EQ(CadenaOdbcConLogin(base, "dom=x", ""), base + ";UID={dom=x}");
    EXPECT_EQ(CadenaOdbcConLogin(base, "", ""), base);
}
