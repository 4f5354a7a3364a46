#pragma once

#include "report/Band.h"
#include "report/Frame.h"
#include "report/PreparedPages.h"
#include "report/PrinterSettings.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QPageLayout>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace data {
class Dataset;
} // namespace data

namespace report {

// A printed report as the programs declare it: page set-up, printer settings, font,
// bands, the dataset it runs through and the handler called before each run. The
// defaults are the page set-up the programs' reports share.
class Report : public QObject {
    Q_OBJECT
public:
    // Called before each print or preview run, where a report binds its dataset and
    // printed fields; clearing print cancels the run.
    using BeforePrint = std::function<void(Report& sender, bool& print)>;

    // A value the report keeps while it runs, and what it holds when a run starts.
    struct Function {
        QString name;
        QVariant startValue;
    };

    explicit Report(QObject* owner = nullptr);

    // Adds a band below those added before.
    Band* addBand(Band::Kind kind, const QString& name);
    QList<Band*> bands() const;

    // Runs the before-print handler and lays the report out over its dataset.
    PreparedPages prepare();
    // Lays the report out and shows it in the modal preview, from which the user prints:
    // the preview opens on the first page as soon as it is laid out, and the next pages
    // are laid out while it is shown. Returns when the preview is closed; an error of the
    // layout, before or after it opened, is thrown from here.
    void preview();

    // Paper, orientation and margins, in millimetres.
    QPageLayout page{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                     QPageLayout::Millimeter};
    int columns = 1;
    double columnSpaceMm = 0;
    int zoomPercent = 100;
    bool printIfEmpty = true;
    bool pageHeaderOnFirstPage = true;
    bool pageFooterOnLastPage = true;
    PrinterSettings printer;
    QFont font{QStringLiteral("Arial"), 10};
    Frame frame;
    std::vector<Function> functions{{QStringLiteral("PAGENUMBER"), 0},
                                    {QStringLiteral("COLUMNNUMBER"), 0},
                                    {QStringLiteral("REPORTTITLE"), QString()}};
    data::Dataset* dataset = nullptr;
    // What the report is: the title its PDF carries and the name offered for its file.
    QString title;
    BeforePrint beforePrint;
};

} // namespace report
