/*
 * Checks that a table browsed through a window of three held rows shows the same records, under
 * the same numbers, as if the whole table were held. The fixture fills the table and configures
 * the dataset but leaves it closed, so that a test can set a filter or begin a transaction before
 * calling open(). The two walks check the record number at each step and return the entry numbers
 * they met, which the tests compare with lists built by range(). Around the walks, the tests jump,
 * count, append, edit and delete, then check that neither the place nor the rows were lost.
 */
#include "data/Table.h"
#include "data/Transaction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using data::Dataset;
using data::Table;
using testsupport::TestDatabase;

namespace {

constexpr int entries = 40;

// Forty entries numbered 1 to 40, even ones labelled "pair", browsed through a window of
// three rows, so that a walk lets rows go and reads them again many times over.
class BrowsingWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int n = 1; n <= entries; ++n)
            db.exec(QString("insert into ecriture values (%1, null, '%2')").arg(n).arg(n % 2 ? "impair" : "pair"));
        ecritures.setDatabaseName("maBase");
        ecritures.setTableName("ECRITURE");
        ecritures.setWindowRows(3);
    }

    int number() { return ecritures.fieldByName("numEcr").asInteger(); }

    // The entry numbers from the first record to the last.
    QList<int> forward()
    {
        QList<int> seen;
        for (ecritures.first(); !ecritures.eof(); ecritures.next()) {
            // Records are numbered from 1 and this one is not in the list yet: on the third record
            // seen holds 2 entries, so 3 is expected.
            EXPECT_EQ(ecritures.recNo(), seen.size() + 1);
            seen << number();
        }
        return seen;
    }

    // The entry numbers from the last record back to the first.
    QList<int> backward()
    {
        QList<int> seen;
        // Numbers are checked against this count going down: with 40 records, the first check
        // expects 40 - 0 = 40 and the fortieth 40 - 39 = 1.
        const int count = ecritures.recordCount();
        // The end is tested inside the loop because bof() is already true on the first record:
        // tested up here, it would leave that record out.
        for (ecritures.last();; ecritures.prior()) {
            EXPECT_EQ(ecritures.recNo(), count - int(seen.size()));
            seen << number();
            // The size test ends a walk that never reports bof(), so that the comparison fails
            // instead of the test hanging.
            if (ecritures.bof() || seen.size() > count)
                break;
        }
        return seen;
    }

    // Both ends are included and their order gives the direction: range(3, 5) is 3, 4, 5 and
    // range(3, 1) is 3, 2, 1.
    static QList<int> range(int from, int to)
    {
        QList<int> all;
        for (int n = from; from <= to ? n <= to : n >= to; n += from <= to ? 1 : -1)
            all << n;
        return all;
    }

    // Declared before the dataset, so destroyed after it: the dataset never outlives its database.
    TestDatabase db;
    Table ecritures;
};

} // namespace

TEST_F(BrowsingWindowTest, WalkingForwardAndBackwardShowsEveryRecordInItsPlace)
{
    ecritures.open();
    EXPECT_EQ(forward(), range(1, entries));
    EXPECT_EQ(ecritures.recNo(), entries);
    EXPECT_EQ(backward(), range(entries, 1));
    EXPECT_EQ(ecritures.recNo(), 1);
    // Stepping back a record at a time from the end, then forward again.
    ecritures.last();
    for (int n = entries - 1; n >= 1; --n) {
        ecritures.prior();
        ASSERT_EQ(number(), n);
        ASSERT_EQ(ecritures.recNo(), n);
    }
    // Reaching record 1 is enough for bof(), whereas eof() below takes one more next() after
    // record 40, which stays current.
    EXPECT_TRUE(ecritures.bof());
    for (int n = 2; n <= entries; ++n) {
        ecritures.next();
        ASSERT_EQ(number(), n);
    }
    ecritures.next();
    EXPECT_TRUE(ecritures.eof());
    EXPECT_EQ(number(), entries);
}

