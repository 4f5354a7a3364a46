#pragma once

#include "report/PreparedPages.h"
#include "report/PrinterSettings.h"

#include <QDialog>
#include <memory>

namespace report {

class Layout;

// The modal preview of a laid-out report, captioned "Prévisualisation d'impression" and
// centred on the screen: the user pages through it, zooms, prints it, exports it to PDF,
// saves or loads a prepared report, and closes it.
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(PreparedPages pages, PrinterSettings printer = {}, QWidget* parent = nullptr);
    // Shows the pages of a layout as it completes them: those laid out already at once,
    // the next ones while the user reads them, or at once when an action needs them (the
    // last page, printing, exporting, saving). An error of the layout closes the preview,
    // and rethrowLayoutError() throws it again for the caller.
    explicit PreviewDialog(std::unique_ptr<Layout> layout, PrinterSettings printer = {}, QWidget* parent = nullptr);
    ~PreviewDialog() override;

    // Every page of the report, once the layout is complete.
    const PreparedPages& pages() const;
    // From 1; 0 when there is no page.
    int pageNumber() const;
    // The pages laid out so far.
    int pageCount() const;
    bool layingOut() const;
    void rethrowLayoutError() const;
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

    void build();
    // Lays pages out until there are count of them or the report is complete; false when
    // the layout failed, which closes the preview.
    bool layOut(int count) const;
    void layOutAWhile();
    void print();
    void refresh();
    // The page number and the commands that depend on it.
    void refreshCommands();
};

} // namespace report
