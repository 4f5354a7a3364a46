#pragma once

#include "report/PreparedPages.h"
#include "report/PrinterSettings.h"

#include <QDialog>
#include <memory>

namespace report {

// The modal preview of a laid-out report, captioned "Prévisualisation d'impression" and
// centred on the screen: the user pages through it, zooms, prints it, exports it to PDF,
// saves or loads a prepared report, and closes it.
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(PreparedPages pages, PrinterSettings printer = {}, QWidget* parent = nullptr);
    ~PreviewDialog() override;

    const PreparedPages& pages() const;
    // From 1; 0 when there is no page.
    int pageNumber() const;
    int pageCount() const;
    void showPage(int number);
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();

    int zoomPercent() const;
    void setZoomPercent(int percent);
    // The zoom at which the whole page, or its whole width, shows in the window.
    void fitPage();
    void fitWidth();

    // Throw data::Error when the file cannot be written or read.
    void exportPdf(const QString& path) const;
    void save(const QString& path) const;
    void load(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;

    void print();
    void refresh();
};

} // namespace report
