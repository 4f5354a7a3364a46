// The programs' work on large books, measured side by side with the database engine
// run by its own command-line tool (isql-fb), and with the command-line bookkeeping
// tools ledger and hledger reading the same books as a journal. Every figure is a
// median of several runs made in this run, each in a process of its own, and each
// goal is a ratio of two figures of this run, so that the machine's speed cancels out.
//
// Without arguments: makes (or reuses) the books, runs every case and prints the
// tables. "--measure CASE ARGS" is a child's part; "--only GOAL" runs one goal;
// "--large N" measures N movements instead of 1,000,000 (to try a change out).

#include "BooksGenerator.h"
#include "Cache.h"
#include "Desks.h"
#include "LedgerJournal.h"
#include "Measure.h"
#include "StaffGenerator.h"

#include "ArchiveExercice.h"
#include "Au_compta.h"
#include "Compta.h"
#include "Cu_compte.h"
#include "Cu_ecriture.h"
#include "Cu_mouvement.h"
#include "Fu_ecriture.h"
#include "Fu_exportFec.h"
#include "Fu_grandLivre.h"
#include "Fu_menu.h"
#include "MiseAJourLivres.h"
#include "Money.h"
#include "Ru_balance.h"
#include "Ru_journal.h"
#include "TotauxComptes.h"

#include "data/AliasSettings.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "data/StoredProc.h"
#include "data/Table.h"
#include "report/Layout.h"
#include "report/Report.h"
#include "ui/DbCtrlGrid.h"
#include "ui/ScriptedDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include <unistd.h>

using bench::Measure;
using Clock = std::chrono::steady_clock;

namespace {

// An odd number, so that the median is a value really measured.
constexpr int runs = 3;
// Set during static initialisation, before main() is entered, so that startupChild() also counts
// the making of the application object.
const Clock::time_point processStart = Clock::now();

double seconds(Clock::time_point since)
{
    return Measure::msSince(since) / 1000;
}

double mib(qint64 kib)
{
    return double(kib) / 1024;
}

// The alias of a program pointed at books, in a settings folder of this process alone.
class Settings {
public:
    // The environment is changed before the alias is written, so that the alias lands in the
    // temporary folder and not in the user's own settings. The object must outlive the program
    // parts that use the alias, because its folder is deleted with it.
    Settings(const QString& alias, const QString& books)
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path()));
        // The year-end archives go there too, and go with it.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path()));
        data::AliasSettings::write(alias, {books, QStringLiteral("SYSDBA"), QString()});
    }

private:
    QTemporaryDir dir_;
};

// The tables, queries and procedures below name the same maBase, which is how they are tied to
// this connection.
void openBooks(data::Connection& connection, const QString& books)
{
    connection.setDatabaseName(QStringLiteral("maBase"));
    connection.setParams({books, QStringLiteral("SYSDBA"), QString()});
    connection.open();
}

// Nobody can answer a dialog in a child, so one that was shown counts as a failure. The exception
// ends the child with code 2, and inChild() then stops the parent too.
void failOnDialogs(const ui::ScriptedDialogs& dialogs)
{
    if (!dialogs.shown.isEmpty())
        throw std::runtime_error(dialogs.shown.join(QStringLiteral(" / ")).toStdString());
}

// ---- The children: each measures one case and prints its figures on one line.

// The trial balance, as the "Balance" button makes it: balances read afresh, the report
// laid out to its last page. Then each account's totals against the exact ones.
int balanceChild(const QString& books)
{
    ui::ScriptedDialogs dialogs;
    data::Connection connection;
    openBooks(connection, books);
    R_balance = ui::Form::create<TR_balance>(nullptr);
    // The clock starts once the connection is open and the form is built, so neither is counted.
    const auto start = Clock::now();
    R_balance->compte->utiliserSoldes();
    R_balance->compte->ensembleCourant()->setFiltered(false);
    const report::PreparedPages pages = R_balance->rp->prepare();
    // Read before the check against the exact totals, which is not part of the work measured.
    const double took = seconds(start);

    const QHash<QString, bench::LedgerJournal::Totals> exact = bench::LedgerJournal(books).exactTotals();
    data::Dataset& soldes = *R_balance->compte->ensembleCourant();
    int wrong = 0;
    for (soldes.first(); !soldes.eof(); soldes.next()) {
        // An account without movements is absent from the exact totals; value() then gives zeros,
        // which is what its balance should show.
        const auto t = exact.value(soldes.fieldByName(QStringLiteral("NUMCPTE")).asString());
        const qint64 debit = Money::fromDouble(soldes.fieldByName(QStringLiteral("SOMMEDEBIT")).asFloat()).units();
        const qint64 credit = Money::fromDouble(soldes.fieldByName(QStringLiteral("SOMMECREDIT")).asFloat()).units();
        // Money's units are ten-thousandths, so cents are multiplied by 100: 12.34 is 1234 cents
        // and 123400 units. An account adds up to 2 to the count, one for each side that differs.
        wrong += (debit != t.debitCents * 100) + (credit != t.creditCents * 100);
    }
    R_balance->free();
    failOnDialogs(dialogs);
    // trialBalance() reads these fields by position, and inChild() checks that there are four.
    std::printf("%.4f %lld %d %zu\n", took, Measure::peakResidentKiB(), wrong, size_t(pages.pageCount()));
    return 0;
}