TEST_F(BrowsingWindowTest, RecordsBeforeTheHeldOnesAreReachedByNumberAndRead)
{
    struct Case {
        int from;
        int to;
    };
    // Far back, end to start, one step back, far forward, and the current record itself.
    const Case cases[] = {{30, 5}, {40, 1}, {12, 11}, {5, 38}, {38, 37}, {20, 20}};
    ecritures.open();
    for (const Case& c : cases) {
        ecritures.setRecNo(c.from);
        ASSERT_EQ(number(), c.from);
        // Read without moving: the current record stays, and so does where it goes next.
        int read = 0;
        // The record asked for is current only while the callback runs, which is why number()
        // gives c.to inside it and c.from after it.
        EXPECT_TRUE(ecritures.readRecord(c.to, [&] { read = number(); }));
        EXPECT_EQ(read, c.to) << c.from << " -> " << c.to;
        EXPECT_EQ(number(), c.from);
        EXPECT_EQ(ecritures.recNo(), c.from);
        ecritures.setRecNo(c.to);
        EXPECT_EQ(number(), c.to);
        EXPECT_EQ(ecritures.recNo(), c.to);
        ecritures.moveBy(-1);
        // From record 1 there is nowhere to go back to: for {40, 1} the expected number is max(0,
        // 1) = 1.
        EXPECT_EQ(number(), std::max(c.to - 1, 1));
    }
    EXPECT_FALSE(ecritures.readRecord(entries + 1, [] {}));
    EXPECT_FALSE(ecritures.readRecord(0, [] {}));
}

TEST_F(BrowsingWindowTest, CountingLeavesThePlaceAndTheRowsToCome)
{
    ecritures.open();
    ecritures.next();
    ecritures.next();
    EXPECT_EQ(ecritures.recordCount(), entries);
    EXPECT_EQ(number(), 3);
    EXPECT_EQ(ecritures.recNo(), 3);
    QList<int> rest;
    for (; !ecritures.eof(); ecritures.next())
        rest << number();
    // The loop starts without first(), so record 3 itself is included. A count that used up the
    // rows ahead would shorten this list.
    EXPECT_EQ(rest, range(3, entries));
    EXPECT_EQ(ecritures.recordCount(), entries);
    ecritures.first();
    ecritures.recordCount();
    ecritures.setRecNo(25);
    EXPECT_EQ(number(), 25);
    ecritures.last();
    EXPECT_EQ(number(), entries);
    EXPECT_EQ(ecritures.recNo(), entries);
}

TEST_F(BrowsingWindowTest, AnAppendedRowComesOnceAtTheEndWhicheverWayTheRowsAreWalked)
{
    ecritures.open();
    ecritures.setRecNo(5);
    ecritures.append();
    EXPECT_EQ(ecritures.state(), Dataset::State::Insert);
    ecritures.fieldByName("numEcr").setValue(500);
    ecritures.fieldByName("libelleEcr").setText("ajout");
    ecritures.post();
    EXPECT_EQ(number(), 500);
    // Before the cursor's end is known, the new row follows those read so far; the one
    // before it is the one that was current.
    ecritures.prior();
    EXPECT_EQ(number(), 5);
    const QList<int> all = range(1, entries) << 500;
    // The new row must come after 40 although record 5 was current when it was added, and once
    // only, even if the walk also meets it in the table.
    EXPECT_EQ(forward(), all);
    EXPECT_EQ(backward(), QList<int>(all.rbegin(), all.rend()));
    EXPECT_EQ(ecritures.recordCount(), entries + 1);
    EXPECT_EQ(forward(), all);
}

TEST_F(BrowsingWindowTest, MovingOnFromAnAppendedRowGoesPastEveryOtherRow)
{
    ecritures.open();
    ecritures.append();
    ecritures.fieldByName("numEcr").setValue(500);
    ecritures.post();
    ecritures.append();
    ecritures.fieldByName("numEcr").setValue(501);
    ecritures.post();
    ecritures.prior();
    EXPECT_EQ(number(), 500);
    ecritures.next();
    EXPECT_EQ(number(), 501);
    EXPECT_EQ(ecritures.recNo(), entries + 2);
    ecritures.next();
    EXPECT_TRUE(ecritures.eof());
    EXPECT_EQ(number(), 501);
    // Two steps back from 501: the first gives 500, the second the last of the original rows, 40.
    ecritures.prior();
    ecritures.prior();
    EXPECT_EQ(number(), entries);
    EXPECT_EQ(db.scalar("select count(*) from ecriture").toInt(), entries + 2);
}

