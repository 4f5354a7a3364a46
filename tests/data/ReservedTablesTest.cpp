/*
 * Two connections to one database are set against each other: one runs a transaction under a
 * snapshot, the other plays a second desk that writes and reads at the same time. The tests check
 * how long a refused or delayed step waited, which error came back, and what each side counts
 * before and after a commit. Counting through a given connection shows the books as that
 * connection sees them, so the order of writes, commits and counts is what is being tested.
 */
#include "data/Error.h"
#include "data/Messages.h"
#include "data/Transaction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using data::Engine;
using testsupport::TestDatabase;

namespace {

// Work that must see the books whole and unchanged while it runs: a snapshot that keeps
// the other desks from writing the movements and their entries.
const Engine::TransactionOptions travailProtege{Engine::TransactionMode::Write, Engine::Isolation::Snapshot,
                                                {QStringLiteral("MOUVEMENT"), QStringLiteral("ECRITURE")}};

class ReservedTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        other.setDatabaseName(QStringLiteral("autreBureau"));
        other.setParams({db.path(), QStringLiteral("SYSDBA"), QString()});
        other.open();
        // The movement carries the number of this entry, so the entry goes in first.
        db.exec("insert into ecriture values (1, '2024-01-10', 'Vente')");
        db.exec("insert into mouvement values (1, '411', 100, 0)");
    }

    // A step that throws nothing gives back an error made here, so the caller's checks on the
    // message fail instead of the test breaking off. Exceptions of other types pass through.
    static data::Error errorOf(const std::function<void()>& step)
    {
        try {
            step();
        } catch (const data::Error& e) {
            return e;
        }
        return data::Error(QString());
    }

    int movements(data::Connection& c) { return c.execute("select count(*) from mouvement")[0].toInt(); }

    TestDatabase db;
    data::Connection other;
};

} // namespace

TEST_F(ReservedTables, AnotherDesksWriteWaitsThenIsRefusedInTheProgramsWords)
{
    data::Transaction work(db.connection(), travailProtege);
    const auto before = std::chrono::steady_clock::now();
    const data::Error general = errorOf([&] { other.execute("insert into mouvement values (1, '707', 0, 100)"); });
    // The refusal must come after a wait, not at once. The clock was read after the reserving
    // transaction began, so the refused insert alone is timed.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::seconds(9));
    EXPECT_EQ(general.kind(), data::Error::Kind::Reserved) << general.engineText().toStdString();
    EXPECT_EQ(general.message(), data::msg::tablesReserved);

    other.setReservedMessage(QStringLiteral("Les travaux de fin d'exercice sont en cours sur un autre poste"));
    // This write goes to ECRITURE, the second reserved table, while the first try went to
    // MOUVEMENT.
    const data::Error worded = errorOf([&] { other.execute("update ecriture set libelleecr = 'Achat'"); });
    EXPECT_EQ(worded.message(), QStringLiteral("Les travaux de fin d'exercice sont en cours sur un autre poste"));

    // Reading is never held off, and what others read is what was committed.
    EXPECT_EQ(movements(other), 1);
    // The transaction that reserved the tables can still write them itself.
    db.connection().execute("delete from mouvement");
    work.commit();
    EXPECT_EQ(movements(other), 0);
    // The commit ended the reservation, so this insert goes through: 0 rows left plus 1.
    other.execute("insert into mouvement values (1, '707', 0, 100)");
    EXPECT_EQ(movements(db.connection()), 1);
}

TEST_F(ReservedTables, BeginsOnceTheWritersAtWorkHaveEndedAndSeesAllTheyCommitted)
{
    // Held by pointer outside the thread, so the thread can commit it while the object lives on
    // here.
    auto posting = std::make_unique<data::Transaction>(other);
    other.execute("insert into mouvement values (1, '707', 0, 100)");
    std::thread commitLater([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        posting->commit();
    });
    const auto before = std::chrono::steady_clock::now();
    data::Transaction work(db.connection(), travailProtege);
    const auto waited = std::chrono::steady_clock::now() - before;
    commitLater.join();
    // The thread may start sleeping before the clock is read, so the bound stays 500 ms under its
    // 1500 ms.
    EXPECT_GE(waited, std::chrono::milliseconds(1000));
    // The work's one view holds the movement that was being written when it began.
    EXPECT_EQ(movements(db.connection()), 2);
    // Both movements belong to entry 1, the one from SetUp and the one just committed, so a view
    // that missed the second would leave a row behind.
    EXPECT_EQ(db.connection().execute("delete from mouvement where numecr = 1"), std::vector<QVariant>{});
    work.commit();
    EXPECT_EQ(movements(other), 0);
}

TEST_F(ReservedTables, ASnapshotReadsTheBooksAsTheyStoodWhenItBegan)
{
    // No table is named here, so the other desk's insert is not held off; the count stays 1 until
    // the commit, then becomes 2.
    data::Transaction view(db.connection(), {Engine::TransactionMode::Browse, Engine::Isolation::Snapshot});
    EXPECT_EQ(movements(db.connection()), 1);
    other.execute("insert into mouvement values (1, '707', 0, 100)");
    EXPECT_EQ(movements(db.connection()), 1);
    view.commit();
    EXPECT_EQ(movements(db.connection()), 2);
}
