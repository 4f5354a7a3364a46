/*
 * Checks books kept on a Firebird server and reached over the network, from single edits to the
 * whole setup by hand. Changes made through one connection are read back through another, so only
 * committed work shows. The tests follow transactions, conflicts between two desks, aliases with
 * their credentials and the encryption of the connection. Those that write aliases first point the
 * configuration folders at a temporary directory, so the user's own settings stay untouched. The
 * last test makes the database with isql and opens it through an alias.
 */
#include "data/AliasSettings.h"
#include "data/Connection.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "data/Table.h"
#include "data/Transaction.h"
#include "support/FirebirdServer.h"
#include "support/EnvironmentGuard.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

using data::AliasSettings;
using data::Connection;
using data::Table;
using testsupport::EnvironmentGuard;
using testsupport::TestDatabase;
using testsupport::rowsOf;

namespace {



// Ordered by number so that comparisons do not depend on the order of insertion: 512 is added
// before 101 but must be listed after it.
const QString accounts = QStringLiteral("select numcpte, intitulecpte, typecpte from compte order by numcpte");

// Goes through the table as a form would, with append, fields and post, and not through SQL. Field
// names match in any case.
void addAccount(Table& comptes, const QString& number, const QString& title, int type)
{
    comptes.append();
    comptes.fieldByName(QStringLiteral("numCpte")).setText(number);
    comptes.fieldByName(QStringLiteral("intituleCpte")).setText(title);
    comptes.fieldByName(QStringLiteral("typeCpte")).setValue(type);
    comptes.post();
}

// Returns with the cursor on the account, ready for edit() or remove(). FAIL leaves only this
// function: the test is marked as failed but the caller continues, with the table past its last
// row.
void goToAccount(Table& comptes, const QString& number)
{
    for (comptes.first(); !comptes.eof(); comptes.next())
        if (comptes.fieldByName(QStringLiteral("numCpte")).asString() == number)
            return;
    FAIL() << "no account " << number.toStdString();
}

// What a user does to the chart of accounts through a table on the books named
// databaseName, each step read back through another connection.
void chartOfAccountsRoundTrip(const QString& databaseName, Connection& reader)
{
    Table comptes;
    comptes.setDatabaseName(databaseName);
    comptes.setTableName(QStringLiteral("COMPTE"));
    comptes.open();
    // The script creates the tables without any account, so the counts below start from zero.
    EXPECT_TRUE(comptes.isEmpty());

    addAccount(comptes, QStringLiteral("512"), QStringLiteral("Banque"), 1);
    addAccount(comptes, QStringLiteral("101"), QStringLiteral("Capital"), 2);
    // The reader sees the rows without any explicit commit here, so each post() must commit its
    // own change.
    EXPECT_EQ(rowsOf(reader, accounts), QStringList({"101|Capital|2", "512|Banque|1"}));

    // Needed because 101 was added last, and nothing guarantees that the cursor is on 512.
    goToAccount(comptes, QStringLiteral("512"));
    comptes.edit();
    // The accented letter also checks that text crosses both connections unchanged.
    comptes.fieldByName(QStringLiteral("intituleCpte")).setText(QStringLiteral("Banque Épargne"));
    comptes.post();
    EXPECT_EQ(rowsOf(reader, accounts), QStringList({"101|Capital|2", "512|Banque Épargne|1"}));

    goToAccount(comptes, QStringLiteral("101"));
    comptes.remove();
    EXPECT_EQ(rowsOf(reader, accounts), QStringList({"512|Banque Épargne|1"}));
    // The table drops the removed row from its own list as well, without being reopened.
    EXPECT_EQ(comptes.recordCount(), 1);
}

// Compta books made on a private server, and a second connection to read them back.
class ServerModeTest : public ::testing::Test {
protected:
    // The reader can open only once create() has made the database. The two connections carry
    // different names because tables choose theirs by name.
    void SetUp() override
    {
        books.setDatabaseName(QStringLiteral("maBase"));
        books.setParams({server.databaseUrl(path), server.user(), server.password()});
        books.create(TestDatabase::sourceText(QStringLiteral("compta/schema.sql")));
        reader.setDatabaseName(QStringLiteral("lecture"));
        reader.setParams({server.databaseUrl(path), server.user(), server.password()});
        reader.open();
    }