TEST_F(BrowsingWindowTest, AnEditFarBehindIsFoundAgainWhenComingBack)
{
    ecritures.open();
    ecritures.setRecNo(3);
    ecritures.edit();
    ecritures.fieldByName("libelleEcr").setText("changé");
    ecritures.next();  // leaving the record posts it
    ecritures.setRecNo(35);
    // Record 3 left the three-row window on the way to 35, so its new text has to be read again.
    ecritures.setRecNo(3);
    EXPECT_EQ(number(), 3);
    EXPECT_EQ(ecritures.fieldByName("libelleEcr").asString(), QString::fromUtf8("changé"));
    EXPECT_EQ(forward(), range(1, entries));
    // And edited again once it was read anew, changing that row only.
    ecritures.setRecNo(3);
    ecritures.edit();
    ecritures.fieldByName("libelleEcr").setText("encore");
    ecritures.post();
    EXPECT_EQ(db.rows("select numecr from ecriture where libelleecr = 'encore'"), QStringList({"3"}));
    EXPECT_EQ(forward(), range(1, entries));
}

TEST_F(BrowsingWindowTest, AFilteredDatasetCountsAndWalksOnlyItsRows)
{
    ecritures.setFilter("libelleEcr = 'pair'");
    ecritures.setFiltered(true);
    ecritures.open();
    QList<int> even;
    for (int n = 2; n <= entries; n += 2)
        even << n;
    EXPECT_EQ(forward(), even);
    EXPECT_EQ(backward(), QList<int>(even.rbegin(), even.rend()));
    // Numbers count the filtered rows: the fourth even entry is 8, the fifteenth 30.
    ecritures.setRecNo(4);
    EXPECT_EQ(ecritures.recordCount(), entries / 2);
    EXPECT_EQ(number(), 8);
    ecritures.setRecNo(15);
    EXPECT_EQ(number(), 30);
    ecritures.setRecNo(2);
    EXPECT_EQ(number(), 4);
}

TEST_F(BrowsingWindowTest, DeletingAndRefreshingFarIntoTheTableKeepThePlace)
{
    ecritures.open();
    ecritures.setRecNo(30);
    ecritures.remove();
    // The row after the deleted one takes over its number, so entry 31 is now record 30.
    EXPECT_EQ(number(), 31);
    EXPECT_EQ(ecritures.recNo(), 30);
    ecritures.refresh();
    EXPECT_EQ(number(), 31);
    EXPECT_EQ(ecritures.recNo(), 30);
    QList<int> all = range(1, entries);
    all.removeOne(30);
    EXPECT_EQ(backward(), QList<int>(all.rbegin(), all.rend()));
    ecritures.last();
    ecritures.remove();
    // Nothing follows the last row, so the one before it becomes current. Two deletions leave 38
    // records.
    EXPECT_EQ(number(), entries - 1);
    EXPECT_EQ(ecritures.recordCount(), entries - 2);
}

TEST_F(BrowsingWindowTest, ACursorOpenedInAScopeReadsOnAfterTheScopeIsCommitted)
{
    // Begun before open(), so that the cursor starts inside the transaction and has to outlive its
    // commit.
    auto work = std::make_unique<data::Transaction>(db.connection());
    ecritures.open();
    ecritures.setRecNo(10);
    work->commit();
    EXPECT_EQ(number(), 10);
    QList<int> rest;
    for (; !ecritures.eof(); ecritures.next())
        rest << number();
    EXPECT_EQ(rest, range(10, entries));
    EXPECT_EQ(backward(), range(entries, 1));
}
