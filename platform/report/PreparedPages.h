#pragma once

#include "report/PreparedPage.h"

#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <vector>

namespace report {

// A laid-out report, ready to be shown, printed, exported or kept in a file.
class PreparedPages {
public:
    QPageLayout page{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                     QPageLayout::Millimeter};
    std::vector<PreparedPage> pages;

    double pageWidthMm() const { return page.fullRect(QPageLayout::Millimeter).width(); }
    double pageHeightMm() const { return page.fullRect(QPageLayout::Millimeter).height(); }

    // A versioned binary file; throws data::Error when it cannot be written or read.
    void save(const QString& path) const;
    static PreparedPages load(const QString& path);

    bool operator==(const PreparedPages&) const = default;
};

} // namespace report