    // Comes first because path depends on its folder, and because it must outlive the connections
    // declared after it.
    const testsupport::FirebirdServer server;
    const QString path = QDir(server.folder()).filePath(QStringLiteral("compta.fdb"));
    Connection books;
    Connection reader;
};

} // namespace

TEST_F(ServerModeTest, BooksMadeThroughTheServerTakeTheUsersRoundTrip)
{
    // The server runs on this machine, so the file it creates can be seen directly at the path
    // given.
    EXPECT_TRUE(QFileInfo::exists(path));
    // The server is asked how this attachment reached it: a connection that opened the file
    // without the network would not report TCPv4.
    EXPECT_EQ(rowsOf(reader, QStringLiteral("select mon$remote_protocol from mon$attachments"
                                            " where mon$attachment_id = current_connection")),
              QStringList({"TCPv4"}));
    chartOfAccountsRoundTrip(QStringLiteral("maBase"), reader);
}

TEST_F(ServerModeTest, TransactionsKeepCommittedWorkAndDropTheRest)
{
    {
        data::Transaction transaction(books);
        books.execute(QStringLiteral("insert into compte values ('512', 'Banque', 1)"));
        books.execute(QStringLiteral("insert into compte values ('101', 'Capital', 2)"));
        // The rows exist only inside the open transaction, so the second connection must still
        // find the table empty.
        EXPECT_EQ(rowsOf(reader, accounts), QStringList());
        transaction.commit();
    }
    EXPECT_EQ(rowsOf(reader, accounts), QStringList({"101|Capital|2", "512|Banque|1"}));
    {
        // An insert and a delete are undone together: 606 must not appear and 101 must come back.
        data::Transaction transaction(books);
        books.execute(QStringLiteral("insert into compte values ('606', 'Achats', 3)"));
        books.execute(QStringLiteral("delete from compte where numcpte = '101'"));
        transaction.rollback();
    }
    EXPECT_EQ(rowsOf(reader, accounts), QStringList({"101|Capital|2", "512|Banque|1"}));
}

TEST_F(ServerModeTest, TableOpenedInATransactionKeepsItsRowsAfterCommit)
{
    // The number is bound as a parameter, so it needs no quoting inside the statement.
    for (const char* number : {"101", "401", "411", "512", "606", "707"})
        books.execute(QStringLiteral("insert into compte values (?, 'Compte', 1)"), {QString::fromLatin1(number)});
    Table comptes;
    comptes.setDatabaseName(QStringLiteral("maBase"));
    comptes.setTableName(QStringLiteral("COMPTE"));
    {
        data::Transaction transaction(books);
        // Opened within the transaction on purpose: the rows are first needed while it is running
        // and must stay usable once it has ended.
        comptes.open();
        books.execute(QStringLiteral("update compte set intitulecpte = 'Banque' where numcpte = '512'"));
        transaction.commit();
    }
    // Walks the table after the commit. All six accounts must come out, whether or not they had
    // been fetched before the transaction ended.
    QStringList seen;
    for (comptes.first(); !comptes.eof(); comptes.next())
        seen << comptes.fieldByName(QStringLiteral("numCpte")).asString();
    EXPECT_EQ(seen, QStringList({"101", "401", "411", "512", "606", "707"}));
    EXPECT_EQ(rowsOf(reader, QStringLiteral("select intitulecpte from compte where numcpte = '512'")),
              QStringList({"Banque"}));

    // Edits made after the commit are written in transactions of their own.
    goToAccount(comptes, QStringLiteral("707"));
    comptes.edit();
    comptes.fieldByName(QStringLiteral("intituleCpte")).setText(QStringLiteral("Ventes"));
    comptes.post();
    EXPECT_EQ(rowsOf(reader, QStringLiteral("select intitulecpte from compte where numcpte = '707'")),
              QStringList({"Ventes"}));
}

