// Reading an audit file of a million lines into new books must take at most twice what
// Firebird's own command-line tool (isql-fb) takes to insert the same accounts, entries
// and movements from a script in one transaction, and less than 200 MiB of memory.
//
// The file is the audit file of the generated books of 1,000,000 movements; the script is
// made from that file. Both are cached beside the books. Each run starts from empty books
// made from compta/schema.sql, in a child process of its own so that its peak memory is
// its own. "--measure BOOKS FILE" is a child's part.

#include "BooksGenerator.h"
#include "Cache.h"
#include "ExportFec.h"
#include "ImportFec.h"
#include "Measure.h"

#include "data/Connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

using bench::Measure;

// One figure serves as the size of the generated books, part of the cached file names and the row
// count each run must reach, so changing it here changes them together.
constexpr qint64 lines = 1000000;
constexpr int runs = 3;
constexpr double maxRatio = 2.0;
constexpr double maxMiB = 200.0;

// Hands back the connection it was given, so that opening can be written inside a call, as the
// export in measureAll does. The caller keeps ownership.
data::Connection& openBooks(data::Connection& c, const QString& path)
{
    c.setDatabaseName(QStringLiteral("maBase"));
    c.setParams({path, QStringLiteral("SYSDBA"), QString()});
    c.open();
    return c;
}

// Expects the books in args[0] and the audit file in args[1]. The clock starts once the connection
// is open and stops before it closes, so the figure covers the import alone.
int measureChild(const QStringList& args)
{
    data::Connection c;
    openBooks(c, args.value(0));
    const auto start = std::chrono::steady_clock::now();
    const ImportFec::Bilan bilan = ImportFec::importer(c, args.value(1), {});
    const double ms = Measure::msSince(start);
    c.close();
    // measureAll reads these three figures by position: seconds, peak KiB, lines imported.
    // Changing their order or number means changing the inChild call there too.
    std::printf("%.3f %lld %lld\n", ms / 1000.0, Measure::peakResidentKiB(), bilan.lignes);
    return 0;
}

// The generator's version is part of the name, so a new version gets its own file. These books
// stay empty because runs write only to copies of them.
QString emptyBooks()
{
    return bench::cachedFile(QStringLiteral("import-empty-v%1.fdb").arg(bench::BooksGenerator::version),
                             [](const QString& path) {
                                 data::Connection c;
                                 c.setParams({path, QStringLiteral("SYSDBA"), QString()});
                                 c.create(bench::projectFile(QStringLiteral("compta/schema.sql")));
                                 c.close();
                             });
}

