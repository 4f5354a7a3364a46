/*
 * Runs queries and stored procedures against the accounting and staff test databases and compares
 * the rows they give. Most tests share a small set of accounts, entries and movements, and two
 * query texts kept as lists of lines so that a test can splice in its own conditions. Results are
 * flattened into one string per row, which makes order, nulls and missing rows visible in a single
 * comparison. The tests cover parameters, queries that follow a master table, client filters, live
 * results and queries that run only on demand.
 */
#include "data/DataSource.h"
#include "data/Error.h"
#include "data/Query.h"
#include "data/StoredProc.h"
#include "data/Table.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using data::Dataset;
using data::Query;
using testsupport::TestDatabase;

namespace {

// Goes back to the first row before reading, so the starting position does not matter, and leaves
// the dataset at its end. Cells hold the displayed text, so a null is empty: "707||" is an account
// with two null sums.
QStringList walk(Dataset& d, const QStringList& fields)
{
    QStringList seen;
    for (d.first(); !d.eof(); d.next()) {
        QStringList cells;
        for (const QString& f : fields)
            cells << d.fieldByName(f).displayText();
        seen << cells.join('|');
    }
    return seen;
}

// The books of a small fixture: three accounts, one without movements, two entries.
class BooksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec("insert into compte values ('512', 'Banque', 1)");
        db.exec("insert into compte values ('606', 'Achats', 3)");
        db.exec("insert into compte values ('707', 'Ventes', 4)");
        db.exec("insert into ecriture values (1, '2024-01-05', 'Achat')");
        db.exec("insert into ecriture values (2, '2024-01-09', 'Vente')");
        db.exec("insert into mouvement values (1, '606', 250, 0)");
        db.exec("insert into mouvement values (1, '512', 0, 250)");
        db.exec("insert into mouvement values (2, '512', 900, 0)");
        // The account is the number 12, which has no row in compte. Queries that join the accounts
        // therefore leave this credit of 900 out, while the procedure that totals the credits of
        // entry 2 counts it.
        db.exec("insert into mouvement values (2, 12, 0, 900)");
    }
    // Sets the text without preparing or opening, so the caller can still bind parameters or
    // attach a master.
    static void define(Query& q, const QStringList& lines)
    {
        q.setName("rq");
        q.setDatabaseName("maBase");
        q.setSql(lines);
    }
    TestDatabase db;
};

// The outer join keeps accounts without movements, whose sums are then null. Tests insert a
// "where" between the second and third lines, or add an "order by" at the end, so the split into
// lines matters.
const QStringList soldes = {
    "select compte.numCpte, intituleCpte, typeCpte, sum(debit) as sommeDebit, sum(credit) as sommeCredit",
    "from compte left outer join mouvement on mouvement.numCpte=compte.numCpte",
    "group by compte.numCpte, intituleCpte, typeCpte"};

// The first two lines are reused with another "where" after them. The text has no "order by", so
// its rows may come in any order.
const QStringList avecEcrCpte = {
    "select numCpte, intituleCpte, typeCpte, numEcr, dateEcr, libelleEcr, debit, credit",
    "from compte join mouvement using (numCpte) join ecriture using (numEcr)",
    "where compte.numCpte=mouvement.numCpte and ecriture.numEcr=mouvement.numEcr"};

} // namespace

TEST_F(BooksTest, BalancesGiveOneRowPerAccountWithNullSumsWithoutMovements)
{
    Query q;
    define(q, soldes);
    q.open();
    // Account 512 adds 0 and 900 in debit, 250 and 0 in credit. Field names are found whatever
    // their case.
    EXPECT_EQ(walk(q, {"numCpte", "sommeDebit", "SOMMECREDIT"}), QStringList({"512|900|250", "606|250|0", "707||"}));
    q.last();
    // The empty cell above could be a display effect; this checks that the value is really null.
    EXPECT_TRUE(q.fieldByName("sommeDebit").isNull());
}

