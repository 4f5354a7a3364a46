/*
 * Checks the private server from outside, with the isql client connecting over loopback as a
 * separate process. One test follows a database from creation through reading and a refused login
 * to the closing of the port; the other shows that two servers alive together do not accept each
 * other's password.
 */
#include "support/FirebirdServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An exit code of -1 marks a run that crashed or did not finish in time.
struct IsqlRun {
    int exitCode = -1;
    QString output;
};

// A client isql on the wire: credentials through its environment, the
// statements on stdin.
IsqlRun isql(const QStringList& arguments, const QString& password, const QString& statements)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The client should not take its root folder from a variable set around the tests.
    environment.remove(QStringLiteral("FIREBIRD"));
    environment.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    environment.insert(QStringLiteral("ISC_PASSWORD"), password);

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStandardPaths::findExecutable(QStringLiteral("isql-fb")),
                  QStringList{QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"),
                              QStringLiteral("UTF8")}
                      + arguments);
    process.write(statements.toUtf8());
    // isql ends when its input does.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

TEST(FirebirdServer, servesADatabaseOverLoopbackThenClosesItsPort)
{
    auto server = std::make_unique<testsupport::FirebirdServer>();
    const int port = server->port();
    EXPECT_EQ(server->user(), QStringLiteral("SYSDBA"));
    EXPECT_GE(server->password().size(), 16);
    const QString path = QDir(server->folder()).filePath(QStringLiteral("essai.fdb"));
    EXPECT_EQ(server->databaseUrl(path), QStringLiteral("127.0.0.1/%1:%2").arg(port).arg(path));

    const IsqlRun created = isql({}, server->password(),
        QStringLiteral("create database '%1' default character set utf8;\n"
                       "create table employe (matricule varchar(3), nom varchar(30));\n"
                       "commit;\n"
                       "insert into employe values ('E1', 'Zoé');\n"
                       "commit;\n")
            .arg(server->databaseUrl(path)));
    ASSERT_EQ(created.exitCode, 0) << created.output.toStdString();
    // The server runs on this machine, so the path inside the URL can be looked up directly.
    EXPECT_TRUE(QFile::exists(path));

    // The bar marks where each value ends, whatever padding isql adds. An attachment without a
    // network protocol has a null there, and null joined to the bar stays null, so TCPv4| appears
    // only for a connection over TCP.
    const IsqlRun read = isql({server->databaseUrl(path)}, server->password(),
        QStringLiteral("select nom || '|' from employe where matricule = 'E1';\n"
                       "select mon$remote_protocol || '|' from mon$attachments"
                       " where mon$attachment_id = current_connection;\n"));
    ASSERT_EQ(read.exitCode, 0) << read.output.toStdString();
    EXPECT_TRUE(read.output.contains(QStringLiteral("Zoé|"))) << read.output.toStdString();
    EXPECT_TRUE(read.output.contains(QStringLiteral("TCPv4|"))) << read.output.toStdString();

    const IsqlRun refused = isql({server->databaseUrl(path)}, server->password() + QLatin1Char('x'),
                                 QStringLiteral("select 1 from rdb$database;\n"));
    EXPECT_NE(refused.exitCode, 0);
    // The message is checked too, to tell a refused password from some other failure.
    EXPECT_TRUE(refused.output.contains(QStringLiteral("password"))) << refused.output.toStdString();

    // Destroying the server stops it, which is why port was copied beforehand.
    server.reset();
    EXPECT_FALSE(testsupport::loopbackPortOpen(port));
}

TEST(FirebirdServer, twoServersRunSideBySideWithTheirOwnUsers)
{
    const testsupport::FirebirdServer first;
    const testsupport::FirebirdServer second;
    EXPECT_NE(first.port(), second.port());
    EXPECT_NE(first.password(), second.password());
    EXPECT_NE(first.folder(), second.folder());

    const QString path = QDir(second.folder()).filePath(QStringLiteral("b.fdb"));
    const QString create =
        QStringLiteral("create database '%1';\ncommit;\n").arg(second.databaseUrl(path));
    // Both servers name their user SYSDBA, so only the password differs. The refused attempt comes
    // first: the same statement then succeeds, which shows that it left no database behind.
    const IsqlRun wrongServer = isql({}, first.password(), create);
    EXPECT_NE(wrongServer.exitCode, 0) << wrongServer.output.toStdString();
    const IsqlRun rightServer = isql({}, second.password(), create);
    EXPECT_EQ(rightServer.exitCode, 0) << rightServer.output.toStdString();
}

} // namespace
