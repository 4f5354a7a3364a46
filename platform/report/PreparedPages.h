#pragma once

#include "report/PreparedPage.h"

#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <memory>

namespace report {

class PageStore;

// A laid-out report, ready to be shown, printed, exported or kept in a file. Its pages
// are kept in a compact form, and those past a few megabytes of it wait in a temporary
// file until they are read back, so that a report of tens of thousands of pages costs
// little memory. Copies share the pages until one of them is added to.
class PreparedPages {
public:
    // The compact form of the pages kept in memory before they go to a temporary file.
    static constexpr qint64 defaultMemoryBytes = qint64(4) << 20;

    explicit PreparedPages(qint64 memoryBytes = defaultMemoryBytes);
    ~PreparedPages();
    PreparedPages(const PreparedPages&);
    PreparedPages& operator=(const PreparedPages&);
    PreparedPages(PreparedPages&&) noexcept;
    PreparedPages& operator=(PreparedPages&&) noexcept;

    QPageLayout page{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                     QPageLayout::Millimeter};

    // The report's title, which its PDF carries; not kept in a saved file.
    QString title;

    int pageCount() const;
    bool isEmpty() const { return pageCount() == 0; }
    // The page at index (from 0) as it was added; throws data::Error when the temporary
    // file cannot be read back.
    PreparedPage pageAt(int index) const;
    // Throws data::Error when the temporary file cannot be written.
    void append(const PreparedPage& page);
    // Whether some pages wait in a temporary file.
    bool spilled() const;

    double pageWidthMm() const { return page.fullRect(QPageLayout::Millimeter).width(); }
    double pageHeightMm() const { return page.fullRect(QPageLayout::Millimeter).height(); }

    // A versioned binary file; throws data::Error when it cannot be written or read.
    void save(const QString& path) const;
    static PreparedPages load(const QString& path);

    bool operator==(const PreparedPages& other) const;

private:
    qint64 memoryBytes_;
    std::shared_ptr<PageStore> store_;
};

} // namespace report
