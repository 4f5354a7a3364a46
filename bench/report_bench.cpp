// Laying a report out must go at a steady pace whatever the number of records, show
// its first page at once, and hold in memory little more than its prepared pages.
//
// Without arguments: makes (or reuses) books of 1,000, 10,000 and 100,000 movements
// and lays a listing of every movement out over each, in a child process of its own
// so that each peak of memory is its own. "--measure PATH" is a child's part.

#include "BooksGenerator.h"
#include "Measure.h"

#include "data/Connection.h"
#include "data/Table.h"
#include "report/Band.h"
#include "report/DataText.h"
#include "report/Expression.h"
#include "report/Label.h"
#include "report/Layout.h"
#include "report/Report.h"

#include <QFile>
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// A listing of the movements in entry order: heading, one line each, the totals.
void buildListing(report::Report& rp)
{
    using report::Band;
    Band* title = rp.addBand(Band::Kind::Title, "TitleBand1");
    title->heightMm = 10.6;
    auto* caption = new report::Label(*title, "QRLabel1", "Mouvements");
    caption->font = QFont("Arial", 12, QFont::Bold);
    Band* heading = rp.addBand(Band::Kind::ColumnHeader, "ColumnHeaderBand1");
    heading->heightMm = 10.6;
    heading->frame.bottom = true;
    Band* detail = rp.addBand(Band::Kind::Detail, "DetailBand1");
    detail->heightMm = 5.3;
    Band* summary = rp.addBand(Band::Kind::Summary, "SummaryBand1");
    summary->heightMm = 10.6;
    summary->frame.top = true;
    const struct {
        const char* heading;
        const char* field;
        double leftMm;
        bool right;
    } columns[] = {{"Ecriture", "NUMECR", 4.2, false}, {"Compte", "NUMCPTE", 30, false},
                   {"Débit", "DEBIT", 130, true},      {"Crédit", "CREDIT", 170, true}};
    for (const auto& c : columns) {
        auto* label = new report::Label(*heading, "QRLabel", QString::fromUtf8(c.heading));
        label->leftMm = c.leftMm;
        label->topMm = 4.2;
        auto* text = new report::DataText(*detail, "rpt", c.field);
        text->leftMm = c.leftMm;
        text->topMm = 0.4;
        if (c.right) {
            text->alignment = report::PrintItem::Alignment::Right;
            auto* sum = new report::Expression(*summary, "rpc", QStringLiteral("SUM(%1)").arg(c.field));
            sum->mask = QStringLiteral("# ##0.00 F");
            sum->leftMm = c.leftMm;
            sum->topMm = 2.1;
            sum->alignment = report::PrintItem::Alignment::Right;
        }
    }
}

int measureChild(const QString& path)
{
    data::Connection connection;
    connection.setDatabaseName(QStringLiteral("maBase"));
    connection.setParams({path, QStringLiteral("SYSDBA"), QString()});
    connection.open();
    data::Table mouvements;
    mouvements.setDatabaseName(QStringLiteral("maBase"));
    mouvements.setTableName(QStringLiteral("MOUVEMENT"));
    mouvements.setIndexFieldNames(QStringLiteral("numEcr"));
    mouvements.open();
    mouvements.fieldByName(QStringLiteral("DEBIT")).setDisplayFormat(QStringLiteral("# ##0.00 F;;#"));
    mouvements.fieldByName(QStringLiteral("CREDIT")).setDisplayFormat(QStringLiteral("# ##0.00 F;;#"));

    report::Report rp;
    buildListing(rp);
    rp.dataset = &mouvements;
    report::Layout layout(rp);
    const auto start = std::chrono::steady_clock::now();
    double firstPageMs = -1;
    layout.pageDone = [&](int number, const report::PreparedPage&) {
        if (number == 1)
            firstPageMs = bench::Measure::msSince(start);
    };
    const report::PreparedPages pages = layout.run();
    const double totalMs = bench::Measure::msSince(start);
    std::printf("%.3f %.3f %zu %ld\n", firstPageMs, totalMs, size_t(pages.pageCount()), long(bench::Measure::peakResidentKiB()));
    return 0;
}

struct Figures {
    double firstPageMs;
    double totalMs;
    long pages;
    long peakKb;
};

Figures runChild(const QString& path)
{
    const QList<QByteArray> parts = bench::Measure::inChild({path}, 4);
    return {parts[0].toDouble(), parts[1].toDouble(), parts[2].toLong(), parts[3].toLong()};
}

int measureAll()
{
    const qint64 sizes[] = {1000, 10000, 100000};
    std::printf("Listing of every movement (one line each, column totals), laid out once.\n\n");
    std::printf("%10s %8s %14s %12s %12s %12s\n", "movements", "pages", "first page ms", "whole ms", "pages/s",
                "peak RSS kB");
    for (qint64 n : sizes) {
        bench::BooksGenerator generator(n);
        const Figures f = runChild(generator.cachedBooks());
        std::printf("%10lld %8ld %14.1f %12.1f %12.1f %12ld\n", n, f.pages, f.firstPageMs, f.totalMs,
                    f.pages / (f.totalMs / 1000.0), f.peakKb);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Text is measured with the fonts of the platform, which needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return bench::Measure::main(
        app.arguments(), [](const QStringList& args) { return measureChild(args.value(0)); }, measureAll);
}