// The accounting program from its start to its menu on the screen or, with balance, to the
// trial balance of its first click laid out to its last page: the balances read afresh,
// the report prepared.
int startupChild(const QString& books, bool balance)
{
    ui::ScriptedDialogs dialogs;
    Settings settings(QStringLiteral("IBCompta"), books);
    double took = -1;
    QTimer::singleShot(0, [&] {
        if (F_menu && F_menu->isVisible() && R_balance) {
            if (balance) {
                R_balance->compte->utiliserSoldes();
                R_balance->rp->prepare();
            }
            took = seconds(processStart);
        }
        if (F_menu)
            F_menu->close();
    });
    const int code = compta::run();
    failOnDialogs(dialogs);
    if (code != 0 || took < 0)
        throw std::runtime_error("the accounting program did not reach its menu");
    std::printf("%.4f\n", took);
    return 0;
}

// The fold of the totals as the program runs it in the background, on books never folded:
// the fold itself and the reading through that clears the folded rows away.
int foldChild(const QString& books)
{
    data::Connection connection;
    openBooks(connection, books);
    const qint64 before = connection.execute(QStringLiteral("select count(*) from totalcompte"))[0].toLongLong();
    const auto start = Clock::now();
    TotauxComptes::tasser(connection);
    const double took = seconds(start);
    const qint64 after = connection.execute(QStringLiteral("select count(*) from totalcompte"))[0].toLongLong();
    std::printf("%.4f %lld %lld\n", took, before, after);
    return 0;
}

// The journal: the time to its first complete page, to its last, and the peak memory.
int journalChild(const QString& books)
{
    ui::ScriptedDialogs dialogs;
    data::Connection connection;
    openBooks(connection, books);
    R_journal = ui::Form::create<TR_journal>(nullptr);
    const auto start = Clock::now();
    double firstPage = -1;
    R_journal->mouvement->utiliserAvecEcrCpte();
    R_journal->mouvement->trier(TR_journal::ordre);
    report::Layout layout(*R_journal->rp);
    // Set before run(), which calls it as pages are completed. The time of page 1 is kept, and
    // later pages leave it alone.
    layout.pageDone = [&](int number, const report::PreparedPage&) {
        if (number == 1)
            firstPage = seconds(start);
    };
    const report::PreparedPages pages = layout.run();
    const double whole = seconds(start);
    R_journal->free();
    failOnDialogs(dialogs);
    // The parent takes the first page from field 0, the whole report from field 1 and the peak
    // from field 2.
    std::printf("%.4f %.4f %lld %zu\n", firstPage, whole, Measure::peakResidentKiB(), size_t(pages.pageCount()));
    return 0;
}

// The table MOUVEMENT of the books open as "maBase", open.
void openMovements(data::Table& table)
{
    table.setDatabaseName(QStringLiteral("maBase"));
    table.setTableName(QStringLiteral("MOUVEMENT"));
    table.open();
}

// Browsing the movements: one of walking every row forward, counting them, or appending one.
int browseChild(const QString& books, const QString& what)
{
    data::Connection connection;
    openBooks(connection, books);
    data::Table table;
    openMovements(table);
    const qint64 before = Measure::peakResidentKiB();
    const auto start = Clock::now();
    if (what == QStringLiteral("walk")) {
        for (table.first(); !table.eof(); table.next())
            table.fieldByName(QStringLiteral("DEBIT")).asFloat();
    } else if (what == QStringLiteral("count")) {
        table.recordCount();
    } else {
        // A movement of the first entry, posted: its row and its row of totals written.
        table.append();
        table.fieldByName(QStringLiteral("NUMECR")).setValue(1);
        table.fieldByName(QStringLiteral("NUMCPTE")).setValue(QStringLiteral("512000"));
        table.fieldByName(QStringLiteral("DEBIT")).setValue(12.5);
        table.post();
    }
    const double took = seconds(start);
    std::printf("%.4f %lld %lld\n", took, before, Measure::peakResidentKiB());
    return 0;
}

// Movements posted one after another, each in a transaction of its own as a desk posts
// them: the first post's seconds, the median of the twenty after it, and the peak memory.
int postChild(const QString& books)
{
    data::Connection connection;
    openBooks(connection, books);
    data::Table table;
    openMovements(table);
    std::vector<double> times;
    for (int i = 0; i <= 20; ++i) {
        const auto start = Clock::now();
        table.append();
        table.fieldByName(QStringLiteral("NUMECR")).setValue(1 + i);
        table.fieldByName(QStringLiteral("NUMCPTE")).setValue(i % 2 ? QStringLiteral("512000") : QStringLiteral("411001"));
        table.fieldByName(QStringLiteral("DEBIT")).setValue(12.5 + i);
        table.post();
        times.push_back(seconds(start));
    }
    const double first = times.front();
    times.erase(times.begin());
    std::printf("%.5f %.5f %lld\n", first, Measure::median(times), Measure::peakResidentKiB());
    return 0;
}

// "Grand livre" asked for, then the account with the most movements typed in: the seconds
// until the window's first rows of that account are read, as the window shows them.
int ledgerChild(const QString& books)
{
    ui::ScriptedDialogs dialogs;
    Settings settings(QStringLiteral("IBCompta"), books);
    A_compta = ui::DataModule::create<TA_compta>(nullptr);
    F_grandLivre = ui::Form::create<TF_grandLivre>(nullptr);
    const QString largest = A_compta->db->execute(QStringLiteral(
        "select first 1 numcpte from totalcompte group by numcpte order by sum(mouvements) desc"))[0].toString();
    const int rows = F_grandLivre->DBCtrlGrid1->rowCount();
    const auto start = Clock::now();
    A_compta->grandLivre();
    F_grandLivre->ed_compte->setText(largest);
    F_grandLivre->ed_compteReturn();
    data::Dataset& lignes = *F_grandLivre->mouvement->ensembleCourant();
    int shown = 0;
    for (lignes.first(); !lignes.eof() && shown < rows; lignes.next())
        shown += lignes.fieldByName(QStringLiteral("NUMCPTE")).asString() == largest;
    const double took = seconds(start);
    F_grandLivre->free();
    A_compta->free();
    failOnDialogs(dialogs);
    if (shown != rows)
        throw std::runtime_error("the ledger did not show the account's movements");
    std::printf("%.4f %lld\n", took, Measure::peakResidentKiB());
    return 0;
}

