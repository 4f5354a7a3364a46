#include "data/Table.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QSet>

using data::Table;
using testsupport::TestDatabase;

namespace {

// Entries numbered 10 to 400, browsed through a window of three rows on one desk while
// another desk, a second connection on the same books, deletes and adds entries.
class AnotherDeskWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        other.setDatabaseName(QStringLiteral("autreBureau"));
        other.setParams({db.path(), QStringLiteral("SYSDBA"), QString()});
        other.open();
        ecritures.setDatabaseName("maBase");
        ecritures.setTableName("ECRITURE");
        ecritures.setWindowRows(3);
        ecritures.afterScroll = [this](data::Dataset&) { ++scrolls; };
        startAgain();
    }

    // The forty entries, and the dataset opened on them.
    void startAgain()
    {
        ecritures.close();
        db.exec("delete from ecriture");
        for (int n = 10; n <= 400; n += 10)
            db.exec(QString("insert into ecriture values (%1, null, 'e%1')").arg(n));
        ecritures.open();
    }

    int number() { return ecritures.fieldByName("numEcr").asInteger(); }

    void elsewhere(const QList<int>& deleted, const QList<int>& added)
    {
        for (int n : deleted)
            other.execute(QString("delete from ecriture where numecr = %1").arg(n));
        for (int n : added)
            other.execute(QString("insert into ecriture values (%1, null, 'autre')").arg(n));
    }

    // The entries in the books, in order, from one number to another.
    QList<int> books(int from = 0, int to = 1000000)
    {
        QList<int> all;
        for (const QString& n : db.rows(QString("select numecr from ecriture where numecr between %1 and %2 order by numecr")
                                            .arg(from)
                                            .arg(to)))
            all << n.toInt();
        return all;
    }

    static QList<int> reversed(const QList<int>& list) { return QList<int>(list.rbegin(), list.rend()); }

    // The entries from the current one back to the first, each step heard as a move to
    // another entry.
    QList<int> walkBack()
    {
        QList<int> seen{number()};
        const int heard = scrolls;
        while (!ecritures.bof() && seen.size() <= 50) {
            ecritures.prior();
            seen << number();
        }
        EXPECT_EQ(scrolls - heard, seen.size() - 1);
        return seen;
    }

    // The entries from the current one on to the last.
    QList<int> walkOn()
    {
        QList<int> seen;
        for (; !ecritures.eof() && seen.size() <= 50; ecritures.next())
            seen << number();
        return seen;
    }

    // Every entry from the first, each numbered by its place.
    void expectEveryEntryInItsPlace()
    {
        const QList<int> all = books();
        ecritures.first();
        for (int i = 0; i < all.size(); ++i) {
            ASSERT_FALSE(ecritures.eof()) << all[i];
            EXPECT_EQ(number(), all[i]);
            EXPECT_EQ(ecritures.recNo(), i + 1);
            ecritures.next();
        }
        EXPECT_TRUE(ecritures.eof());
        EXPECT_EQ(ecritures.recordCount(), all.size());
    }

    TestDatabase db;
    data::Connection other;
    Table ecritures;
    int scrolls = 0;
};

struct Change {
    const char* what;
    QList<int> deleted;
    QList<int> added;
};

} // namespace

