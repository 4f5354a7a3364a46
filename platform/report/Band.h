#pragma once

#include "report/Frame.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

namespace report {

class PrintItem;
class Report;

// A horizontal strip of a report, printed where its kind says: once at the start, on
// each page, around each group, once per row, or once at the end.
class Band : public QObject {
    Q_OBJECT
public:
    enum class Kind { Title, PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, PageFooter, Summary };

    // A band of report, named like the programs' components ("TitleBand1", "detailMvt").
    Band(Kind kind, const QString& name, Report& report);

    Kind kind() const { return kind_; }
    Report& report() const { return report_; }
    // Its printed items, in the order they were added.
    QList<PrintItem*> items() const;
    // As wide as the report's page between its left and right margins.
    double widthMm() const;

    double heightMm = 0;
    QColor colour = Qt::white;
    // Only its top and bottom lines are drawn across a band.
    Frame frame;
    bool forceNewPage = false;
    bool forceNewColumn = false;
    // A group heading: the expression whose runs of equal values make the groups, and
    // the band printed after the last record of each group.
    QString expression;
    Band* groupFooter = nullptr;

private:
    Kind kind_;
    Report& report_;
};

} // namespace report