// Drawing new entry numbers, as each new entry does.
int numberingChild(const QString& books)
{
    data::Connection connection;
    openBooks(connection, books);
    data::StoredProc proc;
    proc.setDatabaseName(QStringLiteral("maBase"));
    proc.setProcName(QStringLiteral("IDNOUVELLEECR"));
    // A first call outside the timing takes the one-off costs, so that the 25 timed ones measure
    // the call itself.
    proc.execProc();
    std::vector<double> times;
    for (int i = 0; i < 25; ++i) {
        const auto start = Clock::now();
        proc.execProc();
        times.push_back(Measure::msSince(start));
    }
    // This figure is in milliseconds, unlike those of the other children.
    std::printf("%.4f\n", Measure::median(times));
    return 0;
}

// The entry window asked for, as the first click after start-up: its seconds.
double firstWindow()
{
    // A_compta and F_ecriture must exist already. Going to the last entry is part of the time,
    // while closing the window is not.
    const auto start = Clock::now();
    A_compta->ecritures();
    F_ecriture->ecriture->ensembleCourant()->last();
    const double took = seconds(start);
    F_ecriture->close();
    return took;
}

// The year-end work on a copy of the books: the closing, the reopening with its archive
// and its purge, then the entry window asked for.
int yearEndChild(const QString& books)
{
    ui::ScriptedDialogs dialogs;
    Settings settings(QStringLiteral("IBCompta"), books);
    A_compta = ui::DataModule::create<TA_compta>(nullptr);
    F_ecriture = ui::Form::create<TF_ecriture>(nullptr);
    dialogs.answer({true, true});
    // The closing asks its date, the reopening what to archive the year under, as a user
    // would answer them.
    QTimer archive;
    QObject::connect(&archive, &QTimer::timeout, [] {
        if (auto* demande = qobject_cast<TF_exportFec*>(QApplication::activeModalWidget())) {
            if (demande->ed_siren)
                demande->ed_siren->setText(QStringLiteral("123456782"));
            demande->ed_dateCloture->setText(QStringLiteral("31/12/2023"));
            demande->bc_ok->click();
        }
    });
    archive.start(10);
    const auto start = Clock::now();
    A_compta->regroupement();
    A_compta->reouverture();
    const double yearEnd = seconds(start);
    const double window = firstWindow();
    F_ecriture->free();
    A_compta->free();
    dialogs.shown.removeIf([](const QString& s) { return !s.startsWith(QStringLiteral("error")); });
    failOnDialogs(dialogs);
    std::printf("%.4f %.4f\n", yearEnd, window);
    return 0;
}

// The archive the reopening writes (the year's FEC and a backup), alone.
int archiveChild(const QString& books)
{
    Settings settings(QStringLiteral("IBCompta"), books);
    data::Connection connection;
    openBooks(connection, books);
    const auto start = Clock::now();
    ArchiveExercice::ecrire(connection, QStringLiteral("123456782"), QDate(2023, 12, 31), ArchiveExercice::SansFec::Refuser);
    std::printf("%.4f\n", seconds(start));
    return 0;
}

// The entry window asked for first in a program started on the books as they stand.
int windowChild(const QString& books)
{
    // yearEnd() runs this on books that yearEndChild() has already purged. The content is the same
    // and the process is new, so the difference in time comes from what the purge left behind in
    // the running program.
    ui::ScriptedDialogs dialogs;
    Settings settings(QStringLiteral("IBCompta"), books);
    A_compta = ui::DataModule::create<TA_compta>(nullptr);
    F_ecriture = ui::Form::create<TF_ecriture>(nullptr);
    const double window = firstWindow();
    F_ecriture->free();
    A_compta->free();
    failOnDialogs(dialogs);
    std::printf("%.4f\n", window);
    return 0;
}