TEST_F(AnotherDeskWindowTest, WalkingPastTheWindowWhileAnotherDeskChangesEarlierEntriesShowsEachEntryOnce)
{
    // The window holds the entries a few before 300; the other desk works before those.
    const Change changes[] = {
        {"deleted", {20, 50, 90, 150}, {}},
        {"one added", {}, {5}},
        {"added, more than the window holds", {}, {15, 25, 35, 45, 55, 65}},
        {"deleted and added", {10, 20, 30, 40, 50, 60, 70, 80}, {5, 85}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        for (const bool backward : {true, false}) {
            SCOPED_TRACE(backward ? "going back" : "going on after a count");
            startAgain();
            ecritures.setRecNo(30);
            ASSERT_EQ(number(), 300);
            if (!backward) {
                ASSERT_EQ(ecritures.recordCount(), 40);
            }
            elsewhere(c.deleted, c.added);
            if (backward) {
                EXPECT_EQ(walkBack(), reversed(books(0, 300)));
                EXPECT_EQ(ecritures.recNo(), 1);
            } else {
                EXPECT_EQ(walkOn(), books(300));
                EXPECT_EQ(ecritures.recNo(), ecritures.recordCount());
            }
            expectEveryEntryInItsPlace();
        }
    }
}

TEST_F(AnotherDeskWindowTest, AnEntryInsertedAmongOthersIsShownOnceBeforeAndAfterTheRowsAreReadAgain)
{
    ecritures.setRecNo(5);
    ecritures.insert();
    ecritures.fieldByName("numEcr").setValue(155);
    ecritures.post();
    EXPECT_EQ(number(), 155);
    EXPECT_EQ(ecritures.recNo(), 5);
    // Shown where it was put, the entry is not met again where the books sort it.
    QList<int> shown = books();
    shown.removeOne(155);
    shown.insert(4, 155);
    EXPECT_EQ(walkOn(), shown.mid(4));
    EXPECT_EQ(ecritures.recordCount(), 41);
    const QList<int> back = walkBack();
    EXPECT_EQ(QSet<int>(back.begin(), back.end()).size(), back.size());
    expectEveryEntryInItsPlace();
    EXPECT_EQ(ecritures.recordCount(), 41);
}

TEST_F(AnotherDeskWindowTest, EditsAndDeletesAfterReadingAgainTakeTheEntryShown)
{
    ecritures.setRecNo(30);
    elsewhere({10, 20, 30, 40, 50}, {});
    // A read far back, as a grid paints, finds the entry shown where it now stands.
    int first = 0;
    EXPECT_TRUE(ecritures.readRecord(1, [&] { first = number(); }));
    EXPECT_EQ(first, 60);
    EXPECT_EQ(number(), 300);
    EXPECT_EQ(ecritures.recNo(), 25);
    ecritures.edit();
    ecritures.fieldByName("libelleEcr").setText("modifiée");
    ecritures.post();
    EXPECT_EQ(db.rows("select numecr from ecriture where libelleecr = 'modifiée'"), QStringList({"300"}));

    // An edit under way posts to the entry it began on, whatever is read meanwhile.
    ecritures.next();
    ecritures.prior();
    ecritures.edit();
    elsewhere({60, 70}, {});
    EXPECT_TRUE(ecritures.readRecord(1, [&] { first = number(); }));
    EXPECT_EQ(first, 80);
    ecritures.fieldByName("libelleEcr").setText("encore");
    ecritures.post();
    EXPECT_EQ(db.rows("select numecr from ecriture where libelleecr = 'encore'"), QStringList({"300"}));
    EXPECT_EQ(ecritures.recNo(), 23);

    // Back past the window, the entry deleted is the one shown.
    ecritures.setRecNo(10);
    ASSERT_EQ(number(), 170);
    elsewhere({80, 90}, {});
    for (int steps = 0; steps < 10 && number() != 120; ++steps)
        ecritures.prior();
    ASSERT_EQ(number(), 120);
    EXPECT_EQ(ecritures.recNo(), 3);
    ecritures.remove();
    EXPECT_TRUE(books(120, 120).isEmpty());
    EXPECT_EQ(number(), 130);
    EXPECT_EQ(ecritures.recNo(), 3);
    EXPECT_EQ(books().size(), 30);
    expectEveryEntryInItsPlace();
}

TEST_F(AnotherDeskWindowTest, RefreshingStaysOnTheEntryShownOrTakesTheOneNowAtItsPlace)
{
    struct Case {
        int recNo;
        Change change;
        int expected;
        int expectedRecNo;
    };
    const Case cases[] = {
        {30, {"earlier ones deleted", {10, 20, 30}, {}}, 300, 27},
        {30, {"earlier ones added", {}, {5, 15}}, 300, 32},
        {30, {"the one shown deleted", {300}, {}}, 310, 30},
        {30, {"the one shown and those after it deleted", {290, 300, 310, 320}, {}}, 330, 29},
        {40, {"the last shown and deleted", {400}, {}}, 390, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change.what);
        startAgain();
        ecritures.setRecNo(c.recNo);
        elsewhere(c.change.deleted, c.change.added);
        ecritures.refresh();
        EXPECT_EQ(number(), c.expected);
        EXPECT_EQ(ecritures.recNo(), c.expectedRecNo);
        EXPECT_EQ(walkBack(), reversed(books(0, c.expected)));
    }
}

TEST_F(AnotherDeskWindowTest, AMovementWrittenElsewhereUnderTheRowKeyOfOneWrittenHereIsShown)
{
    for (int n = 1; n <= 9; ++n)
        db.exec(QString("insert into mouvement values (10, '40%1', %1, 0)").arg(n));
    Table mouvements;
    mouvements.setDatabaseName("maBase");
    mouvements.setTableName("MOUVEMENT");
    mouvements.setIndexFieldNames("numEcr;numCpte");
    mouvements.setWindowRows(3);
    mouvements.open();
    mouvements.append();
    mouvements.fieldByName("numEcr").setValue(10);
    mouvements.fieldByName("numCpte").setText("999");
    mouvements.fieldByName("debit").setValue(5.0);
    mouvements.post();
    const QStringList written = db.rows("select rdb$db_key from mouvement where numcpte = '999'");
    // The other desk replaces it. Read after the delete, the table lets the deleted row go:
    // the engine gives its key to the new row.
    other.execute("delete from mouvement where numcpte = '999'");
    other.execute("select count(*) from mouvement");
    other.execute("insert into mouvement values (10, '998', 7, 0)");
    ASSERT_EQ(db.rows("select rdb$db_key from mouvement where numcpte = '998'"), written);
    mouvements.setRecNo(8);
    QStringList seen;
    for (mouvements.first(); !mouvements.eof(); mouvements.next())
        seen << mouvements.fieldByName("numCpte").asString();
    EXPECT_EQ(seen, QStringList({"401", "402", "403", "404", "405", "406", "407", "408", "409", "998", "999"}));
}
