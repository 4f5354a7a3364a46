/*
 * Measures how posting slows down when several processes write to the same books. Desks::measure
 * starts a private server and, for 1, 2 and 4 desks, creates new books and launches this program
 * again once per desk; Desks::child is what each of those processes runs. The two sides meet
 * through files: a desk creates its ready file, waits for the shared go file, posts its entries,
 * then writes its times for the parent to read after it exits. The parent derives the throughput
 * and the percentiles from them.
 */
#include "Desks.h"

#include "Cache.h"
#include "Measure.h"

#include "Au_compta.h"
#include "Cu_ecriture.h"
#include "Cu_mouvement.h"
#include "Fu_ecriture.h"

#include "data/AliasSettings.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Field.h"
#include "support/FirebirdServer.h"
#include "ui/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Odd entries have two movements and even ones three, so a desk makes 2500 timed posts.
constexpr int entriesPerDesk = 1000;

// Looks every 2 ms for the file to exist; its content does not matter.
void waitFor(const QString& file)
{
    while (!QFileInfo::exists(file))
        QThread::msleep(2);
}

// Creates an empty file, which is all that waitFor needs.
void touch(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + file.toStdString());
}

// Takes the list by value because it sorts it. The result is a value of the list, without
// interpolation: p50 of four values is index 2, the third smallest. The min keeps p = 100 on the
// last value.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        throw std::invalid_argument("no value");
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p / 100 * double(values.size())))];
}

} // namespace

// Arguments go by position, in the order in which measure passes them after "desk".
int Desks::child(const QStringList& arguments)
{
    const QString ready = arguments.value(0);
    const QString go = arguments.value(1);
    const QString timesFile = arguments.value(2);
    const int entries = arguments.value(3).toInt();
    const qint64 desk = QCoreApplication::applicationPid();
    // Collects the messages of dialogs in shown; it is read after the data module is created and
    // again once all is freed, so that a message becomes a failure of the desk.
    ui::ScriptedDialogs dialogs;
    A_compta = ui::DataModule::create<TA_compta>(nullptr);
    if (A_compta->creationFailed())
        throw std::runtime_error(dialogs.shown.join(QLatin1Char('\n')).toStdString());
    F_ecriture = ui::Form::create<TF_ecriture>(nullptr);
    A_compta->ecritures();
    // Both references lead into the form's objects and are used only until F_ecriture is freed.
    data::Dataset& ecritures = *F_ecriture->ecriture->ensembleCourant();
    data::Dataset& mouvements = *F_ecriture->mouvement->ensembleCourant();
    std::vector<double> times;
    // Times one movement from append to post. The posting of the entry itself is outside these
    // times, though it counts in the entries per second.
    const auto post = [&](const char* account, double debit, double credit) {
        const auto start = Clock::now();
        mouvements.append();
        mouvements.fieldByName(QStringLiteral("NUMCPTE")).setText(QString::fromLatin1(account));
        mouvements.fieldByName(QStringLiteral("DEBIT")).setValue(debit);
        mouvements.fieldByName(QStringLiteral("CREDIT")).setValue(credit);
        mouvements.post();
        times.push_back(Measure::msSince(start));
    };
    // Signalled only once the window is open, so that starting up is not measured.
    touch(ready);
    waitFor(go);
    for (int i = 0; i < entries; ++i) {
        // The entry is posted before its movements. These set no entry number here: the link is
        // left to the window's datasets.
        ecritures.append();
        ecritures.fieldByName(QStringLiteral("DATEECR")).setValue(QDate(2024, 1, 1).addDays(i % 365));
        ecritures.fieldByName(QStringLiteral("LIBELLEECR")).setText(QStringLiteral("Bureau %1, pièce %2").arg(desk).arg(i));
        ecritures.post();
        // Every desk posts to the same accounts: the bank and the sales most of all.
        const double amount = (i % 97 + 1) * 1.25;
        // Both branches balance. For i = 4 the amount is 5 * 1.25 = 6.25: 6.35 debited to 411
        // against 6.25 to 706 and 0.10 to 445.
        if (i % 2) {
            post("606", amount, 0);
            post("512", 0, amount);
        } else {
            post("411", amount + 0.1, 0);
            post("706", 0, amount);
            post("445", 0, 0.1);
        }
    }
    // Freed in the reverse order of creation; the dialogs are checked afterwards, so those shown
    // while closing count too.
    F_ecriture->free();
    A_compta->free();
    if (!dialogs.shown.isEmpty())
        throw std::runtime_error(dialogs.shown.join(QStringLiteral(" / ")).toStdString());
    QFile out(timesFile);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + timesFile.toStdString());
    // Declared after out, so it is destroyed first and flushes its text while the file is still
    // open.
    QTextStream stream(&out);
    for (double t : times)
        stream << t << '\n';
    std::printf("%d\n", int(times.size()));
    return 0;
}