// The statements the year-end work sends, as an isql script: the same inserts and deletes.
int yearEndScriptChild(const QString& books, const QString& script)
{
    data::Connection connection;
    openBooks(connection, books);
    // Books made before the purge's notes get them, as the program gives them at start.
    MiseAJourLivres::appliquer(connection);
    QStringList lines;
    const int first = connection.execute(QStringLiteral("select max(numecr) from ecriture"))[0].toInt() + 1;
    std::map<QString, std::pair<int, Money>> soldes;
    data::Query q;
    q.setDatabaseName(QStringLiteral("maBase"));
    q.setSql({QStringLiteral("select compte.numCpte, typeCpte, sum(debit) - sum(credit) from compte left outer join "
                             "mouvement on mouvement.numCpte=compte.numCpte group by compte.numCpte, typeCpte")});
    q.open();
    for (; !q.eof(); q.next())
        soldes[q.fields()[0]->asString()] = {q.fields()[1]->asInteger(), Money::fromDouble(q.fields()[2]->asFloat())};
    const auto entry = [&](int n, const char* label) {
        lines << QStringLiteral("insert into ecriture values (%1, current_date, '%2');").arg(n).arg(label);
    };
    const auto movement = [&](int n, const QString& account, Money debit, Money credit) {
        lines << QStringLiteral("insert into mouvement values (%1, '%2', %3, %4);")
                     .arg(n)
                     .arg(account)
                     .arg(debit.toDouble(), 0, 'f', 4)
                     .arg(credit.toDouble(), 0, 'f', 4);
    };
    // The closing first looks for entries of the year that cannot be validated.
    lines << QStringLiteral("select count(*) from (select e.numecr from ecriture e left join mouvement m on m.numecr = "
                            "e.numecr where e.dateecr <= '2023-12-31' and not exists (select 1 from validation v where "
                            "v.numecr = e.numecr) group by e.numecr having count(m.numecr) = 0 or sum(dixmilliemes(m.debit)) "
                            "<> sum(dixmilliemes(m.credit)));");
    for (const auto& [type, label, n] : {std::tuple{3, "Regroupement charges", first},
                                         std::tuple{4, "Regroupement produits", first + 1}}) {
        entry(n, label);
        Money total;
        for (const auto& [account, s] : soldes)
            if (s.first == type) {
                total += s.second;
                movement(n, account, type == 4 ? -s.second : Money(), type == 3 ? s.second : Money());
            }
        movement(n, QStringLiteral("12"), type == 3 ? total : Money(), type == 4 ? -total : Money());
    }
    // It ends validating the year; the reopening notes its purge before it.
    lines << QStringLiteral("execute procedure valider_ecritures('2023-12-31');")
          << QStringLiteral("insert into purgeexercice values ('2023-12-31', current_timestamp, current_user, null);");
    entry(first + 2, "Réouverture des comptes");
    for (const auto& [account, s] : soldes)
        if (s.first == 1 || s.first == 2)
            movement(first + 2, account, s.second > Money() ? s.second : Money(), s.second > Money() ? Money() : -s.second);
    // The movements purged are taken off the totals an account at a time, as the program does.
    lines << QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'PURGE_TOTAUX', 1) from rdb$database;")
          << QStringLiteral("delete from mouvement where numecr < %1;").arg(first + 2)
          << QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'PURGE_TOTAUX', null) from rdb$database;")
          << QStringLiteral("insert into totalcompte select numcpte, -sum(debit), -sum(credit), -count(*) from totalpurge "
                            "group by numcpte;")
          << QStringLiteral("delete from ecriture where numecr < %1;").arg(first + 2) << QStringLiteral("commit;");
    // Then each table read through once, which clears the deleted rows away.
    for (const char* table : {"mouvement", "ecriture", "totalcompte"})
        lines << QStringLiteral("select count(*) from %1;").arg(QLatin1String(table));
    QSaveFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the year-end script");
    file.write(lines.join(u'\n').toUtf8() + '\n');
    if (!file.commit())
        throw std::runtime_error("cannot write the year-end script");
    std::printf("%d\n", int(lines.size()));
    return 0;
}

int child(const QStringList& args)
{
    const QString what = args.value(0);
    const QString books = args.value(1);
    if (what == QStringLiteral("balance"))
        return balanceChild(books);
    if (what == QStringLiteral("startup") || what == QStringLiteral("firstbalance"))
        return startupChild(books, what == QStringLiteral("firstbalance"));
    if (what == QStringLiteral("fold"))
        return foldChild(books);
    if (what == QStringLiteral("journal"))
        return journalChild(books);
    if (what == QStringLiteral("browse"))
        return browseChild(books, args.value(2));
    if (what == QStringLiteral("post"))
        return postChild(books);
    if (what == QStringLiteral("numbering"))
        return numberingChild(books);
    if (what == QStringLiteral("ledger"))
        return ledgerChild(books);
    if (what == QStringLiteral("yearend"))
        return yearEndChild(books);
    if (what == QStringLiteral("archive"))
        return archiveChild(books);
    if (what == QStringLiteral("window"))
        return windowChild(books);
    if (what == QStringLiteral("desk"))
        return bench::Desks::child(args.mid(1));
    if (what == QStringLiteral("yearend-script"))
        return yearEndScriptChild(books, args.value(2));
    throw std::invalid_argument("unknown case " + what.toStdString());
}

// ---- The parent: books, runs, medians and ratios.

struct Figure {
    // Milliseconds when the figure comes from numberingChild(); the ratios made from it are not
    // affected.
    double seconds = 0;
    // In browsing() this is the memory an operation added, and it is 0 for children that print a
    // time alone.
    qint64 peakKiB = 0;
};

// The median time and peak memory of runs of one case.
Figure medianOf(const std::function<Figure()>& run)
{
    // Times and peaks are sorted apart, so the two medians may come from different runs.
    std::vector<double> times;
    std::vector<double> peaks;
    for (int i = 0; i < runs; ++i) {
        const Figure f = run();
        times.push_back(f.seconds);
        peaks.push_back(double(f.peakKiB));
    }
    return {Measure::median(times), qint64(Measure::median(peaks))};
}

// The time covers the whole process, from its start through reading the script to its exit. The
// rows it prints go to /dev/null, runProgram()'s default.
Figure isql(const QString& books, const QString& script)
{
    const Measure::Usage u = Measure::runProgram(QStringLiteral("isql-fb"),
                                                 {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                                  QStringLiteral("-i"), script, books});
    return {u.seconds, u.peakKiB};
}

