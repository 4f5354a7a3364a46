/*
 * Checks the database scripts themselves: that the copies built into the programs match the source
 * files, and that databases made from them have the expected columns and accept the expected rows.
 * Each database test builds its own database, so inserted rows do not carry over. The last test
 * covers the source of new entry numbers.
 */
#include "data/Connection.h"
#include "data/Error.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::TestDatabase;

// The programs carry their schema scripts; the books they create from them must be
// the same as those the scripts give when run by hand.
TEST(Schema, ProgramsCarryTheirScriptsAsResources)
{
    for (const char* name : {"compta", "morvic"}) {
        QFile resource(QString(":/%1/schema.sql").arg(name));
        // Stops here if the resource is missing, since reading from an unopened file would only
        // give an empty text to compare.
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(QString::fromUtf8(resource.readAll()), TestDatabase::sourceText(QString("%1/schema.sql").arg(name)));
    }
}

TEST(Schema, TablesKeepTheirColumnsInContractOrder)
{
    struct Case {
        const char* schema;
        const char* table;
        QStringList columns;
    };
    // The order matters because rows are inserted without a column list, as in "insert into compte
    // values ('512', 'Banque', 1)".
    const Case cases[] = {
        {"compta/schema.sql", "COMPTE", {"NUMCPTE", "INTITULECPTE", "TYPECPTE"}},
        {"compta/schema.sql", "ECRITURE", {"NUMECR", "DATEECR", "LIBELLEECR"}},
        {"compta/schema.sql", "MOUVEMENT", {"NUMECR", "NUMCPTE", "DEBIT", "CREDIT"}},
        {"morvic/schema.sql", "EMPLOYE", {"MATRICULE", "NOM", "SALAIRE", "CODESCE"}},
        {"morvic/schema.sql", "SERVICE", {"CODE", "DESIGNATION"}},
    };
    for (const Case& c : cases) {
        TestDatabase db(c.schema);
        // The system tables pad names with blanks, hence the trim; field_position gives the order
        // in which a plain insert fills the columns.
        EXPECT_EQ(db.rows(QString("select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = '%1' "
                                  "order by rdb$field_position")
                              .arg(c.table)),
                  c.columns)
            << c.table;
    }
}

TEST(Schema, AccountsOfAnyTypeAndMovementsOnAccount12AreAccepted)
{
    TestDatabase db;
    db.exec("insert into compte values ('999', 'Hors plan', 7)");
    db.exec("insert into ecriture values (0, null, null)");
    db.exec("insert into mouvement values (0, 12, 0, 900)");
    EXPECT_EQ(db.rows("select numcpte, debit, credit from mouvement"), QStringList({"12|0|900"}));
    // Unlike the movement above, this one is refused: neither entry 5 nor account 512 exists in
    // this database.
    EXPECT_THROW(db.exec("insert into mouvement values (5, '512', 1, 0)"), data::Error);
}

TEST(Schema, NewEntryNumbersClimbAboveEveryNumberInUse)
{
    TestDatabase db;
    const int first = db.scalar("select idnew from idnouvelleecr").toInt();
    EXPECT_GT(first, 0);
    // An entry numbered by hand, far ahead of the numbers given so far, which the next number must
    // pass.
    db.exec("insert into ecriture values (500, null, null)");
    const int second = db.scalar("select idnew from idnouvelleecr").toInt();
    EXPECT_GT(second, 500);
    // No entry was inserted in between, so merely reading a number must use it up; two desks
    // asking in turn cannot get the same one.
    EXPECT_GT(db.scalar("select idnew from idnouvelleecr").toInt(), second);
}
