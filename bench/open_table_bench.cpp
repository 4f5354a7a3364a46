// Opening a table and showing its first rows must not depend on how many rows the
// table holds, in time or in memory: the dataset reads rows on demand.
//
// Without arguments: makes (or reuses) books of 10 and of 1,000,000 movements, then
// measures each case in a child process of its own, so that one case's memory never
// counts in another's peak, and checks the limits below.
// "--large N" measures N movements instead of 1,000,000 (for profiling).
// "--measure PATH ORDER ROWS" is a child's part: it prints one line of figures.

#include "BooksGenerator.h"
#include "Measure.h"

#include "data/Connection.h"
#include "data/Table.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr int runs = 15;
constexpr double maxRatio = 2.0;
constexpr double maxExtraMiB = 20.0;
constexpr qint64 smallBooks = 10;
constexpr qint64 defaultLargeBooks = 1000000;
constexpr int screenRows = 100;

// The orders measured; "natural" is the table's own order (MOUVEMENT has no primary key).
const QStringList orders = {QStringLiteral("natural"), QStringLiteral("NUMECR;CREDIT")};

const QString databaseName = QStringLiteral("benchBooks");

struct Figures {
    double firstMs = 0;
    double medianMs = 0;
    qint64 rowsRead = 0;  // in each run
    qint64 peakKiB = 0;
};

// One run: a fresh table on the open connection, opened, then its first rows read field by field.
double openAndRead(const QString& order, int wanted, qint64& rowsRead, qint64& values)
{
    const auto start = std::chrono::steady_clock::now();
    data::Table table;
    table.setDatabaseName(databaseName);
    table.setTableName(QStringLiteral("MOUVEMENT"));
    if (order != orders.first())
        table.setIndexFieldNames(order);
    table.open();
    const std::vector<data::Field*> fields = table.fields();
    rowsRead = 0;
    for (table.first(); !table.eof() && rowsRead < wanted; table.next()) {
        ++rowsRead;
        for (const data::Field* f : fields)
            if (!f->value().isNull())
                ++values;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    table.close();
    return ms;
}

int measureChild(const QString& path, const QString& order, int wanted)
{
    data::Connection connection;
    connection.setDatabaseName(databaseName);
    connection.setParams({path, QStringLiteral("SYSDBA"), QString()});
    connection.open();
    std::vector<double> times;
    Figures f;
    qint64 values = 0;
    for (int i = 0; i < runs; ++i)
        times.push_back(openAndRead(order, wanted, f.rowsRead, values));
    f.firstMs = times.front();
    std::sort(times.begin(), times.end());
    f.medianMs = times[times.size() / 2];
    f.peakKiB = bench::Measure::peakResidentKiB();
    // Every field of every movement holds a value: numecr, numcpte, debit, credit.
    const qint64 expected = qint64(runs) * f.rowsRead * 4;
    if (values != expected) {
        std::fprintf(stderr, "read %lld values, expected %lld\n", values, expected);
        return 1;
    }
    std::printf("%.4f %.4f %lld %lld\n", f.firstMs, f.medianMs, f.rowsRead, f.peakKiB);
    return 0;
}

Figures runChild(const QString& path, const QString& order, int wanted)
{
    const QList<QByteArray> parts = bench::Measure::inChild({path, order, QString::number(wanted)}, 4);
    return {parts[0].toDouble(), parts[1].toDouble(), parts[2].toLongLong(), parts[3].toLongLong()};
}

QString booksOf(qint64 movements)
{
    bench::BooksGenerator generator(movements);
    const QString path = generator.cachedBooks();
    if (generator.madeAfresh())
        std::printf("Made books of %lld movements (%lld entries) in %.1f s: %s\n", movements, generator.entries(),
                    generator.seconds(), qPrintable(path));
    else
        std::printf("Reusing books of %lld movements: %s\n", movements, qPrintable(path));
    std::fflush(stdout);
    return path;
}

int measureAll(qint64 largeBooks)
{
    const QString small = booksOf(smallBooks);
    const QString large = booksOf(largeBooks);

    std::printf("\nOpen MOUVEMENT and read its first rows, every field of each: median of %d runs, each a\n"
                "fresh Table on an open connection; peak RSS of a process measuring that case alone.\n"
                "Ratio: median over the median with %lld movements in the same order.\n\n",
                runs, smallBooks);
    std::printf("%-14s %10s %9s %15s %12s %8s %15s\n", "order", "movements", "rows read", "first run (ms)",
                "median (ms)", "ratio", "peak RSS (MiB)");
    auto mib = [](qint64 kib) { return double(kib) / 1024.0; };
    auto line = [&](const QString& order, qint64 movements, const Figures& f, const QString& ratio) {
        std::printf("%-14s %10lld %9lld %15.3f %12.3f %8s %15.1f\n", qPrintable(order), movements, f.rowsRead, f.firstMs,
                    f.medianMs, qPrintable(ratio), mib(f.peakKiB));
    };
    bool ok = true;
    QStringList verdicts;
    for (const QString& order : orders) {
        // The small books hold fewer rows than a screen: the large ones are read for as many
        // to compare like with like, then for a whole screen.
        const Figures s = runChild(small, order, screenRows);
        const Figures same = runChild(large, order, int(s.rowsRead));
        const Figures screen = runChild(large, order, screenRows);
        const double ratio = same.medianMs / s.medianMs;
        line(order, smallBooks, s, QString());
        line(order, largeBooks, same, QString::number(ratio, 'f', 2));
        line(order, largeBooks, screen, QString::number(screen.medianMs / s.medianMs, 'f', 2));
        const double extraMiB = mib(std::max(same.peakKiB, screen.peakKiB)) - mib(s.peakKiB);
        const bool fast = ratio <= maxRatio;
        const bool lean = extraMiB <= maxExtraMiB;
        ok = ok && fast && lean;
        verdicts << QStringLiteral("%1: ratio %2 %3; extra memory %4 MiB %5")
                        .arg(order)
                        .arg(ratio, 0, 'f', 2)
                        .arg(fast ? QStringLiteral("ok") : QStringLiteral("TOO SLOW"))
                        .arg(extraMiB, 0, 'f', 1)
                        .arg(lean ? QStringLiteral("ok") : QStringLiteral("TOO MUCH"));
    }
    std::printf("\nLimits, for each order:\n"
                "  open + first %lld rows with %lld movements <= %.0f x the same with %lld movements;\n"
                "  peak RSS with %lld movements <= peak RSS with %lld movements + %.0f MiB.\n"
                "(The %d-row lines read %d times as many rows as the %lld-movement books hold: shown, not checked.)\n",
                smallBooks, largeBooks, maxRatio, smallBooks, largeBooks, smallBooks, maxExtraMiB, screenRows,
                int(screenRows / smallBooks), smallBooks);
    for (const QString& v : verdicts)
        std::printf("  %s\n", qPrintable(v));
    std::printf("%s\n", ok ? "PASSED" : "FAILED");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.size() == 4 && args[0] == QStringLiteral("--measure"))
            return measureChild(args[1], args[2], args[3].toInt());
        if (args.isEmpty())
            return measureAll(defaultLargeBooks);
        bool number = false;
        const qint64 large = args.size() == 2 && args[0] == QStringLiteral("--large") ? args[1].toLongLong(&number) : 0;
        if (number && large > smallBooks)
            return measureAll(large);
        std::fprintf(stderr, "usage: open_table_bench [--large MOVEMENTS]\n");
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