TEST_F(BooksTest, TheProgramsTextsRunAsSortedAndLinked)
{
    struct Case {
        const char* what;
        QStringList lines;
        const char* second;  // the field shown after the account number
        bool ordered;        // the text fixes the order of the rows
        QStringList expected;
    };
    // The empty line stays inside the text on purpose: it must not disturb the statement or the
    // search for its parameter.
    const QStringList linkedMovements = {avecEcrCpte[0], avecEcrCpte[1], "", "where numCpte=:numCpte",
                                         "and compte.numCpte=mouvement.numCpte and ecriture.numEcr=mouvement.numEcr",
                                         "order by numEcr,credit"};
    const Case cases[] = {
        {"balances sorted", soldes + QStringList{"order by typeCpte"}, "typeCpte", true, {"512|1", "606|3", "707|4"}},
        {"balances linked", {soldes[0], soldes[1], "where compte.numCpte=:numCpte", soldes[2]}, "typeCpte", true, {"512|1"}},
        {"movements", avecEcrCpte, "numEcr", false, {"512|1", "512|2", "606|1"}},
        {"movements linked and sorted", linkedMovements, "numEcr", true, {"512|1", "512|2"}},
    };
    for (const Case& c : cases) {
        Query q;
    define(q, c.lines);
        // Only the linked texts contain :numCpte; for the others findParam returns null and there
        // is nothing to set.
        if (data::Param* p = q.findParam("numCpte"))
            p->setValue("512");
        q.open();
        QStringList seen = walk(q, {"numCpte", c.second});
        // Without a fixed order the rows are sorted here, so that the comparison does not depend
        // on how the server returns them.
        if (!c.ordered)
            seen.sort();
        EXPECT_EQ(seen, c.expected) << c.what;
    }
}

TEST_F(BooksTest, StatementsRunWithParametersByNameAndByPosition)
{
    Query ajout;
    define(ajout, {"insert into mouvement values(:numEcr,:numCpte,:debit,:credit)"});
    // Values are matched to the parameters in the order they appear in the text: 1 for :numEcr,
    // "606" for :numCpte, then the debit and the credit.
    ajout.setParamValues({1, "606", 12.5, 0.0});
    ajout.execSQL();
    EXPECT_EQ(db.scalar("select count(*) from mouvement where numecr = 1 and debit = 12.5").toInt(), 1);

    Query intermediaire;
    define(intermediaire, {"insert into ecriture values(0,null,null)"});
    intermediaire.execSQL();
    Query resultat;
    define(resultat, {"insert into mouvement values (0,12,:debit,:credit)"});
    // A parameter is found whatever its case: DEBIT here, :debit in the text.
    resultat.paramByName("DEBIT").setValue(0.0);
    resultat.paramByName("credit").setValue(650.0);
    resultat.execSQL();
    EXPECT_EQ(db.rows("select numcpte, credit from mouvement where numecr = 0"), QStringList({"12|650"}));

    for (const char* sql : {"delete from mouvement where numEcr=0", "delete from ecriture where numEcr=0"}) {
        Query q;
        define(q, {sql});
        q.execSQL();
    }
    EXPECT_EQ(db.scalar("select count(*) from ecriture where numecr = 0").toInt(), 0);

    // The comparison is strict, so with 2 as the limit entry 1 is removed and entry 2 stays.
    for (const char* sql : {"delete from mouvement where numEcr < :num", "delete from ecriture where numEcr < :num"}) {
        Query purge;
    define(purge, {sql});
        purge.paramByName("num").setValue(2);
        purge.execSQL();
    }
    EXPECT_EQ(db.rows("select numecr from ecriture"), QStringList({"2"}));
}

TEST_F(BooksTest, ProceduresGiveTheirResultsByName)
{
    data::StoredProc somme;
    somme.setDatabaseName("maBase");
    somme.setProcName("SOMMEDEBITECR");
    somme.paramByName("ecr").setValue(1);
    somme.execProc();
    EXPECT_DOUBLE_EQ(somme.paramByName("VAL").asFloat(), 250.0);
    // The same object runs again with another value, and the 250 of the first run must not remain
    // in VAL.
    somme.paramByName("ecr").setValue(99);
    somme.execProc();
    // An entry without movements has no total.
    EXPECT_TRUE(somme.paramByName("VAL").isNull());

    data::StoredProc credit;
    credit.setDatabaseName("maBase");
    credit.setProcName("SOMMECREDITECR");
    credit.paramByName("ECR").setValue(2);
    credit.execProc();
    EXPECT_DOUBLE_EQ(credit.paramByName("val").asFloat(), 900.0);

    data::StoredProc resultat;
    resultat.setDatabaseName("maBase");
    resultat.setProcName("RESULTAT");
    resultat.execProc();
    EXPECT_DOUBLE_EQ(resultat.paramByName("RES").asFloat(), -250.0);

    data::StoredProc absente;
    absente.setDatabaseName("maBase");
    absente.setProcName("ABSENTE");
    // Naming a procedure that does not exist raises nothing; the error comes when it is run.
    EXPECT_THROW(absente.execProc(), data::Error);
}