QString scriptFile(const QString& name, const QString& text)
{
    const QString path = bench::cacheFolder() + u'/' + name;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

// A copy of the books, on disk before it is measured: otherwise the first write the
// engine makes to its file waits for the whole copy to reach the disk.
QString copyOf(const QString& books)
{
    const QString copy = bench::cacheFolder() + QStringLiteral("/copie.fdb");
    QFile::remove(copy);
    if (!QFile::copy(books, copy))
        throw std::runtime_error("cannot copy the books");
    QFile file(copy);
    if (!file.open(QIODevice::ReadWrite) || ::fsync(file.handle()) != 0)
        throw std::runtime_error("cannot write the copy of the books to disk");
    return copy;
}

// Books with the schema and no rows of the generator, the baseline for start-up and numbering. The
// name carries the generator's version, so raising that makes these afresh too.
QString emptyBooks()
{
    return bench::cachedFile(QStringLiteral("books-empty-v%1.fdb").arg(bench::BooksGenerator::version),
                             [](const QString& path) {
                                 data::Connection c;
                                 c.setParams({path, QStringLiteral("SYSDBA"), QString()});
                                 c.create(bench::projectFile(QStringLiteral("compta/schema.sql")));
                                 c.close();
                             });
}

// Prints the result and nothing more: a goal not met leaves the exit code at 0.
void verdict(const char* goal, bool met)
{
    std::printf("  %-72s %s\n", goal, met ? "met" : "NOT MET");
}

// The outer join keeps accounts that have no movement, so the engine gives a row for every
// account.
const QString balancesQuery = QStringLiteral(
    "select compte.numCpte, intituleCpte, typeCpte, sum(debit) as sommeDebit, sum(credit) as sommeCredit\n"
    "from compte left outer join mouvement on mouvement.numCpte=compte.numCpte\n"
    "group by compte.numCpte, intituleCpte, typeCpte;\n");

using Totals = bench::BooksGenerator::Totals;

// The two states the books of a size are measured in.
struct Kind {
    const char* label;
    Totals totals;
};
const Kind kinds[] = {{"folded", Totals::Folded}, {"never folded", Totals::NeverFolded}};
// The goals on the totals are measured on a third state too: one row of totals a movement.
const Kind unfoldedKinds[] = {kinds[1], {"one row a movement", Totals::OneRowAMovement}};

QString booksOf(qint64 movements, Totals totals)
{
    return bench::BooksGenerator(movements, totals).cachedBooks();
}

void verdictOn(const Kind& kind, const QString& goal, bool met)
{
    verdict(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(kind.label), goal)), met);
}

// Our trial balance on books: its median time and peak, and whether every account was exact.
Figure ourBalance(const QString& books, int& wrong)
{
    return medianOf([&] {
        const QList<QByteArray> p = Measure::inChild({QStringLiteral("balance"), books}, 4);
        wrong = p[2].toInt();
        return Figure{p[0].toDouble(), p[1].toLongLong()};
    });
}

void trialBalance(const std::vector<qint64>& sizes)
{
    std::printf("\n1. Trial balance: balances read afresh, laid out to the last page (s, peak MiB)\n");
    std::printf("%10s %16s %16s %16s %16s %8s %8s %8s %8s %6s\n", "movements", "ours", "isql-fb", "ledger", "hledger",
                "/isql", "ledger/", "hledger/", "mem/led", "exact");
    const QString query = scriptFile(QStringLiteral("balances.sql"), balancesQuery);
    for (qint64 n : sizes) {
        const QString books = booksOf(n, Totals::Folded);
        const QString journal = bench::LedgerJournal(books).cachedJournal();
        int wrong = 0;
        const Figure ours = ourBalance(books, wrong);
        const Figure engine = medianOf([&] { return isql(books, query); });
        const auto tool = [&](const char* program) {
            return medianOf([&] {
                const Measure::Usage u = Measure::runProgram(QString::fromLatin1(program),
                                                             {QStringLiteral("-f"), journal, QStringLiteral("bal")});
                return Figure{u.seconds, u.peakKiB};
            });
        };
        const Figure ledger = tool("ledger");
        const Figure hledger = tool("hledger");
        std::printf("%10lld %8.3f %7.1f %8.3f %7.1f %8.3f %7.1f %8.3f %7.1f %8.2f %8.1f %8.1f %8.2f %6s\n", n,
                    ours.seconds, mib(ours.peakKiB), engine.seconds, mib(engine.peakKiB), ledger.seconds,
                    mib(ledger.peakKiB), hledger.seconds, mib(hledger.peakKiB), ours.seconds / engine.seconds,
                    ledger.seconds / ours.seconds, hledger.seconds / ours.seconds,
                    double(ours.peakKiB) / double(ledger.peakKiB), wrong == 0 ? "yes" : "NO");
        if (n != sizes.back())
            continue;
        const Kind& folded = kinds[0];
        verdictOn(folded, QStringLiteral("at most 0.3 x isql-fb"), ours.seconds <= 0.3 * engine.seconds);
        verdictOn(folded, QStringLiteral("at least 6 x faster than ledger"), ledger.seconds >= 6 * ours.seconds);
        verdictOn(folded, QStringLiteral("at least 20 x faster than hledger"), hledger.seconds >= 20 * ours.seconds);
        verdictOn(folded, QStringLiteral("peak memory at most 1/5 of ledger's"), ours.peakKiB * 5 <= ledger.peakKiB);
        verdictOn(folded, QStringLiteral("exact to the ten-thousandth"), wrong == 0);

        // The same books not folded: the balances add up every row of totals.
        for (const Kind& never : unfoldedKinds) {
            const QString unfolded = booksOf(n, never.totals);
            const Figure raw = ourBalance(unfolded, wrong);
            const Figure rawEngine = medianOf([&] { return isql(unfolded, query); });
            std::printf("%s:\n%10s %8.3f %7.1f %8.3f %7.1f %51s %8.2f %35s %6s\n", never.label, "", raw.seconds,
                        mib(raw.peakKiB), rawEngine.seconds, mib(rawEngine.peakKiB), "", raw.seconds / rawEngine.seconds,
                        "", wrong == 0 ? "yes" : "NO");
            verdictOn(never, QStringLiteral("at most 0.3 x isql-fb"), raw.seconds <= 0.3 * rawEngine.seconds);
            verdictOn(never, QStringLiteral("at least 6 x faster than ledger"), ledger.seconds >= 6 * raw.seconds);
            verdictOn(never, QStringLiteral("at least 20 x faster than hledger"), hledger.seconds >= 20 * raw.seconds);
            verdictOn(never, QStringLiteral("peak memory at most 1/5 of ledger's"), raw.peakKiB * 5 <= ledger.peakKiB);
            verdictOn(never, QStringLiteral("exact to the ten-thousandth"), wrong == 0);
        }
    }
}