// Each call reuses the same path and so discards the previous run's books: read what is needed
// from them first.
QString copyOf(const QString& books)
{
    const QString copy = bench::cacheFolder() + QStringLiteral("/copie-import.fdb");
    // QFile::copy refuses to overwrite an existing file.
    QFile::remove(copy);
    if (!QFile::copy(books, copy))
        throw std::runtime_error("cannot copy the books");
    // QFile::copy carries the source's permissions over, and the copy must be writable whatever
    // those were.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

// Quotes a text as an SQL literal, doubling inner apostrophes: Frais d'envoi becomes 'Frais
// d''envoi'.
QString sqlText(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// 1234,56 becomes 1234.56; left as it was, the comma would split the amount into two values.
QString sqlAmount(QString fec)
{
    return fec.replace(u',', u'.');
}

// The statements the import sends, written out for isql-fb: an insert for each account,
// entry and movement of the file, in one transaction.
void writeScript(const QString& fec, const QString& path)
{
    QFile in(fec);
    QSaveFile out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot make the script");
    // The first line holds the column headings.
    in.readLine();
    QSet<QString> accounts;
    // Only the latest entry number is remembered, so the lines of an entry must follow one another
    // in the file: one that came back later would be inserted twice.
    QString entry;
    while (!in.atEnd()) {
        // Trimming removes the line end and also any empty columns at the end of the line. The
        // last column read is f[12], so it must be filled or followed by a filled one.
        const QStringList f = QString::fromUtf8(in.readLine()).trimmed().split(u'\t');
        // 20240315 becomes 2024-03-15.
        const QString date = f[3].left(4) + u'-' + f[3].mid(4, 2) + u'-' + f[3].mid(6, 2);
        QString statements;
        // An account is written just before the first movement that names it, and once only.
        if (!accounts.contains(f[4])) {
            accounts.insert(f[4]);
            statements += QStringLiteral("insert into compte values (%1, %2, %3);\n")
                              .arg(sqlText(f[4]), sqlText(f[5]))
                              .arg(ImportFec::typeDuCompte(f[4]));
        }
        if (f[2] != entry) {
            entry = f[2];
            // The entry takes its label from its first line; labels on its later lines are not
            // used.
            statements += QStringLiteral("insert into ecriture values (%1, '%2', %3);\n").arg(f[2], date, sqlText(f[10]));
        }
        statements += QStringLiteral("insert into mouvement values (%1, %2, %3, %4);\n")
                          .arg(f[2], sqlText(f[4]), sqlAmount(f[11]), sqlAmount(f[12]));
        out.write(statements.toUtf8());
    }
    // The script's only commit, which keeps all the inserts in one transaction.
    out.write("commit;\n");
    // QSaveFile puts the file in place only here, and commit also fails if an earlier write did,
    // so the writes in the loop need no check of their own.
    if (!out.commit())
        throw std::runtime_error("cannot write the script");
}

struct Figure {
    double seconds = 0;
    qint64 peakKiB = 0;
};

qint64 movementsIn(const QString& books)
{
    data::Connection c;
    openBooks(c, books);
    return c.execute(QStringLiteral("select count(*) from mouvement")).at(0).toLongLong();
}

int measureAll()
{
    bench::BooksGenerator generator(lines);
    const QString books = generator.cachedBooks();
    const QString fec = bench::cachedFile(QStringLiteral("fec-v%1-%2.txt").arg(bench::BooksGenerator::version).arg(lines),
                                          [&](const QString& path) {
                                              data::Connection c;
                                              ExportFec::ecrire(openBooks(c, books), path);
                                          });
    const QString script = bench::cachedFile(
        QStringLiteral("fec-v%1-%2.sql").arg(bench::BooksGenerator::version).arg(lines),
        [&](const QString& path) { writeScript(fec, path); });
    const QString empty = emptyBooks();

    std::vector<double> ourTimes, ourPeaks, isqlTimes, isqlPeaks;
    for (int i = 0; i < runs; ++i) {
        QString copy = copyOf(empty);
        const QList<QByteArray> parts = Measure::inChild({copy, fec}, 3);
        // The import's own count is compared as well as the rows found in the books, so neither a
        // wrong report nor missing rows can pass for a fast run.
        if (parts[2].toLongLong() != lines || movementsIn(copy) != lines)
            throw std::runtime_error("the import did not write every line");
        ourTimes.push_back(parts[0].toDouble());
        ourPeaks.push_back(parts[1].toDouble());

        // The import has filled the first copy, so isql-fb gets a fresh one and starts from the
        // same empty state.
        copy = copyOf(empty);
        const Measure::Usage u = Measure::runProgram(
            QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                        QStringLiteral("-i"), script, copy});
        if (movementsIn(copy) != lines)
            throw std::runtime_error("isql-fb did not write every movement");
        isqlTimes.push_back(u.seconds);
        isqlPeaks.push_back(double(u.peakKiB));
    }
    // With three runs the median is the middle one: 4.1, 4.3 and 9.0 s give 4.3, so one disturbed
    // run does not decide the result.
    const double ours = Measure::median(ourTimes);
    const double engine = Measure::median(isqlTimes);
    const double peakMiB = Measure::median(ourPeaks) / 1024.0;
    std::printf("Audit file import: %lld lines into empty books, against isql-fb inserting the same accounts, entries\n"
                "and movements from a script in one transaction. Medians of %d runs.\n\n",
                lines, runs);
    std::printf("%10s %12s %12s %8s %12s %12s\n", "lines", "ours s", "isql-fb s", "ratio", "ours MiB", "isql MiB");
    std::printf("%10lld %12.3f %12.3f %8.2f %12.1f %12.1f\n", lines, ours, engine, ours / engine, peakMiB,
                Measure::median(isqlPeaks) / 1024.0);
    // The time limit includes its bound and the memory limit does not: with isql-fb at 5 s, 10 s
    // still passes, whereas a peak of 204800 KiB, exactly 200 MiB, fails.
    const bool fast = ours <= maxRatio * engine;
    const bool small = peakMiB < maxMiB;
    std::printf("\n  %-72s %s\n", "at most 2 x isql-fb", fast ? "met" : "NOT MET");
    std::printf("  %-72s %s\n", "peak memory under 200 MiB", small ? "met" : "NOT MET");
    // The exit code is 0 only when both limits are met, so a calling script can rely on it.
    return fast && small ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return Measure::main(app.arguments(), measureChild, measureAll);
}
