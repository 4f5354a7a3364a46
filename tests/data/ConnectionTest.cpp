/*
 * Takes connections through their whole life on real Firebird databases: settings found by alias,
 * books created or refused at opening, the engine's lock folder, then transactions and the
 * datasets used within them. The alias tests start with a UserHome, because the paths they expect
 * lie under it. Results are mostly judged from outside the connection under test: a second
 * connection reads what has been committed, and an isql process shows who holds the file. Embedded
 * books must be closed here before isql can open them, which sets the order of several steps.
 */
#include "data/AliasSettings.h"
#include "data/Connection.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "data/Query.h"
#include "data/Table.h"
#include "data/Transaction.h"
#include "support/FirebirdServer.h"
#include "support/EnvironmentGuard.h"
#include "support/Isql.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

using data::AliasSettings;
using data::Connection;
using data::Error;
using testsupport::EnvironmentGuard;
using testsupport::UserHome;
using testsupport::TestDatabase;
using testsupport::isqlAttempt;
using testsupport::isqlEnvironment;
using testsupport::rowsOf;

namespace {



// Twenty random letters and digits: long enough not to turn up in a message by chance, so a test
// can search an error text for it, and free of characters that an INI file treats specially.
QString randomSecret()
{
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString secret;
    for (int i = 0; i < 20; ++i)
        secret += alphabet.at(QRandomGenerator::global()->bounded(alphabet.size()));
    return secret;
}

// Gives the permission bits without the file type, so a private plain file reads 0600. A path that
// cannot be read gives -1, which equals no expected mode.
int modeOf(const QString& path)
{
    struct stat s {};
    if (::stat(QFile::encodeName(path).constData(), &s) != 0)
        return -1;
    return int(s.st_mode & 07777);
}

// A loopback port nobody listens on: bound by the system, then released.
int silentLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port left at 0 lets the system choose a free one, and getsockname then reads which. A
    // failed socket call stops the chain before bind is given a bad descriptor.
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        throw std::runtime_error("no free loopback port");
    return ntohs(address.sin_port);
}


// The flag leaves out the engine's own tables, and trim drops the blanks that pad names in its
// catalogue.
const QString userTables = QStringLiteral(
    "select trim(rdb$relation_name) from rdb$relations where rdb$system_flag = 0 order by 1");

// An empty database, left closed.
void makeDatabase(const data::Engine::ConnectParams& params)
{
    // An empty text creates books without tables. They are closed at the end because embedded
    // books still open here would be refused to the program started on them next.
    Connection c;
    c.setParams(params);
    c.create(QString());
    c.close();
}

// The environment of isql run as another program on embedded books: SYSDBA needs no
// password there. Without a lock folder of its own, it shares ours.
// Another program holding an embedded database open: isql, with a lock folder of its
// own so that the two engines share nothing but the file, or with ours, as a second
// run of the same program by the same user would.
class OtherProgram {
public:
    // Own gives isql the path of the temporary folder below; Shared gives it an empty path, which
    // leaves it with our locks.
    enum class Locks { Own, Shared };
    OtherProgram(const QString& database, Locks locks)
    {
        process_.setProcessEnvironment(isqlEnvironment(locks == Locks::Own ? lockFolder_.path() : QString()));
        // Errors join the normal output, so a refusal by isql ends up in the exception's text.
        process_.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList arguments{QStringLiteral("-q"), database};
        process_.start(QStandardPaths::findExecutable(QStringLiteral("isql-fb")), arguments);
        process_.write("select 'ouverte' from rdb$database;\n");
        // Its answer shows it is attached: the file is held from then on.
        while (!output_.contains("ouverte") && process_.waitForReadyRead(60000))
            output_ += process_.readAll();
        // Without the word, isql has ended or stayed silent for a minute. A throw here skips the
        // destructor below, but QProcess kills its program when it is itself destroyed.
        if (!output_.contains("ouverte"))
            throw std::runtime_error("isql did not open the database: " + output_.toStdString());
    }
    ~OtherProgram()
    {
        // The end of its input makes isql quit by itself, which releases the database. The wait
        // keeps later steps from meeting a file still held.
        process_.closeWriteChannel();
        process_.waitForFinished(60000);
    }

private:
    // Declared before the process and so destroyed after it: isql never loses its lock folder
    // while it runs.
    QTemporaryDir lockFolder_;
    QProcess process_;
    QByteArray output_;
};

} // namespace