// With a single field there is no peak to read, and it is set to 0.
Figure childFigure(const QStringList& args, int fields)
{
    const QList<QByteArray> p = Measure::inChild(args, fields);
    return {p[0].toDouble(), fields > 1 ? p[1].toLongLong() : 0};
}

void startUp(qint64 large)
{
    const Figure empty = medianOf([&] { return childFigure({QStringLiteral("startup"), emptyBooks()}, 1); });
    std::printf("\n2. Start-up of compta to its menu, and to its first trial balance (s)\n   empty books %.3f\n",
                empty.seconds);
    const QString query = scriptFile(QStringLiteral("balances.sql"), balancesQuery);
    for (const Kind& kind : {kinds[0], unfoldedKinds[0], unfoldedKinds[1]}) {
        // The program folds the books it starts on: each run starts on a copy.
        const QString books = booksOf(large, kind.totals);
        const Figure menu = medianOf([&] { return childFigure({QStringLiteral("startup"), copyOf(books)}, 1); });
        const Figure balance = medianOf([&] { return childFigure({QStringLiteral("firstbalance"), copyOf(books)}, 1); });
        const Figure engine = medianOf([&] { return isql(books, query); });
        QFile::remove(bench::cacheFolder() + QStringLiteral("/copie.fdb"));
        std::printf("   %s, %lld movements: menu %.3f, ratio to empty books %.2f; first trial balance %.3f, "
                    "isql-fb's balances query %.3f, ratio %.2f\n",
                    kind.label, large, menu.seconds, menu.seconds / empty.seconds, balance.seconds, engine.seconds,
                    balance.seconds / engine.seconds);
        verdictOn(kind, QStringLiteral("menu within 1.5 x the start-up on empty books"),
                  menu.seconds <= 1.5 * empty.seconds);
        verdictOn(kind, QStringLiteral("first trial balance at most 0.3 x isql-fb's query"),
                  balance.seconds <= 0.3 * engine.seconds);
    }
}

void foldOn(qint64 large, const Kind& kind)
{
    const QString books = booksOf(large, kind.totals);
    qint64 before = 0;
    qint64 after = 0;
    const Figure ours = medianOf([&] {
        const QList<QByteArray> p = Measure::inChild({QStringLiteral("fold"), copyOf(books)}, 3);
        before = p[1].toLongLong();
        after = p[2].toLongLong();
        return Figure{p[0].toDouble(), 0};
    });
    QFile::remove(bench::cacheFolder() + QStringLiteral("/copie.fdb"));
    const QString grouped = scriptFile(
        QStringLiteral("totals.sql"),
        QStringLiteral("select numcpte, sum(debit), sum(credit), sum(mouvements) from totalcompte group by numcpte;\n"));
    const Figure engine = medianOf([&] { return isql(books, grouped); });
    std::printf("   %s: %lld rows of totals into %lld: ours %.3f, isql-fb adding them up grouped by account %.3f, "
                "ratio %.2f\n",
                kind.label, before, after, ours.seconds, engine.seconds, ours.seconds / engine.seconds);
    verdictOn(kind, QStringLiteral("fold at most 2 x isql-fb adding the rows up grouped by account"),
              ours.seconds <= 2 * engine.seconds);
}

// The fold of books not folded, on a copy each run, against isql-fb adding up the same
// rows of totals grouped by account.
void fold(qint64 large)
{
    std::printf("\n3. Fold of the totals of books not folded (s)\n");
    for (const Kind& kind : unfoldedKinds)
        foldOn(large, kind);
}

// The joined, sorted query the journal reads, as an isql script.
QString journalScript()
{
    return scriptFile(
        QStringLiteral("journal.sql"),
        QStringLiteral("select numCpte, intituleCpte, typeCpte, numEcr, dateEcr, libelleEcr, debit, credit\n"
                       "from mouvement left join compte using (numCpte) left join ecriture using (numEcr)\n"
                       "where compte.numCpte=mouvement.numCpte and ecriture.numEcr=mouvement.numEcr\n"
                       "order by mouvement.numEcr, mouvement.credit;\n"));
}

// The journal on books: the median time to its first complete page, and to its last page
// with the median peak memory.
struct JournalFigures {
    double firstPage;
    Figure whole;
};

JournalFigures journalOf(const QString& books)
{
    std::vector<double> first;
    std::vector<double> whole;
    std::vector<double> peak;
    for (int i = 0; i < runs; ++i) {
        const QList<QByteArray> p = Measure::inChild({QStringLiteral("journal"), books}, 4);
        first.push_back(p[0].toDouble());
        whole.push_back(p[1].toDouble());
        peak.push_back(p[2].toDouble());
    }
    return {Measure::median(first), {Measure::median(whole), qint64(Measure::median(peak))}};
}

