#include "data/Connection.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "data/Transaction.h"
#include "support/FirebirdServer.h"
#include "support/Isql.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using data::Connection;
using testsupport::rowsOf;
using testsupport::TestDatabase;

namespace {

const QString accounts = QStringLiteral("select numcpte, intitulecpte, typecpte from compte order by numcpte");

// The accounts of the books a backup restores to.
QStringList restoredAccounts(const QString& backup, const QString& folder)
{
    const QString restored = QDir(folder).filePath(QStringLiteral("restored.fdb"));
    const QString refusal = testsupport::gbakRestore(backup, restored);
    if (!refusal.isEmpty()) {
        ADD_FAILURE() << refusal.toStdString();
        return {};
    }
    Connection books;
    books.setDatabaseName(QStringLiteral("restored"));
    books.setParams({restored, QStringLiteral("SYSDBA"), QString()});
    books.open();
    return rowsOf(books, accounts);
}

} // namespace

// Books in use are backed up as they stand for everyone: what the program's own pending
// work has not committed yet is not in the backup, and that work goes on afterwards.
// The books are large enough for the backup to come in many pieces.
TEST(Backup, OpenBooksAreBackedUpAsCommittedAndRestoreWhole)
{
    TestDatabase books;
    books.exec(QStringLiteral("insert into compte with recursive n as (select 0 as i from rdb$database union all "
                              "select i + 1 from n where i < 59) "
                              "select 'C' || (a.i * 60 + b.i), 'Compte numéro ' || (a.i * 60 + b.i), 3 "
                              "from n a cross join n b"));
    books.exec(QStringLiteral("insert into compte values ('512', 'Banque Épargne', 1)"));
    const QStringList committed = books.rows(accounts);
    ASSERT_EQ(committed.size(), 3601);
    const QTemporaryDir folder;
    const QString backup = folder.filePath(QStringLiteral("livres.fbk"));
    {
        data::Transaction pending(books.connection());
        books.exec(QStringLiteral("insert into compte values ('101', 'Capital', 2)"));
        books.connection().backup(backup);
        pending.commit();
    }
    EXPECT_GT(QFileInfo(backup).size(), 100 * 1024);
    EXPECT_EQ(QFileInfo(backup).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_EQ(restoredAccounts(backup, folder.path()), committed);
    EXPECT_EQ(books.rows(accounts), QStringList{"101|Capital|2"} + committed);
}

TEST(Backup, AFileThatCannotBeWrittenIsSaidAndNothingIsLeft)
{
    TestDatabase books;
    const QTemporaryDir folder;
    const QString backup = folder.filePath(QStringLiteral("absent/livres.fbk"));
    try {
        books.connection().backup(backup);
        ADD_FAILURE() << "written";
    } catch (const data::Error& e) {
        EXPECT_TRUE(e.message().startsWith(data::msg::backupNotWritten.arg(backup, QString())))
            << e.message().toStdString();
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Books on a server are backed up by the server's own service, with the password the
// connection gave, and the backup comes to this computer.
TEST(Backup, ServerBooksAreBackedUpOnThisComputer)
{
    const testsupport::FirebirdServer server;
    Connection books;
    books.setDatabaseName(QStringLiteral("serveur"));
    books.setParams({server.databaseUrl(QDir(server.folder()).filePath(QStringLiteral("compta.fdb"))), server.user(),
                     server.password()});
    books.create(TestDatabase::sourceText(QStringLiteral("compta/schema.sql")));
    books.execute(QStringLiteral("insert into compte values ('706', 'Ventes', 4)"));
    const QTemporaryDir folder;
    const QString backup = folder.filePath(QStringLiteral("livres.fbk"));
    books.backup(backup);
    EXPECT_EQ(restoredAccounts(backup, folder.path()), QStringList({"706|Ventes|4"}));
}