TEST_F(ServerModeTest, AnEntryTheOtherDeskChangedOrDeletedMeanwhileIsNeitherWrittenOverNorDeleted)
{
    // Two actions, posting an edit and deleting, meet two changes by the other desk, an update and
    // a delete. The last column is what the entry must look like afterwards: always the other
    // desk's work, with an empty text for no row.
    const struct {
        const char* what;
        const char* otherDesk;
        bool removeIt;  // else edit and post it
        const char* after;
    } cases[] = {
        {"edit after a change", "update ecriture set libelleecr = 'Vente comptant' where numecr = 1", false, "1|Vente comptant"},
        {"delete after a change", "update ecriture set libelleecr = 'Vente comptant' where numecr = 1", true, "1|Vente comptant"},
        {"edit after a delete", "delete from ecriture where numecr = 1", false, ""},
        {"delete after a delete", "delete from ecriture where numecr = 1", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left, so entry 1 can be inserted again with its first
        // label.
        books.execute(QStringLiteral("delete from ecriture"));
        books.execute(QStringLiteral("insert into ecriture values (1, '2024-01-10', 'Vente')"));
        Table ecritures;
        ecritures.setDatabaseName(QStringLiteral("maBase"));
        ecritures.setTableName(QStringLiteral("ECRITURE"));
        // The table reads the entry before the other desk changes it, so it holds the old label
        // "Vente" when it tries to write.
        ecritures.open();
        // Done outside any explicit transaction and so committed at once: the failure below comes
        // from the changed row, not from a lock.
        reader.execute(QString::fromLatin1(c.otherDesk));

        QString error;
        try {
            if (c.removeIt) {
                ecritures.remove();
            } else {
                ecritures.edit();
                ecritures.fieldByName(QStringLiteral("LIBELLEECR")).setText(QStringLiteral("Vente à crédit"));
                ecritures.post();
            }
        } catch (const data::Error& e) {
            error = e.message();
        }
        // All four cases give the same message; a deleted entry is not told apart from a changed
        // one.
        EXPECT_EQ(error, data::msg::recordChangedElsewhere);
        // The comparison must be made with an empty list when the row is gone: a list holding one
        // empty string would not be equal to it.
        EXPECT_EQ(rowsOf(reader, QStringLiteral("select numecr, libelleecr from ecriture")),
                  *c.after ? QStringList{QString::fromUtf8(c.after)} : QStringList());
        if (!c.removeIt) {
            // The user's text stays in edit after the refusal, to be copied or cancelled.
            EXPECT_EQ(ecritures.state(), data::Dataset::State::Edit);
        }
    }
}

TEST_F(ServerModeTest, AliasFileLeadsToTheServerWithItsCredentials)
{
    const QTemporaryDir home;
    EnvironmentGuard env;
    // Set before the alias is written, since the settings file is placed according to these
    // variables.
    env.set("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")));
    env.set("XDG_DATA_HOME", home.filePath(QStringLiteral("data")));
    // Both variables would take precedence over the alias file, so they are removed to make sure
    // the file's credentials are the ones used.
    env.unset("ISC_USER");
    env.unset("ISC_PASSWORD");
    // Built by hand as host/port:path, the way a user may type it, and not taken from the server
    // object.
    const QString url = QStringLiteral("127.0.0.1/%1:%2").arg(server.port()).arg(path);
    AliasSettings::write(QStringLiteral("IBCompta"), {url, server.user(), server.password()});

    Connection viaAlias;
    viaAlias.setAliasName(QStringLiteral("IBCompta"));
    // The table in the round trip finds its connection by this name; the alias only says where the
    // database is.
    viaAlias.setDatabaseName(QStringLiteral("parAlias"));
    viaAlias.open();
    chartOfAccountsRoundTrip(QStringLiteral("parAlias"), reader);
}

