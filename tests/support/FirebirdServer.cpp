/*
 * Runs a throwaway Firebird server out of a temporary root folder. The constructor builds the
 * folder, links the installed package's files into it, picks a port and a password, writes the
 * configuration, creates the security database with isql and only then starts the server. Port,
 * password and folder are kept for the object's life, so the server can be killed and started
 * again over the same databases. Start-up failures after launch go through fail(), which stops the
 * process and gathers its output and the new log lines into the exception.
 */
#include "support/FirebirdServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testsupport {

namespace {

// Bounds three waits separately: the isql run that creates the security database, the launch of
// the server process, and the wait for it to listen.
constexpr int startTimeoutMs = 30000;
constexpr int stopGraceMs = 3000;
constexpr int killTimeoutMs = 10000;

// The engine writes its log in the package's own folder whatever its root
// says; what lands there while a server starts explains why it failed.
const QString systemLogDir = QStringLiteral("/var/log/firebird");

[[noreturn]] void raise(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// The package's root: /usr/lib/<multiarch>/firebird/3.0 on Debian.
QString installedRoot()
{
    const QDir lib(QStringLiteral("/usr/lib"));
    QStringList candidates{lib.filePath(QStringLiteral("firebird/3.0"))};
    for (const QString& entry : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        candidates << lib.filePath(entry + QStringLiteral("/firebird/3.0"));
    // The test is for a file inside the folder, so an empty or partial firebird/3.0 is passed over
    // and the next candidate tried.
    for (const QString& candidate : candidates) {
        if (QFileInfo::exists(candidate + QStringLiteral("/intl/fbintl.conf")))
            return candidate;
    }
    raise(QStringLiteral("Firebird 3 is not installed: no firebird/3.0/intl under /usr/lib"));
}

QString executable(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty()) {
        // sbin is not on an ordinary user's PATH.
        path = QStandardPaths::findExecutable(
            name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
    }
    if (path.isEmpty())
        raise(QStringLiteral("%1 not found: is Firebird 3 installed?").arg(name));
    return path;
}

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        raise(QStringLiteral("cannot open a socket"));
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    // Binding to port 0 makes the kernel choose a free one, and getsockname writes it into address
    // in network byte order. It has to be read before the socket is closed.
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    if (!ok)
        raise(QStringLiteral("cannot find a free port on 127.0.0.1"));
    return ntohs(address.sin_port);
}

QString randomPassword()
{
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString password;
    // Letters and digits only, drawn from the system's random source.
    for (int i = 0; i < 24; ++i)
        password += alphabet.at(QRandomGenerator::system()->bounded(alphabet.size()));
    return password;
}

// Quotes inside are doubled, as SQL asks: O'B becomes 'O''B'.
QString sqlLiteral(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''"))
        + QLatin1Char('\'');
}

void writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(text.toUtf8()) < 0)
        raise(QStringLiteral("cannot write %1").arg(path));
}

// A file that cannot be opened gives an empty text instead of an exception, so fail() can still
// report the rest.
QString readFile(const QString& path, qint64 from = 0)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Keyed by absolute path. A missing or unreadable folder gives an empty table, which fail()
// handles as no log to quote.
QHash<QString, qint64> systemLogSizes()
{
    QHash<QString, qint64> sizes;
    const QDir dir(systemLogDir);
    for (const QFileInfo& log : dir.entryInfoList({QStringLiteral("*.log")}, QDir::Files))
        sizes.insert(log.absoluteFilePath(), log.size());
    return sizes;
}

// Used for both isql and the server, so that they share one root, lock folder and configuration.
// Credentials set around the tests are dropped; createSecurityDatabase puts back the user name
// alone.
QProcessEnvironment serverEnvironment(const QDir& root)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FIREBIRD"), root.path());
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), root.filePath(QStringLiteral("lock")));
    environment.insert(QStringLiteral("FIREBIRD_TMP"), root.filePath(QStringLiteral("tmp")));
    environment.remove(QStringLiteral("ISC_USER"));
    environment.remove(QStringLiteral("ISC_PASSWORD"));
    return environment;
}

