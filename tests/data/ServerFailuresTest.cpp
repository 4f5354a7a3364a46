/*
 * Checks what happens to open books when their server stops answering, holds a row for someone
 * else or dies. A private server is frozen, thawed, killed and restarted by the tests, while
 * connections with a two-second reply limit work on it. Errors are captured as text together with
 * the time they took, since failing soon enough matters as much as the message. Each test ends by
 * showing that work can go on with the same connection.
 */
#include "data/Connection.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "data/Table.h"
#include "data/Transaction.h"
#include "support/FirebirdServer.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>

using data::Connection;
using data::Table;
using testsupport::TestDatabase;
using testsupport::rowsOf;

namespace {

// Short enough to keep the tests quick, and well below the lock wait, so that the two limits can
// be told apart by time.
constexpr int replySeconds = 2;

// Books on a private server whose connections give it a short time to answer.
class ServerFailures : public ::testing::Test {
protected:
    // The name and parameters must be in place before create(), which makes the database file and
    // leaves the connection open for the insert.
    void SetUp() override
    {
        books.setDatabaseName(QStringLiteral("maBase"));
        books.setParams(params());
        books.create(TestDatabase::sourceText(QStringLiteral("compta/schema.sql")));
        books.execute(QStringLiteral("insert into compte values ('512', 'Banque', 1)"));
    }

    // Runs even after a failed assertion, and before the members are destroyed, so the connections
    // are not closed against a server that is still frozen.
    void TearDown() override { server.thaw(); }

    data::Engine::ConnectParams params() const
    {
        return {server.databaseUrl(path), server.user(), server.password(), replySeconds};
    }

    // Opens a second connection to the same file, for the test that needs another desk; the others
    // leave it closed.
    void openOther()
    {
        other.setDatabaseName(QStringLiteral("autreBureau"));
        other.setParams(params());
        other.open();
    }

    static void openAccounts(Table& comptes, const QString& database)
    {
        comptes.setDatabaseName(database);
        comptes.setTableName(QStringLiteral("COMPTE"));
        comptes.open();
    }

    // The error a step raises, or an empty text when it raises none, and how long it took.
    static QString errorOf(const std::function<void()>& step, qint64* elapsedMs = nullptr)
    {
        QElapsedTimer timer;
        timer.start();
        QString message;
        try {
            step();
        } catch (const data::Error& e) {
            message = e.message();
        }
        // Taken after the catch, so the time is measured whether or not the step failed. Errors of
        // other types pass through and fail the test.
        if (elapsedMs)
            *elapsedMs = timer.elapsed();
        return message;
    }

    // Declared first because path is built from its folder, and because members are destroyed in
    // reverse order: both connections go before the server they use.
    testsupport::FirebirdServer server;
    const QString path = QDir(server.folder()).filePath(QStringLiteral("compta.fdb"));
    Connection books;
    Connection other;
};

} // namespace

TEST_F(ServerFailures, AFrozenServerFailsTheReadInFrenchInTimeAndTheBooksStillClose)
{
    Table comptes;
    openAccounts(comptes, QStringLiteral("maBase"));
    server.freeze();

    qint64 waited = 0;
    EXPECT_EQ(errorOf([&] { comptes.refresh(); }, &waited), data::msg::serverNotAnswering);
    // The lower bound, 1900 ms, shows that the limit was really waited for, with 100 ms of
    // tolerance for timers. The upper one, 7000 ms, leaves room for a slow machine.
    EXPECT_GE(waited, replySeconds * 1000 - 100);
    EXPECT_LT(waited, replySeconds * 1000 + 5000);

    // The connection is cut: the next action fails at once instead of waiting again.
    EXPECT_EQ(errorOf([&] { books.execute(QStringLiteral("select count(*) from compte")); }, &waited),
              data::msg::serverNotAnswering);
    EXPECT_LT(waited, 1000);

    QElapsedTimer closing;
    closing.start();
    // Closing must not wait for a reply either: the table and the connection together get one
    // second.
    comptes.close();
    books.close();
    EXPECT_FALSE(books.isOpen());
    EXPECT_LT(closing.elapsed(), 1000);

    // Connecting to a server that does not answer fails in time too.
    Connection late;
    late.setDatabaseName(QStringLiteral("tardif"));
    late.setParams(params());
    // Only the presence of an error is checked, not its text.
    EXPECT_FALSE(errorOf([&] { late.open(); }, &waited).isEmpty());
    EXPECT_LT(waited, replySeconds * 1000 + 5000);
    EXPECT_FALSE(late.isOpen());

    // Once the server answers again the books open and read as before.
    server.thaw();
    books.open();
    EXPECT_EQ(rowsOf(books, QStringLiteral("select numcpte from compte")), QStringList{"512"});
}