void journal(qint64 large)
{
    std::printf("\n4. Journal (s, peak MiB)\n");
    const QString query = journalScript();
    for (const Kind& kind : kinds) {
        const double f1 = journalOf(booksOf(1000, kind.totals)).firstPage;
        const QString big = booksOf(large, kind.totals);
        const JournalFigures j = journalOf(big);
        const Figure engine = medianOf([&] { return isql(big, query); });
        std::printf("   %s: first page: 1,000 movements %.3f, %lld movements %.3f, ratio %.2f\n"
                    "   whole report %.3f, isql-fb reading the joined, sorted query %.3f, ratio %.2f; peak %.1f MiB\n",
                    kind.label, f1, large, j.firstPage, j.firstPage / f1, j.whole.seconds, engine.seconds,
                    j.whole.seconds / engine.seconds, mib(j.whole.peakKiB));
        verdictOn(kind, QStringLiteral("first page at most 2 x a 1,000-movement journal's"), j.firstPage <= 2 * f1);
        verdictOn(kind, QStringLiteral("whole report at most 1.5 x isql-fb"), j.whole.seconds <= 1.5 * engine.seconds);
        verdictOn(kind, QStringLiteral("peak memory at most 200 MiB"), j.whole.peakKiB <= 200 * 1024);
    }
}

void browsing(qint64 large)
{
    std::printf("\n5. Browsing MOUVEMENT (s; memory added by the operation, MiB)\n");
    for (const Kind& kind : kinds) {
        const QString small = booksOf(10, kind.totals);
        const QString big = booksOf(large, kind.totals);
        for (const char* what : {"walk", "count", "append"}) {
            // The append posts its row: on a copy, so that the books stay as made.
            const bool writes = QLatin1String(what) == QLatin1String("append");
            const auto run = [&](const QString& books) {
                const QList<QByteArray> p = Measure::inChild(
                    {QStringLiteral("browse"), writes ? copyOf(books) : books, QString::fromLatin1(what)}, 3);
                return Figure{p[0].toDouble(), p[2].toLongLong() - p[1].toLongLong()};
            };
            const Figure a = medianOf([&] { return run(small); });
            const Figure b = medianOf([&] { return run(big); });
            std::printf("   %s, %-7s 10 movements %.4f s +%.1f MiB, %lld movements %.4f s +%.1f MiB\n", kind.label,
                        what, a.seconds, mib(a.peakKiB), large, b.seconds, mib(b.peakKiB));
            verdictOn(kind, QStringLiteral("%1: memory within 30 MiB of the same on 10 movements").arg(what),
                      b.peakKiB - a.peakKiB <= 30 * 1024);
        }
    }
    QFile::remove(bench::cacheFolder() + QStringLiteral("/copie.fdb"));
}

// The year-end on books of one size and state, against isql-fb running its statements.
void yearEndOn(qint64 size, const Kind& kind)
{
    const QString script = bench::cacheFolder() + QStringLiteral("/fin-exercice.sql");
    const QString big = booksOf(size, kind.totals);
    std::vector<double> ours;
    std::vector<double> archiving;
    std::vector<double> firstWindow;
    std::vector<double> usualWindow;
    std::vector<double> engine;
    for (int i = 0; i < runs; ++i) {
        const QString books = copyOf(big);
        archiving.push_back(Measure::inChild({QStringLiteral("archive"), books}, 1)[0].toDouble());
        const QList<QByteArray> p = Measure::inChild({QStringLiteral("yearend"), books}, 2);
        ours.push_back(p[0].toDouble());
        firstWindow.push_back(p[1].toDouble());
        usualWindow.push_back(Measure::inChild({QStringLiteral("window"), books}, 1)[0].toDouble());
        const QString copy = copyOf(big);
        Measure::inChild({QStringLiteral("yearend-script"), copy, script}, 1);
        engine.push_back(isql(copy, script).seconds);
    }
    QFile::remove(bench::cacheFolder() + QStringLiteral("/copie.fdb"));
    const double o = Measure::median(ours);
    const double a = Measure::median(archiving);
    const double e = Measure::median(engine);
    const double w1 = Measure::median(firstWindow);
    const double w2 = Measure::median(usualWindow);
    std::printf("   %s: ours %.3f, of which the archive (FEC and backup) %.3f; isql-fb %.3f\n"
                "   ratio without the archive %.2f, with it %.2f\n"
                "   \"Ecritures\" first after the purge %.4f, first after a restart %.4f, ratio %.2f\n",
                kind.label, o, a, e, (o - a) / e, o / e, w1, w2, w1 / w2);
    verdictOn(kind, QStringLiteral("year-end work at most 1.5 x isql-fb running its inserts and deletes"),
              o - a <= 1.5 * e);
    verdictOn(kind, QStringLiteral("first window after the purge within 1.2 x its usual time"), w1 <= 1.2 * w2);
}

void yearEnd(qint64 large)
{
    std::printf("\n6. Year-end: closing then reopening with its purge (s)\n");
    for (const Kind& kind : kinds)
        yearEndOn(large, kind);
}

void numbering()
{
    // Four movements an entry: 1,000,000 movements make about 250,000 entries.
    const Figure empty = medianOf([&] { return childFigure({QStringLiteral("numbering"), emptyBooks()}, 1); });
    std::printf("\n7. Drawing a new entry's number (ms a call)\n   empty books %.3f\n", empty.seconds);
    for (const Kind& kind : kinds) {
        const QString big = booksOf(1000000, kind.totals);
        const Figure full = medianOf([&] { return childFigure({QStringLiteral("numbering"), big}, 1); });
        std::printf("   %s, 250,000 entries %.3f, ratio %.2f\n", kind.label, full.seconds, full.seconds / empty.seconds);
        verdictOn(kind, QStringLiteral("at most 1.2 x the same on empty books"), full.seconds <= 1.2 * empty.seconds);
    }
}

