// A new program made from the template by scripts/new-program, built apart from the tree
// against the platform this build made (so that only the new program compiles), installed,
// and started on its books.
#include "data/AliasSettings.h"
#include "support/EnvironmentGuard.h"
#include "support/HeldFile.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using testsupport::TestDatabase;
using testsupport::UserHome;

namespace {

// Runs a program to its end and returns its standard and error output together. exitCode is -1
// when it could not start, ran out of time or crashed, which keeps those cases apart from a code
// the program chose, such as the 2 expected below.
QString run(const QString& program, const QStringList& arguments, int& exitCode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Starting gets 60 seconds and finishing 280, since a build goes through here too. Finishing
    // is waited for only if the start succeeded.
    if (!process.waitForStarted(60000) || !process.waitForFinished(280000)) {
        exitCode = -1;
        return process.errorString() + QString::fromLocal8Bit(process.readAll());
    }
    // Qt gives a meaningful exit code only after a normal exit, so a crash is mapped to -1.
    exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAll());
}

// A macro and not a function, so that a failed ASSERT_EQ leaves the test itself and the later
// stages do not run on a half-made result. The do/while makes it a single statement and keeps its
// two variables local.
#define EXPECT_RUNS(program, ...)                                              \
    do {                                                                       \
        int exitCode = 0;                                                      \
        const QString output = run(program, QStringList{__VA_ARGS__}, exitCode); \
        ASSERT_EQ(exitCode, 0) << output.toStdString();                        \
    } while (false)

QString read(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty string, so a check with contains fails
    // instead of needing its own error path.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool copy(const QString& from, const QString& to)
{
    // QFile::copy neither creates folders nor replaces an existing file, so the folder is made
    // first and a second copy to the same place gives false.
    return QDir().mkpath(QFileInfo(to).path()) && QFile::copy(from, to);
}

} // namespace

TEST(NewProgram, IsMadeFromTheTemplateBuiltInstalledAndStartsOnItsBooks)
{
    // The tree as the script sees it: the template, the build's list of programs, the script.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // The script changes the tree it runs in, so it gets a copy and the real sources stay as they
    // are.
    const QString source = QStringLiteral(PROJECT_SOURCE_DIR);
    const QString tree = work.filePath(QStringLiteral("tree"));
    QStringList files{QStringLiteral("CMakeLists.txt"), QStringLiteral("scripts/new-program")};
    // Takes the files directly in brisel; subfolders are not listed.
    for (const QString& f : QDir(source + QStringLiteral("/brisel")).entryList(QDir::Files))
        files << QStringLiteral("brisel/") + f;
    for (const QString& f : files)
        ASSERT_TRUE(copy(source + u'/' + f, tree + u'/' + f)) << f.toStdString();

    EXPECT_RUNS(QStringLiteral("bash"), tree + QStringLiteral("/scripts/new-program"), QStringLiteral("stock"));
    EXPECT_TRUE(read(tree + QStringLiteral("/CMakeLists.txt")).contains(QStringLiteral("set(GESTION_PROGRAMS compta morvic brisel stock)")));
    EXPECT_TRUE(read(tree + QStringLiteral("/stock/Fu.cpp")).contains(QStringLiteral("setWindowTitle(QStringLiteral(\"Stock\"))")));
    int refused = 0;
    // Calls run and not EXPECT_RUNS, because here a refusal is the right result.
    run(QStringLiteral("bash"), {tree + QStringLiteral("/scripts/new-program"), QStringLiteral("stock")}, refused);
    EXPECT_EQ(refused, 2) << "a program made twice";

    // Built apart, against the libraries of this build.
    QFile project(work.filePath(QStringLiteral("CMakeLists.txt")));
    ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    project.write("cmake_minimum_required(VERSION 3.25)\n"
                  "project(nouveau LANGUAGES CXX)\n"
                  "set(CMAKE_CXX_STANDARD 20)\n"
                  "set(CMAKE_AUTOMOC ON)\n"
                  "include(GNUInstallDirs)\n"
                  "find_package(Qt6 REQUIRED COMPONENTS Core Widgets PrintSupport)\n"
                  "include(\"" GESTION_BUILD_DIR "/GestionTargets.cmake\")\n"
                  "add_subdirectory(tree/stock)\n");
    // Closing writes out the buffered text, which must be on disk before cmake reads it.
    project.close();
    const QString build = work.filePath(QStringLiteral("build"));
    const QString prefix = work.filePath(QStringLiteral("prefix"));
    EXPECT_RUNS(QStringLiteral("cmake"), QStringLiteral("-S"), work.path(), QStringLiteral("-B"), build,
                QStringLiteral("-DCMAKE_BUILD_TYPE=" GESTION_BUILD_TYPE));
    EXPECT_RUNS(QStringLiteral("cmake"), QStringLiteral("--build"), build, QStringLiteral("-j2"));
    EXPECT_RUNS(QStringLiteral("cmake"), QStringLiteral("--install"), build, QStringLiteral("--prefix"), prefix);
    // The line breaks on both sides make this match the whole line, so "Exec=stock" followed by
    // anything else would not pass.
    EXPECT_TRUE(read(prefix + QStringLiteral("/share/applications/stock.desktop")).contains(QStringLiteral("\nExec=stock\n")));

    // Started on the books of its alias IBstock, it holds them until the session ends it.
    UserHome user;
    TestDatabase books{QStringLiteral("compta/schema.sql"), QStringLiteral("stock")};
    // The test's own connection is closed before the program starts, so the hold waited for below
    // can only be the program's.
    books.connection().close();
    // Written before the start, since the new program finds its books through this alias.
    data::AliasSettings::write(QStringLiteral("IBstock"), {books.path(), QStringLiteral("SYSDBA"), QString()});
    QProcess stock;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    stock.setProcessEnvironment(environment);
    stock.setProcessChannelMode(QProcess::MergedChannels);
    stock.start(prefix + QStringLiteral("/bin/stock"), {});
    ASSERT_TRUE(stock.waitForStarted(60000)) << stock.errorString().toStdString();
    ASSERT_TRUE(testsupport::waitUntilHolding(stock, books.path())) << stock.readAll().toStdString();
    ::kill(static_cast<pid_t>(stock.processId()), SIGTERM);
    ASSERT_TRUE(stock.waitForFinished(60000)) << "the new program did not end after SIGTERM";
    // As SIGTERM would otherwise end the process as a crash, a normal exit shows that the
    // generated program handles it.
    EXPECT_EQ(stock.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(stock.exitCode(), 0) << stock.readAll().toStdString();
}
