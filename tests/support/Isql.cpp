/*
 * Runs the Firebird tools isql-fb, gbak and gfix as child processes and gives back what they
 * print, standard output and errors merged. They take their environment from isqlEnvironment(),
 * and a run is waited for at most 60 seconds. gfixSweep() and gfixValidate() share gfix(), which
 * marks a failure in the text itself, so its callers need no separate status.
 */
#include "support/Isql.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace testsupport {

QProcessEnvironment isqlEnvironment(const QString& ownLockFolder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With an empty folder, a FIREBIRD_LOCK inherited from the tests stays in force, and the tool
    // shares their locks.
    if (!ownLockFolder.isEmpty())
        environment.insert(QStringLiteral("FIREBIRD_LOCK"), ownLockFolder);
    environment.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    environment.remove(QStringLiteral("ISC_PASSWORD"));
    return environment;
}

QString isqlAttempt(const QString& database)
{
    // Declared before the process, so it is destroyed after it and the folder outlasts isql.
    const QTemporaryDir lockFolder;
    QProcess isql;
    isql.setProcessEnvironment(isqlEnvironment(lockFolder.path()));
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStandardPaths::findExecutable(QStringLiteral("isql-fb")), {QStringLiteral("-q"), database});
    isql.write("select 'ouverte' from rdb$database;\n");
    // The end of its input makes isql quit; otherwise the wait below would run to its limit.
    isql.closeWriteChannel();
    isql.waitForFinished(60000);
    return QString::fromUtf8(isql.readAll());
}

QString gbakRestore(const QString& backup, const QString& database)
{
    QProcess gbak;
    gbak.setProcessEnvironment(isqlEnvironment(QString()));
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    gbak.start(QStandardPaths::findExecutable(QStringLiteral("gbak")), {QStringLiteral("-c"), backup, database});
    // Also false when gbak could not be started; errorString() then tells why.
    if (!gbak.waitForFinished(60000))
        return QStringLiteral("gbak did not end: ") + gbak.errorString();
    const QString said = QString::fromUtf8(gbak.readAll());
    // The suffix keeps the result from being empty when gbak fails without a word.
    return gbak.exitStatus() == QProcess::NormalExit && gbak.exitCode() == 0 ? QString() : said + QStringLiteral(" (gbak failed)");
}

namespace {

// What gfix says with these arguments, its failure marked.
QString gfix(const QStringList& arguments)
{
    QProcess gfix;
    gfix.setProcessEnvironment(isqlEnvironment(QString()));
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start(QStandardPaths::findExecutable(QStringLiteral("gfix")), arguments);
    if (!gfix.waitForFinished(60000))
        return QStringLiteral("gfix did not end: ") + gfix.errorString();
    const QString said = QString::fromUtf8(gfix.readAll()).trimmed();
    if (gfix.exitStatus() != QProcess::NormalExit || gfix.exitCode() != 0)
        return said + QStringLiteral(" (gfix failed)");
    return said;
}

} // namespace

QString gfixSweep(const QString& database)
{
    return gfix({QStringLiteral("-sweep"), database});
}

QString gfixValidate(const QString& database)
{
    const QString said = gfix({QStringLiteral("-v"), QStringLiteral("-full"), database});
    if (said.endsWith(QLatin1String(" (gfix failed)")))
        return said;
    // Warnings lose nothing: a page left orphan, a pointer page's hint bits behind its data
    // page, as a process stopped in the middle of its work leaves them.
    QStringList lines = said.split(u'\n');
    // "Number of index page warnings : 2" is dropped, while a line counting errors stays.
    lines.removeIf([](const QString& line) { return line.trimmed().startsWith(QLatin1String("Number of")) && line.contains(QLatin1String(" warnings")); });
    // With just the heading left, only warnings were reported. When gfix printed nothing, lines
    // holds one empty string and the join below gives an empty result too.
    if (lines == QStringList{QStringLiteral("Summary of validation errors")})
        return {};
    return lines.join(u'\n');
}

} // namespace testsupport