TEST_F(ServerFailures, AWriteWaitsOnTheOtherDesksLockLongerThanTheReplyLimitThenFailsInFrenchStillInEdit)
{
    openOther();
    Table mine;
    openAccounts(mine, QStringLiteral("maBase"));
    {
        // The update stays uncommitted while this object lives, so the other connection keeps its
        // lock on account 512.
        data::Transaction holding(other);
        other.execute(QStringLiteral("update compte set intitulecpte = 'Banque postale' where numcpte = '512'"));

        mine.edit();
        mine.fieldByName(QStringLiteral("INTITULECPTE")).setText(QStringLiteral("Banque populaire"));
        qint64 waited = 0;
        EXPECT_EQ(errorOf([&] { mine.post(); }, &waited), data::msg::lockConflict);
        // The lock wait is the engine's own bound, not the server's silence.
        EXPECT_GE(waited, 9000);
        EXPECT_LT(waited, 20000);
        // A refused post must not lose what was typed: the table stays in edit with the new title,
        // so the user can try again.
        EXPECT_EQ(mine.state(), data::Dataset::State::Edit);
        EXPECT_EQ(mine.fieldByName(QStringLiteral("INTITULECPTE")).asString(), QStringLiteral("Banque populaire"));
        // Releases the lock and drops "Banque postale"; the second post then succeeds without
        // another edit() or setText().
        holding.rollback();
    }
    mine.post();
    EXPECT_EQ(rowsOf(other, QStringLiteral("select intitulecpte from compte")), QStringList{"Banque populaire"});
}

TEST_F(ServerFailures, AServerStoppedDuringAWriteLeavesNothingHalfWrittenAndTheProgramGoesOn)
{
    QString message;
    {
        data::Transaction transaction(books);
        books.execute(QStringLiteral("insert into ecriture values (1, '2024-01-10', 'Vente')"));
        books.execute(QStringLiteral("insert into mouvement values (1, '512', 100, 0)"));
        // Killed between two halves of an entry, with one movement sent and nothing committed.
        server.kill();
        message = errorOf([&] { books.execute(QStringLiteral("insert into mouvement values (1, '512', 0, 100)")); });
    }
    // Checked outside the block, so the transaction has also ended on a dead server by this point
    // without an exception escaping.
    EXPECT_EQ(message, data::msg::connectionLost);
    books.close();
    EXPECT_FALSE(books.isOpen());

    server.start();
    books.open();
    // Both inserts were accepted before the server died, but without a commit neither may be found
    // after the restart.
    EXPECT_EQ(rowsOf(books, QStringLiteral("select count(*) from ecriture")), QStringList{"0"});
    EXPECT_EQ(rowsOf(books, QStringLiteral("select count(*) from mouvement")), QStringList{"0"});
    // Number 1 can be used again, which confirms that the lost entry left no trace and that the
    // reopened books accept writes.
    books.execute(QStringLiteral("insert into ecriture values (1, '2024-01-10', 'Vente')"));
    EXPECT_EQ(rowsOf(books, QStringLiteral("select count(*) from ecriture")), QStringList{"1"});
}