void Desks::measure(const std::function<void(const QString& goal, bool met)>& verdict)
{
    std::printf("\n9. Desks posting at once on a private server on loopback, %d entries each\n", entriesPerDesk);
    const testsupport::FirebirdServer server;
    QTemporaryDir home;
    // These variables are set before the alias is written and the desks are started: the desks
    // inherit them and so find the same settings folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    // The password reaches the desks through their environment, never their command line.
    qputenv("ISC_USER", server.user().toUtf8());
    qputenv("ISC_PASSWORD", server.password().toUtf8());
    struct Result {
        double entriesPerSecond;
        double p50;
        double p99;
    };
    std::vector<Result> results;
    for (int count : {1, 2, 4}) {
        // Fresh books for each count, with the accounts the desks post to.
        const QString url = server.databaseUrl(QDir(server.folder()).filePath(QStringLiteral("bureaux-%1.fdb").arg(count)));
        {
            // The block ends the parent's own connection before any desk starts.
            data::Connection books;
            books.setParams({url, server.user(), server.password()});
            books.create(projectFile(QStringLiteral("compta/schema.sql")));
            // These must cover the accounts that child posts to.
            for (const char* account : {"('411', 'Clients', 1)", "('445', 'TVA', 2)", "('512', 'Banque', 1)",
                                        "('606', 'Achats', 3)", "('706', 'Prestations', 4)"})
                books.execute(QStringLiteral("insert into compte values %1").arg(QLatin1String(account)));
            books.close();
        }
        // Rewritten for each count, since the desks find the books by this alias. User and
        // password are left empty here: the Firebird client takes them from ISC_USER and
        // ISC_PASSWORD.
        data::AliasSettings::write(QStringLiteral("IBCompta"), {url, QString(), QString()});
        // Named after the count, so that the go file of one round does not release the desks of
        // the next.
        const QString go = home.filePath(QStringLiteral("go-%1").arg(count));
        std::vector<std::unique_ptr<QProcess>> desks;
        std::vector<QString> timesFiles;
        for (int d = 0; d < count; ++d) {
            const QString ready = home.filePath(QStringLiteral("ready-%1-%2").arg(count).arg(d));
            timesFiles.push_back(home.filePath(QStringLiteral("times-%1-%2").arg(count).arg(d)));
            auto& p = *desks.emplace_back(std::make_unique<QProcess>());
            // A desk's errors go straight to the parent's error output, while its standard output
            // is kept for the failure message below.
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--measure"), QStringLiteral("desk"), ready, go, timesFiles.back(),
                     QString::number(entriesPerDesk)});
        }
        // Every desk must be ready before the clock starts, or the slowest start-up would count as
        // posting.
        for (int d = 0; d < count; ++d)
            waitFor(home.filePath(QStringLiteral("ready-%1-%2").arg(count).arg(d)));
        const auto start = Clock::now();
        touch(go);
        // The -1 waits without a time limit. The clock stops when the last desk has exited, so
        // closing the windows and writing the times are included.
        for (auto& p : desks)
            if (!p->waitForFinished(-1) || p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0)
                throw std::runtime_error("a desk failed: " + p->readAllStandardOutput().toStdString());
        const double seconds = Measure::msSince(start) / 1000;
        std::vector<double> times;
        for (const QString& file : timesFiles) {
            QFile in(file);
            if (!in.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read " + file.toStdString());
            // The text ends with a newline, so split gives a last empty piece, which would
            // otherwise be read as a time of 0.
            for (const QByteArray& line : in.readAll().split('\n'))
                if (!line.isEmpty())
                    times.push_back(line.toDouble());
        }
        // The times of all desks are pooled before the percentiles are taken. Four desks taking 8
        // s give 4 * 1000 / 8 = 500 entries a second.
        results.push_back({count * entriesPerDesk / seconds, percentile(times, 50), percentile(times, 99)});
        std::printf("   %d desk(s): %.0f entries/s; one movement's post p50 %.2f ms, p99 %.2f ms (%zu posts)\n", count,
                    results.back().entriesPerSecond, results.back().p50, results.back().p99, times.size());
    }
    // Indexes 0 and 2 stand for 1 and 4 desks, by the order of the counts in the loop above.
    std::printf("   4 desks against 1: p99 ratio %.2f, entries/s ratio %.2f\n", results[2].p99 / results[0].p99,
                results[2].entriesPerSecond / results[0].entriesPerSecond);
    verdict(QStringLiteral("4 desks: p99 of a post under 4 x one desk's"), results[2].p99 < 4 * results[0].p99);
}

} // namespace bench