// ---- the alias file ------------------------------------------------------------------

TEST(AliasSettings, EntriesAreFoundWhateverTheirCaseAndTheFileStaysPrivate)
{
    UserHome user;
    EXPECT_EQ(AliasSettings::filePath(), user.path("config/gestion/alias.ini"));
    EXPECT_FALSE(AliasSettings::find(QStringLiteral("IBCompta")));

    const QString secret = randomSecret();
    AliasSettings::write(QStringLiteral("IBCompta"), {QStringLiteral("/srv/compta.fdb"), QStringLiteral("MARIE"), secret});
    EXPECT_EQ(modeOf(AliasSettings::filePath()), 0600);

    // Loosened by hand, the file is private again after the next write.
    QFile::setPermissions(AliasSettings::filePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // This second write adds an alias. It has to bring the mode back to 0600 and also keep
    // IBCompta, which is read back below.
    AliasSettings::write(QStringLiteral("Personnel"), {QStringLiteral("serveur:/srv/personnel.fdb"), QStringLiteral("PAUL"), {}});
    EXPECT_EQ(modeOf(AliasSettings::filePath()), 0600);

    const auto compta = AliasSettings::find(QStringLiteral("ibcompta"));
    ASSERT_TRUE(compta);
    EXPECT_EQ(compta->database, QStringLiteral("/srv/compta.fdb"));
    EXPECT_EQ(compta->user, QStringLiteral("MARIE"));
    EXPECT_EQ(compta->password, secret);
    EXPECT_FALSE(compta->createIfMissing);
    const auto personnel = AliasSettings::find(QStringLiteral("PERSONNEL"));
    ASSERT_TRUE(personnel);
    EXPECT_EQ(personnel->database, QStringLiteral("serveur:/srv/personnel.fdb"));
    EXPECT_EQ(personnel->password, QString());
    EXPECT_FALSE(AliasSettings::find(QStringLiteral("Stock")));
}

TEST(AliasSettings, HandWrittenEntriesDefaultToSysdbaAndKeepTheirTextWhole)
{
    UserHome user;
    QDir().mkpath(user.path("config/gestion"));
    QFile file(AliasSettings::filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // QSettings' own INI reading would split the unquoted password at its commas into a list of
    // three; it must come back as one text. No user is given, hence SYSDBA.
    file.write("[Personnel]\n"
               "database = \"/srv/personnel, 2024.fdb\"\n"
               "password = se,cr,et\n");
    file.close();

    const auto entry = AliasSettings::find(QStringLiteral("Personnel"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->database, QStringLiteral("/srv/personnel, 2024.fdb"));
    EXPECT_EQ(entry->user, QStringLiteral("SYSDBA"));
    EXPECT_EQ(entry->password, QStringLiteral("se,cr,et"));
    EXPECT_FALSE(entry->createIfMissing);
}

TEST(AliasSettings, EnvironmentOverridesTheUserAndPasswordOfTheFile)
{
    UserHome user;
    const QString filePassword = randomSecret();
    const QString environmentPassword = randomSecret();
    AliasSettings::write(QStringLiteral("IBCompta"), {QStringLiteral("/srv/compta.fdb"), QStringLiteral("MARIE"), filePassword});

    struct Case {
        std::optional<QString> iscUser;
        std::optional<QString> iscPassword;
        QString user;
        QString password;
    };
    const Case cases[] = {
        {{}, {}, QStringLiteral("MARIE"), filePassword},
        {QStringLiteral("PAUL"), {}, QStringLiteral("PAUL"), filePassword},
        {{}, environmentPassword, QStringLiteral("MARIE"), environmentPassword},
        {QStringLiteral("PAUL"), environmentPassword, QStringLiteral("PAUL"), environmentPassword},
    };
    for (const Case& c : cases) {
        EnvironmentGuard env;
        // A variable the case leaves empty is unset outright, because whoever runs the tests may
        // have ISC_USER or ISC_PASSWORD in their own environment.
        c.iscUser ? env.set("ISC_USER", *c.iscUser) : env.unset("ISC_USER");
        c.iscPassword ? env.set("ISC_PASSWORD", *c.iscPassword) : env.unset("ISC_PASSWORD");
        const auto entry = AliasSettings::find(QStringLiteral("IBCompta"));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->user, c.user);
        EXPECT_EQ(entry->password, c.password);
        EXPECT_EQ(entry->database, QStringLiteral("/srv/compta.fdb"));
    }
}

// ---- opening books by alias ----------------------------------------------------------

TEST(ConnectionAlias, DefaultBooksAreMadeFromTheSchemaOnFirstOpenAndReopenedAfter)
{
    UserHome user;
    const QString schema = TestDatabase::sourceText(QStringLiteral("compta/schema.sql"));
    const QString books = user.path("data/gestion/ibcompta.fdb");
    // Both connections are set up alike, schema included. The second opening must not run the
    // schema again on existing books: the account inserted in between is still there.
    auto openBooks = [&](Connection& c) {
        c.setAliasName(QStringLiteral("IBCompta"));
        c.setDefaultSchema(schema);
        c.setDatabaseName(QStringLiteral("maBase"));
        c.open();
    };
    {
        Connection first;
        openBooks(first);
        // The first opening also writes the alias entry, with createIfMissing set, unlike the
        // entries that other tests write with only a database, a user and a password.
        const auto entry = AliasSettings::find(QStringLiteral("IBCompta"));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->database, books);
        EXPECT_EQ(entry->user, QStringLiteral("SYSDBA"));
        EXPECT_TRUE(entry->createIfMissing);
        EXPECT_EQ(modeOf(AliasSettings::filePath()), 0600);
        EXPECT_EQ(modeOf(books), 0600);
        EXPECT_EQ(rowsOf(first, userTables), QStringList({"COMPTE", "ECRITURE", "JOURNALMODIF", "MOUVEMENT", "PURGEEXERCICE", "REGROUPEMENT", "TOTALCOMPTE",
                                                 "TOTALPURGE", "VALIDATION", "VALIDATIONLIVRES", "VERSIONLIVRES"}));
        first.execute(QStringLiteral("insert into compte values ('512', 'Banque', 1)"));
    }
    Connection second;
    openBooks(second);
    EXPECT_EQ(rowsOf(second, QStringLiteral("select numcpte, intitulecpte from compte")), QStringList({"512|Banque"}));
    // Read without AliasSettings, the file holds a single group, named after the alias: the
    // database name maBase leaves no entry.
    EXPECT_EQ(QSettings(AliasSettings::filePath(), QSettings::IniFormat).childGroups(), QStringList({"IBCompta"}));
}

TEST(ConnectionAlias, BooksWhoseSchemaFailsAreNotLeftHalfMade)
{
    UserHome user;
    const QString books = user.path("data/gestion/ibcompta.fdb");
    Connection c;
    c.setAliasName(QStringLiteral("IBCompta"));
    // The first statement is valid and the second says "tabel", so the failure comes once a table
    // has been made and there is something to undo.
    c.setDefaultSchema(QStringLiteral("create table compte (numcpte varchar(10));\n"
                                      "create tabel ecriture (numecr integer);\n"));
    EXPECT_THROW(c.open(), Error);
    EXPECT_FALSE(c.isOpen());
    EXPECT_FALSE(QFileInfo::exists(books));

    // The same connection object tries again. With the first file gone, the schema runs from its
    // beginning and yields the eleven tables.
    c.setDefaultSchema(TestDatabase::sourceText(QStringLiteral("compta/schema.sql")));
    c.open();
    EXPECT_EQ(rowsOf(c, userTables), QStringList({"COMPTE", "ECRITURE", "JOURNALMODIF", "MOUVEMENT", "PURGEEXERCICE", "REGROUPEMENT", "TOTALCOMPTE",
                                                 "TOTALPURGE", "VALIDATION", "VALIDATIONLIVRES", "VERSIONLIVRES"}));
}

TEST(ConnectionAlias, OpeningFailuresNameTheAliasInFrenchWithoutThePassword)
{
    UserHome user;
    const QString schema = TestDatabase::sourceText(QStringLiteral("compta/schema.sql"));
    const testsupport::FirebirdServer server;
    const QString onServer = QDir(server.folder()).filePath(QStringLiteral("compta.fdb"));
    makeDatabase({server.databaseUrl(onServer), server.user(), server.password()});
    const QString held = user.path("tenue.fdb");
    makeDatabase({held, QStringLiteral("SYSDBA"), {}});
    // Started only after makeDatabase has closed the file, and holding it until the test ends. The
    // second program differs by sharing our locks, yet both must lead to the same message.
    const OtherProgram otherProgram(held, OtherProgram::Locks::Own);
    const QString heldBySelf = user.path("tenue-ailleurs.fdb");
    makeDatabase({heldBySelf, QStringLiteral("SYSDBA"), {}});
    const OtherProgram secondRun(heldBySelf, OtherProgram::Locks::Shared);
    const QString missing = user.path("absent/compta.fdb");
    const QString missingOnServer = server.databaseUrl(QDir(server.folder()).filePath(QStringLiteral("absente.fdb")));
    const QString silentServer = QStringLiteral("127.0.0.1/%1:/srv/compta.fdb").arg(silentLoopbackPort());
    const QString secret = randomSecret();
    const QString alias = QStringLiteral("IBCompta");
    const AliasSettings::Entry noEntry;

    struct Case {
        const char* what;
        QString openedAlias;             // empty: the entry is given to the connection directly
        AliasSettings::Entry entry;      // written under IBCompta, or another alias when that is not the one
                                         // opened, unless its database is empty
        QString defaultSchema;
        Error::Kind kind;
        QString message;
        // Set when the expected message still has a place for the engine's own words, filled in
        // once the error has been caught.
        bool endsWithEngineText = false;
    };
    // A schema does not make up for a missing file here: the entry exists with createIfMissing
    // off, so the path is reported instead of new empty books being made. Without an alias, the
    // path takes the alias's place in the message.
    const Case cases[] = {
        {"no alias file", QStringLiteral("maBase"), noEntry, {}, Error::Kind::General,
         data::msg::aliasNotConfigured.arg(QStringLiteral("maBase"), AliasSettings::filePath())},
        {"alias missing from the file", QStringLiteral("maBase"), {held, QStringLiteral("SYSDBA"), secret}, {},
         Error::Kind::General, data::msg::aliasNotConfigured.arg(QStringLiteral("maBase"), AliasSettings::filePath())},
        {"file missing", alias, {missing, QStringLiteral("SYSDBA"), secret}, {}, Error::Kind::FileMissing,
         data::msg::databaseFileMissing.arg(alias, missing)},
        {"file missing, though the program has a schema", alias, {missing, QStringLiteral("SYSDBA"), secret}, schema,
         Error::Kind::FileMissing, data::msg::databaseFileMissing.arg(alias, missing)},
        {"file missing, without an alias", {}, {missing, QStringLiteral("SYSDBA"), secret}, {}, Error::Kind::FileMissing,
         data::msg::databaseFileMissing.arg(missing, missing)},
        {"file missing on the server", alias, {missingOnServer, server.user(), server.password()}, {},
         Error::Kind::FileMissing, data::msg::databaseFileMissing.arg(alias, missingOnServer)},
        {"server not answering", alias, {silentServer, QStringLiteral("SYSDBA"), secret}, {}, Error::Kind::Unreachable,
         data::msg::serverUnreachable.arg(alias), true},
        {"wrong password", alias, {server.databaseUrl(onServer), server.user(), secret}, {}, Error::Kind::Login,
         data::msg::loginRefused.arg(alias)},
        {"unknown user", alias, {server.databaseUrl(onServer), QStringLiteral("INCONNU"), server.password()}, {},
         Error::Kind::Login, data::msg::loginRefused.arg(alias)},
        {"file held by another program", alias, {held, QStringLiteral("SYSDBA"), secret}, {}, Error::Kind::InUse,
         data::msg::databaseInUse.arg(alias)},
        {"file held by another run sharing our locks", alias, {heldBySelf, QStringLiteral("SYSDBA"), secret}, {},
         Error::Kind::InUse, data::msg::databaseInUse.arg(alias)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without an alias file; otherwise the entry written for the previous one
        // could answer.
        QFile::remove(AliasSettings::filePath());
        Connection connection;
        if (c.openedAlias.isEmpty()) {
            connection.setParams({c.entry.database, c.entry.user, c.entry.password});
        } else {
            // noEntry has an empty database, so nothing is written and the file stays absent. When
            // maBase is opened with a filled entry, that entry goes under "Autre": the file
            // exists, but without the alias asked for.
            if (!c.entry.database.isEmpty())
                AliasSettings::write(c.openedAlias == alias ? alias : QStringLiteral("Autre"), c.entry);
            connection.setAliasName(c.openedAlias);
        }
        connection.setDefaultSchema(c.defaultSchema);
        try {
            connection.open();
            ADD_FAILURE() << "opened";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.message().toStdString();
            if (c.endsWithEngineText) {
                EXPECT_FALSE(e.engineText().isEmpty());
                EXPECT_EQ(e.message(), c.message.arg(e.engineText()));
            } else {
                EXPECT_EQ(e.message(), c.message);
            }
            // The secret is a wrong password in one case and merely stored in others. The server's
            // real password is looked for too, since two cases connect with it.
            EXPECT_FALSE(e.message().contains(secret));
            EXPECT_FALSE(e.message().contains(server.password()));
        }
        EXPECT_FALSE(connection.isOpen());
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
}

TEST(ConnectionAlias, AnotherProgramCannotOpenBooksThisProgramHolds)
{
    TestDatabase db;
    // TestDatabase keeps its connection open, so isql is refused. Closing that connection, further
    // down, is enough to let it in: the hold ends with the connection, not with the program.
    const QString answer = isqlAttempt(db.path());
    EXPECT_FALSE(answer.contains(QStringLiteral("ouverte")));
    EXPECT_TRUE(answer.contains(QStringLiteral("Database already opened with engine instance"))) << answer.toStdString();

    db.connection().close();
    EXPECT_TRUE(isqlAttempt(db.path()).contains(QStringLiteral("ouverte")));
}

// ---- the engine's lock folder --------------------------------------------------------

TEST(LockFolder, IsAPrivateFolderOfTheUserWhenUnsetAndLeftAloneWhenSet)
{
    const QTemporaryDir home;
    const QString runtime = home.filePath(QStringLiteral("run"));
    const QString cache = home.filePath(QStringLiteral("cache"));
    const QString chosen = home.filePath(QStringLiteral("choisi"));
    // Only the runtime folder is made. The cache and the chosen folder do not exist yet, so
    // finding the first later, and not the second, tells what the connection made.
    QDir().mkpath(runtime);

    struct Case {
        const char* what;
        std::optional<QString> lock;
        std::optional<QString> runtimeDir;
        QString expected;
        bool made;
    };
    // The order counts: the third case finds the folder made in the second, and the fifth the one
    // made in the cache by the fourth, since they stay on disk between turns.
    const Case cases[] = {
        {"set by the user", chosen, runtime, chosen, false},
        {"in the runtime folder", {}, runtime, runtime + QStringLiteral("/gestion-firebird"), true},
        {"again, once made", {}, runtime, runtime + QStringLiteral("/gestion-firebird"), true},
        {"in the cache without a runtime folder", {}, {}, cache + QStringLiteral("/gestion-firebird"), true},
        {"in the cache when the runtime folder is missing", {}, home.filePath(QStringLiteral("absent")),
         cache + QStringLiteral("/gestion-firebird"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserHome user;
        EnvironmentGuard env;
        env.set("XDG_CACHE_HOME", cache);
        c.lock ? env.set("FIREBIRD_LOCK", *c.lock) : env.unset("FIREBIRD_LOCK");
        c.runtimeDir ? env.set("XDG_RUNTIME_DIR", *c.runtimeDir) : env.unset("XDG_RUNTIME_DIR");
        // A folder left by an earlier case is opened to others, mode 0705, so the 0700 found below
        // shows that an existing folder is closed again, not only created private.
        if (QFileInfo::exists(c.expected))
            QFile::setPermissions(c.expected, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadOther | QFileDevice::ExeOther);
        // The folder is settled before the alias is even looked up.
        Connection connection;
        connection.setAliasName(QStringLiteral("IBCompta"));
        EXPECT_THROW(connection.open(), Error);
        // The connection tells the engine its folder through this variable of the process, and
        // keeps the value when the user has set one.
        EXPECT_EQ(qEnvironmentVariable("FIREBIRD_LOCK"), c.expected);
        EXPECT_EQ(QFileInfo::exists(c.expected), c.made);
        if (c.made) {
            EXPECT_EQ(modeOf(c.expected), 0700);
        }
    }
}

// ---- transactions on embedded books --------------------------------------------------

TEST(ScopedTransaction, WorkIsSeenByOthersOnlyOnceCommitted)
{
    TestDatabase db;
    // A second connection on the same file, outside the transaction, so its counts show what has
    // been committed and nothing pending.
    Connection other;
    other.setDatabaseName(QStringLiteral("autre"));
    other.setParams({db.path(), QStringLiteral("SYSDBA"), {}});
    other.open();

    enum class End { Commit, Rollback, Abandon };
    struct Case {
        const char* what;
        End end;
        QString account;
        bool kept;
    };
    const Case cases[] = {
        {"committed", End::Commit, QStringLiteral("512"), true},
        {"rolled back", End::Rollback, QStringLiteral("606"), false},
        {"left without commit", End::Abandon, QStringLiteral("707"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString count = QStringLiteral("select count(*) from compte where numcpte = '%1'").arg(c.account);
        // Held in an optional so that the abandoned case can destroy the transaction with reset()
        // and look at the result within the same turn. After a commit or a rollback the object
        // stays until the turn ends, with nothing left to undo.
        std::optional<data::Transaction> transaction;
        transaction.emplace(db.connection());
        db.connection().execute(QStringLiteral("insert into compte values (?, 'Essai', 1)"), {c.account});
        db.connection().execute(QStringLiteral("update compte set intitulecpte = 'Modifié' where numcpte = ?"), {c.account});
        EXPECT_EQ(db.scalar(count).toInt(), 1);
        EXPECT_EQ(rowsOf(other, count), QStringList({"0"}));
        switch (c.end) {
        case End::Commit: transaction->commit(); break;
        case End::Rollback: transaction->rollback(); break;
        case End::Abandon: transaction.reset(); break;
        }
        EXPECT_EQ(rowsOf(other, count), QStringList({c.kept ? "1" : "0"}));
        EXPECT_EQ(db.scalar(count).toInt(), c.kept ? 1 : 0);
    }
    // Once the transaction is over, each statement is committed on its own again.
    db.exec(QStringLiteral("insert into compte values ('808', 'Seul', 1)"));
    EXPECT_EQ(rowsOf(other, QStringLiteral("select numcpte, intitulecpte from compte order by 1")),
              QStringList({"512|Modifié", "808|Seul"}));
}

TEST(ScopedTransaction, OneAtATimeAndEndingItAgainChangesNothing)
{
    TestDatabase db;
    {
        data::Transaction first(db.connection());
        try {
            // The constructor throws, so the second transaction never exists, and the first
            // carries on: the account inserted next is committed by it.
            data::Transaction second(db.connection());
            ADD_FAILURE() << "a second transaction was opened";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), data::msg::transactionAlreadyOpen);
        }
        db.exec(QStringLiteral("insert into compte values ('512', 'Banque', 1)"));
        first.commit();
        EXPECT_FALSE(first.isActive());
        first.rollback();
        first.commit();

        // A later transaction is not disturbed by the earlier one being ended again or destroyed.
        data::Transaction later(db.connection());
        first.rollback();
        // The first transaction is still in scope while the later one is pending. Its repeated
        // rollback must neither clear the connection's current transaction nor end it.
        EXPECT_EQ(db.connection().scopedTransaction(), &later);
        db.exec(QStringLiteral("insert into compte values ('606', 'Achats', 3)"));
        later.rollback();
    }
    EXPECT_EQ(db.rows(QStringLiteral("select numcpte from compte")), QStringList({"512"}));
}

TEST(ScopedTransaction, RefusedCommitLeavesTheWorkOpenToCorrect)
{
    TestDatabase db;
    db.exec(QStringLiteral("create exception e_cloture 'Clôture refusée : compte 999 présent'"));
    // The trigger fires at commit and refuses as long as account 999 is there, so both inserts
    // below succeed and only the commit fails.
    db.exec(QStringLiteral("create trigger cloture on transaction commit as begin "
                           "if (exists(select 1 from compte where numcpte = '999')) then exception e_cloture; end"));
    Connection other;
    other.setDatabaseName(QStringLiteral("autre"));
    other.setParams({db.path(), QStringLiteral("SYSDBA"), {}});
    other.open();

    data::Transaction transaction(db.connection());
    db.exec(QStringLiteral("insert into compte values ('512', 'Banque', 1)"));
    db.exec(QStringLiteral("insert into compte values ('999', 'Erreur', 1)"));
    try {
        transaction.commit();
        ADD_FAILURE() << "committed";
    } catch (const Error& e) {
        EXPECT_TRUE(e.engineText().contains(QStringLiteral("Clôture refusée : compte 999 présent")))
            << e.engineText().toStdString();
    }
    // After the refusal the transaction is still the connection's current one, with both accounts
    // in it and neither visible elsewhere. Deleting 999 is then enough for the second commit to
    // keep 512.
    EXPECT_TRUE(transaction.isActive());
    EXPECT_EQ(db.connection().scopedTransaction(), &transaction);
    EXPECT_EQ(rowsOf(other, QStringLiteral("select count(*) from compte")), QStringList({"0"}));

    db.exec(QStringLiteral("delete from compte where numcpte = '999'"));
    transaction.commit();
    EXPECT_EQ(db.connection().scopedTransaction(), nullptr);
    EXPECT_EQ(rowsOf(other, QStringLiteral("select numcpte from compte")), QStringList({"512"}));
}

TEST(ScopedTransaction, ClosingTheBooksAbandonsPendingWork)
{
    TestDatabase db;
    // Stays in scope after the books are closed, so it must learn that it is over: isActive()
    // turns false without a commit or rollback being called.
    data::Transaction transaction(db.connection());
    db.exec(QStringLiteral("insert into compte values ('512', 'Banque', 1)"));
    db.connection().close();
    EXPECT_FALSE(db.connection().isOpen());
    EXPECT_FALSE(transaction.isActive());

    db.connection().open();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from compte")).toInt(), 0);
    // Runs on the new attachment without a transaction, so it is committed at once: the other
    // connection sees 606 and no trace of 512.
    db.exec(QStringLiteral("insert into compte values ('606', 'Achats', 3)"));
    Connection other;
    other.setParams({db.path(), QStringLiteral("SYSDBA"), {}});
    other.open();
    EXPECT_EQ(rowsOf(other, QStringLiteral("select numcpte from compte")), QStringList({"606"}));
}

TEST(AliasSettings, AnyValueComesBackAsItWasTyped)
{
    UserHome user;
    // Each value holds something an INI file may take for its own or fail to keep: comment signs,
    // backslashes, outer spaces, quotes, commas, or characters beyond ASCII.
    const QStringList values = {"se;cret", "a\\b\\\\c", "#1;\\n=x", " espacé ", "\"cité\"", "mot de passe, avec virgule",
                                QString::fromUtf8("pâté ☕")};
    for (const QString& password : values) {
        SCOPED_TRACE(password.toStdString());
        AliasSettings::write(QStringLiteral("IBCompta"), {QStringLiteral("/srv/compta;1.fdb"), QStringLiteral("MARIE"), password});
        const auto entry = AliasSettings::find(QStringLiteral("IBCompta"));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->password, password);
        EXPECT_EQ(entry->database, QStringLiteral("/srv/compta;1.fdb"));
        EXPECT_EQ(modeOf(AliasSettings::filePath()), 0600);
    }

    // Typed by hand, with comments and another alias around it.
    QFile file(AliasSettings::filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Nothing is quoted here: the semicolon and the backslash belong to the password, and the
    // blank typed after the z is dropped, which gives x;y\z.
    file.write("; the books of the office\n"
               "[IBmorvic]\n"
               "database=/srv/personnel.fdb\n"
               "password = x;y\\z \n"
               "\n"
               "# the accounts\n"
               "[IBCompta]\n"
               "database=/srv/compta.fdb\n");
    file.close();
    EXPECT_EQ(AliasSettings::find(QStringLiteral("IBmorvic"))->password, QStringLiteral("x;y\\z"));
    // Rewriting one alias must leave the other as it was typed by hand. IBCompta, which had only a
    // database, gains a user and a password.
    AliasSettings::write(QStringLiteral("IBCompta"), {QStringLiteral("/srv/compta.fdb"), QStringLiteral("PAUL"), QStringLiteral("p;w")});
    EXPECT_EQ(AliasSettings::find(QStringLiteral("IBmorvic"))->password, QStringLiteral("x;y\\z"));
    EXPECT_EQ(AliasSettings::find(QStringLiteral("IBCompta"))->password, QStringLiteral("p;w"));
    EXPECT_EQ(AliasSettings::find(QStringLiteral("IBCompta"))->user, QStringLiteral("PAUL"));
    // A value has one line in the file, so a password with a line break is refused rather than
    // stored.
    EXPECT_THROW(AliasSettings::write(QStringLiteral("IBCompta"), {QStringLiteral("/srv/compta.fdb"), {}, QStringLiteral("a\nb")}),
                 data::Error);
}

TEST(ConnectionReopened, DatasetsOpenAgainOnTheNewAttachment)
{
    TestDatabase db;
    db.exec(QStringLiteral("insert into compte values ('512', 'Banque', 1)"));
    data::Table comptes;
    comptes.setDatabaseName(QStringLiteral("maBase"));
    comptes.setTableName(QStringLiteral("COMPTE"));
    comptes.open();
    data::Query soldes;
    soldes.setDatabaseName(QStringLiteral("maBase"));
    soldes.setSql({QStringLiteral("select numcpte from compte")});
    // Prepared on the attachment about to close and opened later without another prepare(), so the
    // query has to renew its statement by itself.
    soldes.prepare();

    db.connection().close();
    // Closing the connection closes the table as well. It has to be opened again, and then counts
    // both accounts, 512 and 606.
    EXPECT_FALSE(comptes.isActive());
    db.connection().open();
    db.exec(QStringLiteral("insert into compte values ('606', 'Achats', 3)"));
    comptes.open();
    EXPECT_EQ(comptes.recordCount(), 2);
    soldes.open();
    EXPECT_EQ(soldes.recordCount(), 2);
}

TEST(ScopedTransaction, DatasetsMayGoWithinItAndRowsItUndoesLeaveTheScreen)
{
    TestDatabase db;
    db.exec(QStringLiteral("insert into compte values ('512', 'Banque', 1)"));
    {
        data::Transaction transaction(db.connection());
        {
            // Destroyed while the transaction is pending: the commit that follows must not depend
            // on a dataset already gone.
            data::Table gone;
            gone.setDatabaseName(QStringLiteral("maBase"));
            gone.setTableName(QStringLiteral("COMPTE"));
            gone.open();
        }
        transaction.commit();
    }

    data::Table comptes;
    comptes.setDatabaseName(QStringLiteral("maBase"));
    comptes.setTableName(QStringLiteral("COMPTE"));
    comptes.setIndexFieldNames(QStringLiteral("numCpte"));
    comptes.open();
    // The rollback comes first: 512 must still be there for the second turn, in which 707 is
    // added, 512 removed and both changes kept.
    for (bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        {
            data::Transaction transaction(db.connection());
            comptes.append();
            comptes.fieldByName(QStringLiteral("NUMCPTE")).setText(commit ? QStringLiteral("707") : QStringLiteral("606"));
            comptes.post();
            // The table is ordered by number, so the first row is 512 and not the account just
            // added.
            comptes.first();
            comptes.remove();
            // Without the commit, the work is undone when the transaction leaves this block,
            // before the rows are read.
            if (commit)
                transaction.commit();
        }
        QStringList shown;
        // The table has stayed open throughout, so its rows must have followed the outcome: after
        // the rollback 606 is gone and 512 is back, without a new open().
        for (comptes.first(); !comptes.eof(); comptes.next())
            shown << comptes.fieldByName(QStringLiteral("NUMCPTE")).asString();
        EXPECT_EQ(shown, db.rows(QStringLiteral("select numcpte from compte order by numcpte")));
        EXPECT_EQ(shown, commit ? QStringList({"707"}) : QStringList({"512"}));
    }
}