TEST_F(ServerModeTest, CredentialsFromTheEnvironmentWinOverTheAliasFile)
{
    const QTemporaryDir home;
    EnvironmentGuard env;
    env.set("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")));
    // One extra character is enough to make a password that the server is certain to refuse.
    const QString wrong = server.password() + QStringLiteral("x");

    // An absent optional means that the variable is not set at all, which differs from setting it
    // to an empty text.
    struct Case {
        const char* what;
        QString fileUser;
        QString filePassword;
        std::optional<QString> iscUser;
        std::optional<QString> iscPassword;
        bool opens;
    };
    // User and password are replaced separately: in the second case the file gives the user and
    // the environment the password. The environment wins even when it is wrong, so a good file
    // does not rescue the last two cases.
    const Case cases[] = {
        {"all from the file", server.user(), server.password(), {}, {}, true},
        {"password only in the environment", server.user(), {}, {}, server.password(), true},
        {"environment corrects a wrong password", server.user(), wrong, {}, server.password(), true},
        {"environment spoils a right password", server.user(), server.password(), {}, wrong, false},
        {"environment names an unknown user", server.user(), server.password(), QStringLiteral("INCONNU"), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnvironmentGuard caseEnv;
        // Both variables are set or removed in each case, so that neither the previous case nor
        // the machine's own environment decides the result.
        c.iscUser ? caseEnv.set("ISC_USER", *c.iscUser) : caseEnv.unset("ISC_USER");
        c.iscPassword ? caseEnv.set("ISC_PASSWORD", *c.iscPassword) : caseEnv.unset("ISC_PASSWORD");
        AliasSettings::write(QStringLiteral("IBCompta"), {server.databaseUrl(path), c.fileUser, c.filePassword});
        Connection viaAlias;
        viaAlias.setAliasName(QStringLiteral("IBCompta"));
        // The outcome is checked on both paths: a login that should have failed is caught after
        // open(), and one that should have worked is caught in the handler, with its message.
        try {
            viaAlias.open();
            EXPECT_TRUE(c.opens);
            EXPECT_EQ(rowsOf(viaAlias, QStringLiteral("select count(*) from compte")), QStringList({"0"}));
        } catch (const data::Error& e) {
            EXPECT_FALSE(c.opens) << e.message().toStdString();
            // An unknown user and a wrong password give the same text, which names the alias and
            // does not say which of the two was wrong.
            EXPECT_EQ(e.message(), data::msg::loginRefused.arg(QStringLiteral("IBCompta")));
        }
    }
}

TEST(WireEncryption, AServerThatRequiresItIsReachedEncryptedAndAnUnencryptedDeskIsRefusedInFrench)
{
    const testsupport::FirebirdServer server(QStringLiteral("Required"));
    const QString url = server.databaseUrl(QDir(server.folder()).filePath(QStringLiteral("compta.fdb")));
    Connection books;
    books.setDatabaseName(QStringLiteral("maBase"));
    // No encryption setting is given, so creating the books already relies on the default agreeing
    // with a server that demands it.
    books.setParams({url, server.user(), server.password()});
    books.create(TestDatabase::sourceText(QStringLiteral("compta/schema.sql")));

    struct Case {
        const char* clientSetting;
        QString error;
    };
    // The empty setting leaves the choice to the default. Only "Disabled" cannot agree with this
    // server, and its message names the database that was asked for.
    const Case cases[] = {
        {"", {}},
        {"Required", {}},
        {"Enabled", {}},
        {"Disabled", data::msg::encryptionMismatch.arg(url)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clientSetting);
        Connection desk;
        desk.setDatabaseName(QStringLiteral("bureau"));
        // The first three members are url, user and password; the encryption setting is added by
        // name and stays unset in the other tests.
        data::Engine::ConnectParams params{url, server.user(), server.password()};
        params.wireCrypt = QString::fromLatin1(c.clientSetting);
        desk.setParams(params);
        QString error;
        try {
            desk.open();
        } catch (const data::Error& e) {
            error = e.message();
        }
        // An empty text means that the desk opened, so this one comparison covers success and
        // refusal.
        EXPECT_EQ(error, c.error);
        // A refused desk has no connection to question. For the others the server itself confirms
        // that the traffic is encrypted, whatever the client asked for.
        if (desk.isOpen()) {
            EXPECT_EQ(rowsOf(desk, QStringLiteral("select rdb$get_context('SYSTEM', 'WIRE_ENCRYPTED') from rdb$database")),
                      QStringList{"TRUE"});
        }
    }
}