TEST_F(BooksTest, QueryFollowsItsMasterThroughSeveralRows)
{
    data::Table comptes;
    comptes.setDatabaseName("maBase");
    comptes.setTableName("COMPTE");
    comptes.open();
    data::DataSource source;
    source.setDataset(&comptes);
    Query q;
    // No value is set for :numCpte in this test: it comes from the field of the same name in the
    // current record of the master.
    define(q, {avecEcrCpte[0], avecEcrCpte[1], "", "where numCpte=:numCpte",
                     "and compte.numCpte=mouvement.numCpte and ecriture.numEcr=mouvement.numEcr", "order by numEcr,credit"});
    q.setMasterSource(&source);
    q.prepare();
    q.open();
    const QStringList fields = {"numCpte", "numEcr", "debit", "credit"};
    EXPECT_EQ(walk(q, fields), QStringList({"512|1|0|250", "512|2|900|0"}));
    // Moving the master is enough to run the query again for account 606, without closing or
    // reopening it.
    comptes.next();
    EXPECT_EQ(walk(q, fields), QStringList({"606|1|250|0"}));
    comptes.next();
    // Account 707 has no movements: the query stays open with no rows, and fills again when the
    // master returns to 512.
    EXPECT_TRUE(q.isEmpty());
    comptes.first();
    EXPECT_EQ(q.recordCount(), 2);
}

TEST_F(BooksTest, ClientFilterSelectsRowsWithoutTouchingTheText)
{
    Query q;
    define(q, soldes);
    q.open();
    q.setFilter("typeCpte=3 or typeCpte=4");
    q.setFiltered(true);
    EXPECT_EQ(walk(q, {"numCpte"}), QStringList({"606", "707"}));
    // The count covers only the rows that pass the filter, two of the three accounts.
    EXPECT_EQ(q.recordCount(), 2);
    // A new condition takes effect at once while filtering is on. No account has type 2, so only
    // 512 remains.
    q.setFilter("typeCpte=1 or typeCpte=2");
    EXPECT_EQ(walk(q, {"numCpte"}), QStringList({"512"}));
    EXPECT_EQ(q.sql(), soldes);
    // The filter belongs to the query and not to its open result, so it still applies after
    // reopening.
    q.close();
    q.open();
    EXPECT_EQ(walk(q, {"numCpte"}), QStringList({"512"}));
    // A condition on an unknown field is refused when it is set, and the previous filter stays in
    // force.
    EXPECT_THROW(q.setFilter("pasLa=1"), data::Error);
    EXPECT_EQ(walk(q, {"numCpte"}), QStringList({"512"}));
}

TEST_F(BooksTest, QueryResultIsReadOnlyUnlessLive)
{
    TestDatabase staff("morvic/schema.sql", "personnel");
    staff.exec("insert into employe values ('001', 'Martin', 6000, 'A1')");
    staff.exec("insert into employe values ('002', 'Durand', 5000, 'A1')");
    staff.exec("insert into employe values ('003', 'Petit', 5001, 'B2')");
    Query q;
    q.setDatabaseName("personnel");
    // The limit is strict: the salary of 5000 is left out and 5001 is kept.
    q.setSql({"select * from employe", "where salaire > 5000", "order by nom"});
    q.open();
    EXPECT_EQ(walk(q, {"matricule", "nom"}), QStringList({"001|Martin", "003|Petit"}));
    QStringList names;
    for (data::Field* f : q.fields())
        names << f->name();
    // Fields created from the result follow the order of the columns, with their names in
    // capitals.
    EXPECT_EQ(names, QStringList({"MATRICULE", "NOM", "SALAIRE", "CODESCE"}));
    EXPECT_FALSE(q.canModify());
    EXPECT_THROW(q.edit(), data::Error);

    // The query is closed before it is made live, and the reopened result is the one that can be
    // edited.
    q.close();
    q.setRequestLive(true);
    q.open();
    // Stops the test here if the result is not live, since the edit below would only throw.
    ASSERT_TRUE(q.canModify());
    q.edit();
    // The cursor is on the first row by name, Martin, so employee 001 receives the new salary.
    q.fieldByName("salaire").setValue(7000);
    q.post();
    EXPECT_EQ(staff.scalar("select salaire from employe where matricule = '001'").toInt(), 7000);
}