// Whether process pid listens on 127.0.0.1:port. Read from /proc rather than
// found by connecting, which could not tell this server from another program
// that took the port in the meantime.
bool listensOn(qint64 pid, int port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local = QByteArray::number(htonl(INADDR_LOOPBACK), 16).rightJustified(8, '0')
                                 .toUpper()
        + ':' + QByteArray::number(port, 16).rightJustified(4, '0').toUpper();
    QSet<QByteArray> sockets;
    // The first line holds the column titles.
    table.readLine();
    for (QByteArray line = table.readLine(); !line.isEmpty(); line = table.readLine()) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        constexpr qsizetype stateField = 3, inodeField = 9;
        // The size check guards both indexes, as inodeField is the higher one. The key is built in
        // the form that a descriptor's link in /proc takes, such as socket:[12345].
        if (fields.size() > inodeField && fields[1] == local && fields[stateField] == "0A")
            sockets.insert("socket:[" + fields[inodeField] + ']');
    }
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    // These links point to no real path, and QDir lists such broken links only with the System
    // filter.
    for (const QString& fd : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[64];
        const ssize_t size = ::readlink(descriptors.filePath(fd).toLocal8Bit().constData(), target,
                                        sizeof target);
        // readlink writes no terminating zero, so the length it returned has to bound the text.
        if (size > 0 && sockets.contains(QByteArray(target, static_cast<int>(size))))
            return true;
    }
    return false;
}

} // namespace

// Any listener on the port counts, whichever process owns it.
bool loopbackPortOpen(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const sockaddr_in address = loopback(port);
    const bool open =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return open;
}

// When this constructor throws, the destructor does not run; the members still clean up, root_
// removing its folder. fail() therefore stops the server itself before throwing.
FirebirdServer::FirebirdServer(const QString& wireCrypt)
    : root_(QDir::temp().filePath(QStringLiteral("firebird-test-XXXXXX")))
{
    if (!root_.isValid())
        raise(QStringLiteral("cannot create a temporary folder: %1").arg(root_.errorString()));
    const QDir root(root_.path());
    for (const QString& sub : {QStringLiteral("lock"), QStringLiteral("tmp"), QStringLiteral("db")}) {
        if (!root.mkpath(sub))
            raise(QStringLiteral("cannot create %1").arg(root.filePath(sub)));
    }
    // The engine looks for its character sets and messages under its root,
    // which is this folder (its plugins are where the package put them).
    const QString installed = installedRoot();
    for (const QString& entry :
         {QStringLiteral("intl"), QStringLiteral("firebird.msg")}) {
        if (!QFile::link(installed + QLatin1Char('/') + entry, root.filePath(entry)))
            raise(QStringLiteral("cannot link %1 into %2").arg(entry, root.path()));
    }

    // Drawn once and written into firebird.conf, so a later start() comes back on the same port.
    port_ = freeLoopbackPort();
    password_ = randomPassword();
    // The last call of arg fills %2 to %4 in one pass, so a percent sign in a folder's path is not
    // taken for a place marker.
    writeFile(root.filePath(QStringLiteral("firebird.conf")),
              QStringLiteral("RemoteServicePort = %1\n"
                             "RemoteBindAddress = 127.0.0.1\n"
                             "ServerMode = Super\n"
                             "SecurityDatabase = %2\n"
                             "AuthServer = Srp\n"
                             "UserManager = Srp\n"
                             "WireCrypt = %3\n"
                             "TempDirectories = %4\n")
                  .arg(port_)
                  .arg(root.filePath(QStringLiteral("security3.fdb")), wireCrypt,
                       root.filePath(QStringLiteral("tmp"))));
    // Present but empty: no alias may lead this server to another database.
    writeFile(root.filePath(QStringLiteral("databases.conf")), {});

    // The files above have to exist by now, since isql and the server both read their
    // configuration from this root.
    createSecurityDatabase();
    start();
}

FirebirdServer::~FirebirdServer()
{
    stop();
}

QString FirebirdServer::host() const
{
    return QStringLiteral("127.0.0.1");
}

QString FirebirdServer::databaseUrl(const QString& path) const
{
    return QStringLiteral("%1/%2:%3").arg(host()).arg(port_).arg(path);
}

QString FirebirdServer::user() const
{
    return QStringLiteral("SYSDBA");
}

QString FirebirdServer::folder() const
{
    return QDir(root_.path()).filePath(QStringLiteral("db"));
}