// The work whose cost must not grow with the books, at ten million movements against one
// million, on folded books: start-up, the trial balance, the ledger's first rows on its
// largest account, a new entry's number, the posting of a movement and the journal's first
// page, each with the peak memory of its process; then the whole journal and the year-end
// at ten million against isql-fb.
void tenMillion(qint64 large)
{
    const qint64 huge = 10 * large;
    std::printf("\n8. %lld movements against %lld (s, peak MiB)\n", huge, large);
    struct Case {
        const char* what;
        std::function<Figure(const QString& books)> run;
    };
    int wrong = 0;
    // Each run of a desk's posts gives its first post and the median of the twenty after
    // it: the second figure is kept for its own case rather than posted again on new copies.
    std::map<QString, std::vector<Figure>> laterPosts;
    const Case cases[] = {
        {"start-up to the menu", [](const QString& books) { return childFigure({QStringLiteral("startup"), copyOf(books)}, 1); }},
        {"trial balance", [&](const QString& books) {
             const QList<QByteArray> p = Measure::inChild({QStringLiteral("balance"), books}, 4);
             wrong += p[2].toInt();
             return Figure{p[0].toDouble(), p[1].toLongLong()};
         }},
        {"ledger's first rows, largest account", [](const QString& books) { return childFigure({QStringLiteral("ledger"), copyOf(books)}, 2); }},
        {"a new entry's number (ms)", [](const QString& books) { return childFigure({QStringLiteral("numbering"), books}, 1); }},
        {"the first post of a desk", [&](const QString& books) {
             const QList<QByteArray> p = Measure::inChild({QStringLiteral("post"), copyOf(books)}, 3);
             laterPosts[books].push_back(Figure{p[1].toDouble(), p[2].toLongLong()});
             return Figure{p[0].toDouble(), p[2].toLongLong()};
         }},
        {"posting a movement", [&](const QString& books) {
             std::vector<Figure>& kept = laterPosts[books];
             const Figure later = kept.front();
             kept.erase(kept.begin());
             return later;
         }},
    };
    const QString small = booksOf(large, Totals::Folded);
    const QString big = booksOf(huge, Totals::Folded);
    for (const Case& c : cases) {
        const Figure a = medianOf([&] { return c.run(small); });
        const Figure b = medianOf([&] { return c.run(big); });
        std::printf("   %-26s %lld: %.4f, %lld: %.4f, ratio %.2f", c.what, large, a.seconds, huge, b.seconds,
                    b.seconds / a.seconds);
        std::printf(b.peakKiB > 0 ? "; peak %.1f MiB\n" : "\n", mib(b.peakKiB));
        verdict(qPrintable(QStringLiteral("%1 at most 1.2 x its time at %2").arg(QLatin1String(c.what)).arg(large)),
                b.seconds <= 1.2 * a.seconds);
        if (b.peakKiB > 0)
            verdict(qPrintable(QStringLiteral("%1: peak memory under 200 MiB").arg(QLatin1String(c.what))),
                    b.peakKiB < 200 * 1024);
    }
    QFile::remove(bench::cacheFolder() + QStringLiteral("/copie.fdb"));
    verdict("trial balance exact to the ten-thousandth", wrong == 0);

    const JournalFigures j1 = journalOf(small);
    const JournalFigures j10 = journalOf(big);
    const QString journalQuery = journalScript();
    const Figure engine = medianOf([&] { return isql(big, journalQuery); });
    std::printf("   %-26s %lld: %.4f, %lld: %.4f, ratio %.2f\n"
                "   %-26s %lld: %.3f, isql-fb reading the joined, sorted query %.3f, ratio %.2f; peak %.1f MiB\n",
                "journal's first page", large, j1.firstPage, huge, j10.firstPage, j10.firstPage / j1.firstPage,
                "whole journal", huge, j10.whole.seconds, engine.seconds, j10.whole.seconds / engine.seconds,
                mib(j10.whole.peakKiB));
    verdict(qPrintable(QStringLiteral("journal's first page at most 1.2 x its time at %1").arg(large)),
            j10.firstPage <= 1.2 * j1.firstPage);
    verdict("whole journal at most 1.5 x isql-fb", j10.whole.seconds <= 1.5 * engine.seconds);
    verdict("whole journal: peak memory under 200 MiB", j10.whole.peakKiB < 200 * 1024);

    std::printf("   year-end at %lld movements:\n", huge);
    yearEndOn(huge, kinds[0]);
}

int all(const QStringList& args)
{
    const auto option = [&](const char* name) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 ? args.value(at + 1) : QString();
    };
    const QString size = option("--large");
    const qint64 large = size.isEmpty() ? 1000000 : size.toLongLong();
    const QString only = option("--only");
    const auto wanted = [&](const char* goal) { return only.isEmpty() || only == QLatin1String(goal); };
    std::printf("Medians of %d runs. Books: %s\n", runs, qPrintable(bench::cacheFolder()));
    if (wanted("balance"))
        trialBalance({10000, 100000, large});
    if (wanted("startup"))
        startUp(large);
    if (wanted("fold"))
        fold(large);
    if (wanted("journal"))
        journal(large);
    if (wanted("browse"))
        browsing(large);
    if (wanted("yearend"))
        yearEnd(large);
    if (wanted("numbering"))
        numbering();
    if (wanted("tenmillion"))
        tenMillion(large);
    if (wanted("desks"))
        bench::Desks::measure([](const QString& goal, bool met) { verdict(qPrintable(goal), met); });
    return 0;
}

} // namespace

// The children build real windows, so the offscreen application is set up for parent and child
// alike before either part runs.
int main(int argc, char** argv)
{
    return Measure::widgetsMain(argc, argv, child, all);
}