TEST_F(BooksTest, LinkedQueryOnStaffFollowsTheDepartment)
{
    TestDatabase staff("morvic/schema.sql", "personnel");
    staff.exec("insert into service values ('A1', 'Ventes')");
    staff.exec("insert into service values ('B2', 'Achats')");
    staff.exec("insert into employe values ('001', 'Martin', 6000, 'A1')");
    staff.exec("insert into employe values ('003', 'Petit', 5001, 'B2')");
    staff.exec("insert into employe values ('004', 'Blanc', 9000, 'A1')");
    data::Table services;
    services.setDatabaseName("personnel");
    services.setTableName("SERVICE");
    services.open();
    data::DataSource source;
    source.setDataset(&services);
    Query q;
    q.setDatabaseName("personnel");
    // :code takes its value from the CODE field of the current department. For A1 that gives Blanc
    // and Martin, in the order of their names and not of their numbers.
    q.setSql({"select * from employe", "", "where codeSce=:code", "and salaire > 5000", "order by nom"});
    q.setMasterSource(&source);
    q.open();
    EXPECT_EQ(walk(q, {"nom"}), QStringList({"Blanc", "Martin"}));
    services.next();
    EXPECT_EQ(walk(q, {"nom"}), QStringList({"Petit"}));

    data::StoredProc somme;
    somme.setDatabaseName("personnel");
    somme.setProcName("SOMMESALAIRE");
    // A1 adds 6000 and 9000. ZZ has no employees and must read as 0.
    for (const auto& [code, total] : std::vector<std::pair<QString, int>>{{"A1", 15000}, {"B2", 5001}, {"ZZ", 0}}) {
        somme.paramByName("SCE").setValue(code);
        somme.execProc();
        EXPECT_EQ(somme.paramByName("VAL").asInteger(), total) << code.toStdString();
    }
}

TEST_F(BooksTest, QueryOpenedOnDemandRunsWhenItsRowsAreFirstNeeded)
{
    Query q;
    define(q, soldes);
    q.openOnDemand();
    EXPECT_TRUE(q.isActive());
    // Added after the query was opened but before any row was asked for. Finding it among the four
    // rows proves that the statement had not run yet.
    db.exec("insert into compte values ('411', 'Clients', 1)");
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_EQ(q.fieldByName("numCpte").asString(), "411");

    Query other;
    define(other, soldes);
    other.openOnDemand();
    // Asking for the end of the data is also a need for rows: it must load them before answering,
    // or a query that has some would look empty.
    EXPECT_FALSE(other.eof());
    EXPECT_EQ(other.fieldByName("numCpte").asString(), "411");
    other.close();
    other.openOnDemand();
    // Moving to the last row as the very first request must load the rows too, and after a close
    // the query can be opened on demand again.
    other.last();
    EXPECT_EQ(other.fieldByName("numCpte").asString(), "707");
}

TEST_F(BooksTest, UnpreparingAnOpenQueryClosesItAndItOpensAgain)
{
    Query q;
    define(q, soldes);
    q.open();
    q.next();
    // Called with the cursor on the second row, so an open result in use has to be closed along
    // with the prepared statement.
    q.unprepare();
    EXPECT_FALSE(q.isActive());
    EXPECT_FALSE(q.isPrepared());
    q.open();
    EXPECT_EQ(q.recordCount(), 3);
}

TEST_F(BooksTest, RecordNumbersOfAQueryOpenedOnDemandStartAtTheFirstRow)
{
    for (int recNo : {1, 2, 3}) {
        // A new query for each number, so that setRecNo is each time the first call to need the
        // rows.
        Query q;
        define(q, soldes);
        q.openOnDemand();
        q.setRecNo(recNo);
        EXPECT_EQ(q.recNo(), recNo);
        // Record numbers start at 1 and the list at 0, hence the shift: number 3 is the account at
        // index 2, "707".
        EXPECT_EQ(q.fieldByName("numCpte").asString(), QStringList({"512", "606", "707"})[recNo - 1]);
    }
}