// An embedded connection needs no password, and the user manager of a
// security database is that database itself: a fresh empty file gets its
// SYSDBA this way. The password goes on stdin, never on a command line.
void FirebirdServer::createSecurityDatabase() const
{
    const QDir root(root_.path());
    QProcessEnvironment environment = serverEnvironment(root);
    environment.insert(QStringLiteral("ISC_USER"), user());
    QProcess isql;
    isql.setProcessEnvironment(environment);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    // With -b isql stops at the first failing statement and exits with an error code, which the
    // check below relies on.
    isql.start(executable(QStringLiteral("isql-fb")), {QStringLiteral("-q"), QStringLiteral("-b")});
    isql.write(QStringLiteral("create database %1;\n"
                              "create user %2 password %3 using plugin Srp;\n"
                              "commit;\n")
                   .arg(sqlLiteral(root.filePath(QStringLiteral("security3.fdb"))), user(),
                        sqlLiteral(password_))
                   .toUtf8());
    // The end of input is what makes isql finish; without it the wait below would run to its
    // timeout.
    isql.closeWriteChannel();
    if (!isql.waitForFinished(startTimeoutMs) || isql.exitStatus() != QProcess::NormalExit
        || isql.exitCode() != 0) {
        raise(QStringLiteral("cannot create the security database of the test server:\n%1")
                  .arg(QString::fromUtf8(isql.readAll())));
    }
}

void FirebirdServer::start()
{
    const QDir root(root_.path());
    // Taken before the launch, so that whatever this start adds to the logs lies beyond these
    // sizes.
    logSizesAtStart_ = systemLogSizes();
    process_.setProcessEnvironment(serverEnvironment(root));
    process_.setWorkingDirectory(root.path());
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(root.filePath(QStringLiteral("server.out")));
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.start(executable(QStringLiteral("firebird")), {});
    if (!process_.waitForStarted(startTimeoutMs))
        fail(QStringLiteral("the test server did not start: %1").arg(process_.errorString()));

    const QDeadlineTimer deadline(startTimeoutMs);
    while (!listensOn(process_.processId(), port_)) {
        // Serves as the pause between two looks at /proc and as the check for an early death: it
        // returns true as soon as the process ends, and false after 20 ms if it still runs.
        if (process_.waitForFinished(20))
            fail(QStringLiteral("the test server stopped while starting"));
        if (deadline.hasExpired())
            fail(QStringLiteral("the test server did not listen on port %1 within %2 s")
                     .arg(port_)
                     .arg(startTimeoutMs / 1000));
    }
}

void FirebirdServer::kill()
{
    thaw();
    process_.kill();
    // QProcess refuses to start while its process is running, so the end is awaited here for
    // start() to be callable next.
    process_.waitForFinished(killTimeoutMs);
}

void FirebirdServer::freeze()
{
    // Without a process processId() is 0, and kill with pid 0 would signal the whole process
    // group, the tests included.
    if (process_.state() != QProcess::NotRunning)
        ::kill(pid_t(process_.processId()), SIGSTOP);
}

void FirebirdServer::thaw()
{
    if (process_.state() != QProcess::NotRunning)
        ::kill(pid_t(process_.processId()), SIGCONT);
}

void FirebirdServer::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // A process stopped by SIGSTOP does not act on SIGTERM until it is continued, so a frozen
    // server would use up the grace period.
    thaw();
    // SIGTERM lets the server close its databases cleanly, but now and then
    // its shutdown never ends; a test's databases are thrown away anyway.
    process_.terminate();
    if (!process_.waitForFinished(stopGraceMs)) {
        process_.kill();
        process_.waitForFinished(killTimeoutMs);
    }
}

void FirebirdServer::fail(const QString& what)
{
    // The server is stopped first, so its output is complete when it is read.
    stop();
    QString text = what + QStringLiteral("\n--- server output ---\n")
        + readFile(QDir(root_.path()).filePath(QStringLiteral("server.out")));
    for (const QString& log : systemLogSizes().keys()) {
        // Only what was added since start() is quoted: for a log of 500 bytes then and 620 now,
        // the last 120. A log that did not exist then is read from 0.
        const QString added = readFile(log, logSizesAtStart_.value(log, 0));
        if (!added.trimmed().isEmpty())
            text += QStringLiteral("\n--- %1 ---\n%2").arg(log, added);
    }
    raise(text);
}

} // namespace testsupport