// The README's steps for books on a server, followed as a user types them: the database
// made and filled by isql with the credentials in the environment, then the alias.
TEST(BooksOnAServer, MadeByIsqlFromTheScriptsAndReachedThroughTheAlias)
{
    const testsupport::FirebirdServer server(QStringLiteral("Required"));
    const QString url = server.databaseUrl(QDir(server.folder()).filePath(QStringLiteral("compta.fdb")));
    // A copy passed only to the isql processes; this program's own environment does not change, so
    // the alias must later work without it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), server.user());
    environment.insert(QStringLiteral("ISC_PASSWORD"), server.password());
    // Runs isql once and waits for it to end. A missing program gives an empty path, so the
    // process fails to start and the checks report it.
    const auto isql = [&](const QStringList& arguments, const QString& input) {
        QProcess p;
        p.setProcessEnvironment(environment);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStandardPaths::findExecutable(QStringLiteral("isql-fb")), arguments);
        p.write(input.toUtf8());
        // Closing the input tells isql that nothing more will come; otherwise it would wait for
        // further commands until the time limit.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        // Both output channels were merged, so what isql printed appears with the failure.
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    };
    // The database does not exist yet and cannot be named as an argument, so the create statement
    // is sent through standard input.
    isql({QStringLiteral("-q")},
         QStringLiteral("create database '%1' default character set utf8;\n").arg(url));
    // The schema has to run first, since the second script fills its tables. With -bail a script
    // stops at its first error and returns a non-zero code, which the check on the exit code then
    // catches.
    for (const char* script : {"compta/schema.sql", "compta/planComptable.sql"})
        isql({QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-i"),
              QStringLiteral(PROJECT_SOURCE_DIR "/") + QLatin1String(script), url},
             {});

    const QTemporaryDir home;
    EnvironmentGuard env;
    env.set("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")));
    // The credentials were needed by isql only; without them here, the desk can log in only with
    // those from the alias file.
    env.unset("ISC_USER");
    env.unset("ISC_PASSWORD");
    AliasSettings::Entry entry{url, server.user(), server.password()};
    // Stored in the alias, so the setting reaches the connection without any call on the desk
    // itself.
    entry.wireCrypt = QStringLiteral("Required");
    AliasSettings::write(QStringLiteral("IBCompta"), entry);
    // Mode 0600: the password is for its owner only.
    EXPECT_EQ(QFileInfo(AliasSettings::filePath()).permissions()
                  & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                     | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());

    Connection desk;
    desk.setAliasName(QStringLiteral("IBCompta"));
    desk.setDatabaseName(QStringLiteral("bureau"));
    desk.open();
    // One row answers two questions: that the connection made through the alias is encrypted, and
    // that the second script was loaded, since the schema alone leaves compte without accounts.
    EXPECT_EQ(rowsOf(desk, QStringLiteral("select rdb$get_context('SYSTEM', 'WIRE_ENCRYPTED'), "
                                          "(select intitulecpte from compte where numcpte = '512') from rdb$database")),
              QStringList{"TRUE|Banque"});
}
