// A movement controller, made by every entry check and every window that shows
// movements, must open as fast on books of a million movements as on empty ones:
// it reads rows on demand and totals nothing at creation.
//
// Without arguments: makes (or reuses) books of 10 and of 1,000,000 movements and
// measures each in a child process of its own. "--measure PATH" is a child's part.

#include "BooksGenerator.h"
#include "Measure.h"
#include "Cu_ecriture.h"
#include "Cu_mouvement.h"

#include "data/Connection.h"
#include "data/Table.h"
#include "ui/ScriptedDialogs.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr int runs = 9;
constexpr double maxRatio = 2.0;

int measureChild(const QString& path)
{
    ui::ScriptedDialogs dialogs;  // an error box would otherwise wait for a click
    data::Connection connection;
    connection.setDatabaseName(QStringLiteral("maBase"));
    connection.setParams({path, QStringLiteral("SYSDBA"), QString()});
    connection.open();
    QObject owner;
    std::vector<double> creation;
    std::vector<double> check;
    auto* ecritures = ui::DataModule::create<TC_ecriture>(&owner);
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        auto* m = ui::DataModule::create<TC_mouvement>(&owner);
        m->tbIntituleCompte->value();  // the first movement shows its account's title
        m->free();
        creation.push_back(bench::Measure::msSince(start));
        start = std::chrono::steady_clock::now();
        ecritures->verifier();
        check.push_back(bench::Measure::msSince(start));
    }
    if (!dialogs.shown.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(dialogs.shown.join('\n')));
        return 1;
    }
    std::printf("%.3f %.3f\n", bench::Measure::median(creation), bench::Measure::median(check));
    return 0;
}

int measureAll()
{
    const qint64 sizes[] = {10, 1000000};
    std::vector<std::pair<double, double>> figures;
    for (qint64 n : sizes) {
        bench::BooksGenerator generator(n);
        const QList<QByteArray> parts = bench::Measure::inChild({generator.cachedBooks()}, 2);
        figures.emplace_back(parts[0].toDouble(), parts[1].toDouble());
    }
    std::printf("Movement controller: create, show the first movement's account title, free; then an entry check\n"
                "(which makes and frees one). Medians of %d runs, in milliseconds.\n\n", runs);
    std::printf("%10s %12s %8s %12s %8s\n", "movements", "creation", "ratio", "check", "ratio");
    bool ok = true;
    for (size_t i = 0; i < figures.size(); ++i) {
        const double r1 = figures[i].first / figures[0].first;
        const double r2 = figures[i].second / figures[0].second;
        std::printf("%10lld %12.3f %8.2f %12.3f %8.2f\n", sizes[i], figures[i].first, r1, figures[i].second, r2);
        ok = ok && r1 <= maxRatio && r2 <= maxRatio;
    }
    std::printf("\nLimit: each ratio at most %.1f. %s\n", maxRatio, ok ? "Within the limit." : "LIMIT EXCEEDED.");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::Measure::main(
        app.arguments(), [](const QStringList& args) { return measureChild(args.value(0)); }, measureAll);
}
