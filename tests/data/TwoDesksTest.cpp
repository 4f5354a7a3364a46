/*
 * Checks that a row read through one connection and since changed or deleted through another is
 * refused at post or remove instead of being written over. The fixture opens a second connection
 * on the test database's file, and the tests reach the books from either side through a Table or
 * plain SQL. Two tests let the desks collide and compare the error text, the dataset's state and
 * the stored rows. The other two use one desk alone, to show that the same check still lets equal
 * rows and freshly written rows be edited.
 */
#include "data/Error.h"
#include "data/Messages.h"
#include "data/Table.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using data::Dataset;
using data::Table;
using testsupport::TestDatabase;

namespace {

// Two desks on one set of books: the test's own connection ("maBase") and a second one
// on the same file ("autreBureau"), each with its own transactions.
class TwoDesks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A Table chooses its desk by this name, so it must match the one the tests pass to
        // open().
        other.setDatabaseName(QStringLiteral("autreBureau"));
        other.setParams({db.path(), QStringLiteral("SYSDBA"), QString()});
        other.open();
        db.exec("insert into ecriture values (1, '2024-01-10', 'Vente')");
        db.exec("insert into ecriture values (2, '2024-01-11', 'Achat')");
    }

    static void open(Table& t, const QString& table, const QString& index, const QString& database = "maBase")
    {
        t.setDatabaseName(database);
        t.setTableName(table);
        // The index fields decide which row first() and last() land on, so the tests rely on them.
        t.setIndexFieldNames(index);
        t.open();
    }

    // The error a step raises, or an empty text when it raises none.
    static QString errorOf(const std::function<void()>& step)
    {
        // Only data::Error is turned into text; another exception passes through and fails the
        // test.
        try {
            step();
        } catch (const data::Error& e) {
            return e.message();
        }
        return {};
    }

    // Declared before the second connection, so it is destroyed after it: members go in reverse
    // order.
    TestDatabase db;
    data::Connection other;
};

} // namespace

TEST_F(TwoDesks, AStaleMovementNeverChangesNorDeletesAnotherEntrysMovement)
{
    db.exec("insert into mouvement values (1, '411', 100, 0)");
    db.exec("insert into mouvement values (1, '707', 0, 100)");
    Table mine;
    open(mine, "MOUVEMENT", "numEcr;credit");
    ASSERT_EQ(mine.recordCount(), 2);

    // Meanwhile the other desk deletes entry 1's movements and writes entry 2's. Once the
    // deleted rows are swept away, the engine gives their keys to the new ones.
    const auto keysOf = [&](const QString& sql) {
        std::vector<QByteArray> keys;
        db.connection().forEachRow(sql, {}, [&](const std::vector<QVariant>& row) { keys.push_back(row[0].toByteArray()); });
        // Sorted so that two readings compare equal whatever order the engine returns the rows in.
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    const std::vector<QByteArray> read = keysOf("select rdb$db_key from mouvement");
    other.execute("delete from mouvement where numecr = 1");
    // Only the visit to the whole table matters, not the count: it gives the engine the occasion
    // to sweep the deleted rows. Without that the new rows could get other keys.
    other.forEachRow("select count(*) from mouvement", {}, [](const std::vector<QVariant>&) {});
    other.execute("insert into mouvement values (2, '411', 100, 0)");
    other.execute("insert into mouvement values (2, '707', 0, 100)");
    // The test proves something only if the keys really were reused, so it stops here otherwise. A
    // row looked up by its key alone would now be found, but it is entry 2's.
    ASSERT_EQ(keysOf("select rdb$db_key from mouvement where numecr = 2"), read);
    const QStringList before = db.rows("select numecr, numcpte, debit, credit from mouvement order by numcpte");

    mine.first();
    mine.edit();
    mine.fieldByName("DEBIT").setValue(999.0);
    EXPECT_EQ(errorOf([&] { mine.post(); }), data::msg::recordChangedElsewhere);
    // A refused post keeps the dataset in Edit with the typed 999, so the input is not lost;
    // cancel() then gives it up before the cursor moves.
    EXPECT_EQ(mine.state(), Dataset::State::Edit);
    EXPECT_EQ(mine.fieldByName("DEBIT").asFloat(), 999.0);
    mine.cancel();

    mine.last();
    EXPECT_EQ(errorOf([&] { mine.remove(); }), data::msg::recordChangedElsewhere);
    EXPECT_EQ(db.rows("select numecr, numcpte, debit, credit from mouvement order by numcpte"), before);

    // Read again, the desk sees the books as they are and edits them normally.
    mine.refresh();
    EXPECT_EQ(mine.recordCount(), 2);
    mine.first();
    EXPECT_EQ(mine.fieldByName("NUMECR").asInteger(), 2);
}

TEST_F(TwoDesks, TheSecondPostOfOneAccountIsRefusedNotWrittenOver)
{
    db.exec("insert into compte values ('512', 'Banque', 1)");
    Table first;
    Table second;
    open(first, "COMPTE", "numCpte");
    open(second, "COMPTE", "numCpte", "autreBureau");

    // Both desks start from the same row and change different fields. The second is refused all
    // the same, and the type stays 1.
    first.edit();
    first.fieldByName("INTITULECPTE").setText("Banque populaire");
    second.edit();
    second.fieldByName("TYPECPTE").setText("2");
    first.post();
    EXPECT_EQ(errorOf([&] { second.post(); }), data::msg::recordChangedElsewhere);
    EXPECT_EQ(second.state(), Dataset::State::Edit);
    EXPECT_EQ(db.rows("select intitulecpte, typecpte from compte"), QStringList{"Banque populaire|1"});

    // Deleted by the other desk, the account cannot be changed nor deleted by this one.
    second.cancel();
    // Read again while the account still exists, so that this desk holds a row the other one then
    // deletes.
    second.refresh();
    first.remove();
    second.edit();
    second.fieldByName("TYPECPTE").setText("2");
    EXPECT_EQ(errorOf([&] { second.post(); }), data::msg::recordChangedElsewhere);
    second.cancel();
    EXPECT_EQ(errorOf([&] { second.remove(); }), data::msg::recordChangedElsewhere);
    EXPECT_EQ(db.scalar("select count(*) from compte").toInt(), 0);
}

TEST_F(TwoDesks, EqualMovementsOfOneEntryAreEditedOneAtATime)
{
    db.exec("insert into mouvement values (1, '512', 50, 0)");
    db.exec("insert into mouvement values (1, '512', 50, 0)");
    Table mine;
    open(mine, "MOUVEMENT", "numEcr;credit");

    // The two rows agree in every column, so their values cannot tell them apart. One must become
    // 60 while the other stays 50.
    mine.first();
    mine.edit();
    mine.fieldByName("DEBIT").setValue(60.0);
    mine.post();
    EXPECT_EQ(db.rows("select debit from mouvement order by debit"), QStringList({"50", "60"}));

    mine.next();
    mine.remove();
    EXPECT_EQ(db.rows("select debit from mouvement"), QStringList{"60"});
    EXPECT_EQ(mine.recordCount(), 1);
}

TEST_F(TwoDesks, ARowWrittenByThisDeskIsEditedAgainWithoutReadingIt)
{
    Table mine;
    open(mine, "MOUVEMENT", "numEcr;credit");
    mine.append();
    mine.fieldByName("NUMECR").setValue(1);
    mine.fieldByName("NUMCPTE").setText("512");
    mine.fieldByName("DEBIT").setText("12,5");
    mine.post();

    // No refresh between the rounds: each post must recognise the row as the previous one left it,
    // 12.5, then 13, then 14.25. The text takes a decimal comma, the stored number reads back with
    // a point.
    for (const char* debit : {"13", "14,25"}) {
        mine.edit();
        mine.fieldByName("DEBIT").setText(debit);
        mine.post();
    }
    EXPECT_EQ(db.rows("select numcpte, debit, credit from mouvement"), QStringList{"512|14.25|0"});
    mine.remove();
    EXPECT_EQ(db.scalar("select count(*) from mouvement").toInt(), 0);
}
