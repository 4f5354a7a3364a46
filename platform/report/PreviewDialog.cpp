/*
 * Shows the pages of a report in a modal dialog, from which they are printed, exported, saved or
 * replaced by a loaded file. The pages come from a finished set or from a layout still running,
 * and shown() picks between the two. A timer lays pages out in short slices while the event loop
 * is free; an action that needs more pages gets them first through layOut(). A change of page or
 * zoom ends in refresh(), which copies the state into the view and the commands.
 */
#include "report/PreviewDialog.h"

#include "report/Layout.h"
#include "report/PageRenderer.h"
#include "report/PdfExport.h"

#include "ui/ErrorGuard.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <limits>

namespace report {

namespace {

// One page on white paper, at the preview's zoom.
class PageView : public QWidget {
public:
    // Read back once each time another page is shown, not at each paint.
    PreparedPage page;
    bool blank = true;
    double widthMm = 0;
    double heightMm = 0;
    double unitsPerMm = 1;

    void resizeToPage()
    {
        setFixedSize(int(widthMm * unitsPerMm), int(heightMm * unitsPerMm));
        // setFixedSize() repaints nothing when the size stays the same, as from one page to the
        // next, so the repaint is asked for here.
        QWidget::update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.fillRect(rect(), Qt::white);
        if (!blank)
            PageRenderer::draw(painter, page, unitsPerMm);
    }
};

const QString pageFilter = QStringLiteral("Etats préparés (*.etat)");

// The file chosen in Qt's own dialog, which speaks French with the program, opened in the
// user's documents folder (or home, without one) on the name suggested; empty when the
// user gave up.
QString chosenFile(QWidget* parent, const QString& caption, const QString& filter, const QString& suggested,
                   QFileDialog::AcceptMode mode)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(folder).exists())
        folder = QDir::homePath();
    QFileDialog dialog(parent, caption, QDir(folder).filePath(suggested), filter);
    dialog.setObjectName(QStringLiteral("dlg_fichier"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

// A name for the file of a report, from its title: "Liste des employés.pdf".
QString fileNameFor(const QString& title, const QString& suffix)
{
    QString name = title.trimmed();
    // A slash would be read as a folder: "Ventes 01/02" gives "Ventes 01-02.pdf". An empty or
    // blank title gives "etat.pdf".
    name.replace(u'/', u'-');
    return (name.isEmpty() ? QStringLiteral("etat") : name) + suffix;
}

// Laid out between two looks at the user's events, so that the preview answers while the
// next pages are laid out.
constexpr int layoutSliceMs = 30;

} // namespace

struct PreviewDialog::Private {
    // Given to the first constructor or read by load(). Not consulted while a layout exists, even
    // a complete one: shown() then answers with the layout's own pages.
    PreparedPages pages;
    // While the report is laid out: the layout, whose pages are shown instead, and what
    // drives it when the user does nothing.
    std::unique_ptr<Layout> layout;
    // Null for a dialog opened on finished pages; made together with the layout, so it exists
    // whenever layingOut() is true.
    QTimer* layingOut = nullptr;
    std::exception_ptr layoutError;
    PrinterSettings printer;
    // From 0. showPage() keeps it within the pages, or at 0 when there are none, which refresh()
    // shows as blank paper.
    int index = 0;
    int zoomPercent = 100;
    QScrollArea* scroll = nullptr;
    PageView* view = nullptr;
    QLabel* pageLabel = nullptr;
    QSpinBox* zoom = nullptr;
    QToolButton* first = nullptr;
    QToolButton* prior = nullptr;
    QToolButton* next = nullptr;
    QToolButton* last = nullptr;
    bool centred = false;

    // Screen pixels to the millimetre at 100 %.
    double screenUnitsPerMm(const QWidget& w) const { return w.logicalDpiX() / 25.4; }
    const PreparedPages& shown() const { return layout ? layout->pages() : pages; }
};

PreviewDialog::PreviewDialog(PreparedPages pages, PrinterSettings printer, QWidget* parent)
    : QDialog(parent), d(std::make_unique<Private>())
{
    d->pages = std::move(pages);
    d->printer = printer;
    build();
}

PreviewDialog::PreviewDialog(std::unique_ptr<Layout> layout, PrinterSettings printer, QWidget* parent)
    : QDialog(parent), d(std::make_unique<Private>())
{
    d->layout = std::move(layout);
    d->printer = printer;
    d->layingOut = new QTimer(this);
    connect(d->layingOut, &QTimer::timeout, this, [this] { layOutAWhile(); });
    // At 0 ms the timer fires whenever the event loop has nothing else to do, and not before that
    // loop runs, so build() has made the widgets by the first slice.
    if (!d->layout->complete())
        d->layingOut->start(0);
    build();
}

void PreviewDialog::build()
{
    setWindowTitle(QStringLiteral("Prévisualisation d'impression"));
    setModal(true);

    // Tool buttons, as wide as their texts: the whole row fits a screen of 1024 pixels.
    const auto button = [this](const QString& text, const char* name, const std::function<void()>& action) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setObjectName(QString::fromLatin1(name));
        // The action is copied into the connection, because the reference passed in is gone long
        // before a click.
        connect(b, &QToolButton::clicked, this, [action] { ui::ErrorGuard::run(action); });
        return b;
    };
    d->first = button(QStringLiteral("|<"), "bc_premiere", [this] { firstPage(); });
    d->first->setToolTip(QStringLiteral("Première page"));
    d->prior = button(QStringLiteral("<"), "bc_precedente", [this] { priorPage(); });
    d->prior->setToolTip(QStringLiteral("Page précédente"));
    d->next = button(QStringLiteral(">"), "bc_suivante", [this] { nextPage(); });
    d->next->setToolTip(QStringLiteral("Page suivante"));
    d->last = button(QStringLiteral(">|"), "bc_derniere", [this] { lastPage(); });
    d->last->setToolTip(QStringLiteral("Dernière page"));
    d->pageLabel = new QLabel(this);
    d->pageLabel->setObjectName(QStringLiteral("lb_page"));
    d->zoom = new QSpinBox(this);
    d->zoom->setObjectName(QStringLiteral("ed_zoom"));
    d->zoom->setRange(10, 400);
    d->zoom->setSuffix(QStringLiteral(" %"));
    d->zoom->setValue(d->zoomPercent);
    // Connected after setValue(), whose change would otherwise reach refresh() before the view
    // exists.
    connect(d->zoom, &QSpinBox::valueChanged, this, [this](int percent) { setZoomPercent(percent); });
    auto* fitPageButton = button(QStringLiteral("Page entière"), "bc_pageEntiere", [this] { fitPage(); });
    auto* fitWidthButton = button(QStringLiteral("Pleine largeur"), "bc_pleineLargeur", [this] { fitWidth(); });
    auto* printButton = button(QStringLiteral("Imprimer…"), "bc_imprimer", [this] { print(); });
    auto* pdfButton = button(QStringLiteral("PDF…"), "bc_exporterPdf", [this] {
        const QString path = chosenFile(this, QStringLiteral("Exporter en PDF"), QStringLiteral("Documents PDF (*.pdf)"),
                                        fileNameFor(d->shown().title, QStringLiteral(".pdf")), QFileDialog::AcceptSave);
        if (!path.isEmpty())
            exportPdf(path);
    });
    pdfButton->setToolTip(QStringLiteral("Exporter en PDF"));
    auto* saveButton = button(QStringLiteral("Enregistrer…"), "bc_enregistrer", [this] {
        const QString path = chosenFile(this, QStringLiteral("Enregistrer l'état"), pageFilter,
                                        fileNameFor(d->shown().title, QStringLiteral(".etat")), QFileDialog::AcceptSave);
        if (!path.isEmpty())
            save(path);
    });
    auto* loadButton = button(QStringLiteral("Ouvrir…"), "bc_ouvrir", [this] {
        const QString path =
            chosenFile(this, QStringLiteral("Ouvrir un état"), pageFilter, QString(), QFileDialog::AcceptOpen);
        if (!path.isEmpty())
            load(path);
    });
    auto* closeButton = button(QStringLiteral("Fermer"), "bc_fermer", [this] { accept(); });

    auto* tools = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{d->first, d->prior, d->pageLabel, d->next, d->last, d->zoom,
                                                      fitPageButton, fitWidthButton, printButton, pdfButton, saveButton,
                                                      loadButton})
        tools->addWidget(w);
    tools->addStretch();
    tools->addWidget(closeButton);

    // Made without a parent: setWidget() below hands it to the scroll area, which then owns it.
    d->view = new PageView;
    d->scroll = new QScrollArea(this);
    d->scroll->setObjectName(QStringLiteral("sb_page"));
    d->scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    d->scroll->setBackgroundRole(QPalette::Dark);
    d->scroll->setWidget(d->view);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(d->scroll, 1);

    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        resize(available.width() * 4 / 5, available.height() * 9 / 10);
    }
    refresh();
}

// Defined here, where Private and Layout are complete types, as unique_ptr needs to delete them.
PreviewDialog::~PreviewDialog() = default;

// Blocks until the whole layout is done. After a layout error it returns the pages laid out up to
// then.
const PreparedPages& PreviewDialog::pages() const
{
    layOut(std::numeric_limits<int>::max());
    return d->shown();
}

int PreviewDialog::pageNumber() const { return pageCount() == 0 ? 0 : d->index + 1; }

int PreviewDialog::pageCount() const { return d->shown().pageCount(); }

bool PreviewDialog::layingOut() const { return d->layout && !d->layout->complete(); }

void PreviewDialog::rethrowLayoutError() const
{
    if (d->layoutError)
        std::rethrow_exception(d->layoutError);
}

// The loop also ends when the layout is complete, so asking for the largest int means the whole
// report. Asking for pages already there costs nothing and returns true.
bool PreviewDialog::layOut(int count) const
{
    try {
        while (layingOut() && d->shown().pageCount() < count)
            d->layout->nextPage();
    } catch (...) {
        // Stored rather than let through: it may come from a timer slice, and would then leave
        // through Qt's event loop instead of reaching the dialog's caller.
        d->layoutError = std::current_exception();
        d->layingOut->stop();
        // Closed once the event that asked for the pages is over.
        QMetaObject::invokeMethod(const_cast<PreviewDialog*>(this), &QDialog::reject, Qt::QueuedConnection);
        return false;
    }
    // Left running after the last page, a timer of 0 ms would keep waking the event loop for
    // nothing.
    if (!layingOut() && d->layingOut)
        d->layingOut->stop();
    return true;
}

// Asks for one more page at a time and looks at the clock between pages, so a slice can pass 30 ms
// by the time its last page takes. Just the label and buttons are refreshed: reading the current
// page back at each slice would be wasted work.
void PreviewDialog::layOutAWhile()
{
    QElapsedTimer slice;
    slice.start();
    while (layingOut() && slice.elapsed() < layoutSliceMs)
        if (!layOut(pageCount() + 1))
            return;
    refreshCommands();
}

// Lays out as far as number before clamping, so that a page not laid out yet can be reached. In a
// complete report of 12 pages, 20 gives index 11 and 0 gives index 0. When the layout fails, the
// page on show stays.
void PreviewDialog::showPage(int number)
{
    if (!layOut(number))
        return;
    d->index = std::clamp(number, 1, std::max(pageCount(), 1)) - 1;
    d->scroll->verticalScrollBar()->setValue(0);
    refresh();
}

void PreviewDialog::firstPage() { showPage(1); }
void PreviewDialog::priorPage() { showPage(pageNumber() - 1); }
// May ask for one page past the count so far: that lays out the next page, or stays on the last
// one when the report is complete.
void PreviewDialog::nextPage() { showPage(pageNumber() + 1); }
void PreviewDialog::lastPage()
{
    if (layOut(std::numeric_limits<int>::max()))
        showPage(pageCount());
}

int PreviewDialog::zoomPercent() const { return d->zoomPercent; }

// The limits come from the zoom box, 10 to 400, so that the box can show the value kept here.
void PreviewDialog::setZoomPercent(int percent)
{
    d->zoomPercent = std::clamp(percent, d->zoom->minimum(), d->zoom->maximum());
    refresh();
}

// The smaller ratio wins, and the percentage is rounded down so that the page does not overflow by
// a fraction. A4 at 96 dpi is about 794 by 1123 pixels: in a room of 800 by 600 the ratios are
// 1.008 and 0.534, which gives 53 %.
void PreviewDialog::fitPage()
{
    const QSize room = d->scroll->viewport()->size();
    const double widthZoom = room.width() / (d->shown().pageWidthMm() * d->screenUnitsPerMm(*this));
    const double heightZoom = room.height() / (d->shown().pageHeightMm() * d->screenUnitsPerMm(*this));
    setZoomPercent(int(std::min(widthZoom, heightZoom) * 100));
}

void PreviewDialog::fitWidth()
{
    // Leaves room for the vertical scroll bar the taller page will need.
    const int room = d->scroll->viewport()->width() - d->scroll->verticalScrollBar()->sizeHint().width();
    setZoomPercent(int(room / (d->shown().pageWidthMm() * d->screenUnitsPerMm(*this)) * 100));
}

// Nothing is written when the layout fails, so a partial report is not exported; save() and
// print() hold to the same rule.
void PreviewDialog::exportPdf(const QString& path) const
{
    if (layOut(std::numeric_limits<int>::max()))
        PdfExport::write(d->shown(), path, d->shown().title);
}

void PreviewDialog::save(const QString& path) const
{
    if (layOut(std::numeric_limits<int>::max()))
        d->shown().save(path);
}

void PreviewDialog::load(const QString& path)
{
    // Read first: if this throws, the running layout and the page on show are untouched.
    d->pages = PreparedPages::load(path);
    // The report being laid out gives way to the one loaded.
    if (d->layingOut)
        d->layingOut->stop();
    // From here shown() answers with the loaded pages, so this comes before showPage().
    d->layout.reset();
    showPage(1);
}

void PreviewDialog::print()
{
    if (!layOut(std::numeric_limits<int>::max()))
        return;
    // The reference holds while the print dialog runs its own event loop: the layout is complete
    // and its timer stopped.
    const PreparedPages& pages = d->shown();
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(pages.page);
    printer.setCopyCount(d->printer.copies);
    printer.setDuplex(d->printer.duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
    // One limit is enough to ask for a range. In 12 pages, first 3 and last 0 give 3 to 12; first
    // 0 and last 5 give 1 to 5.
    if (d->printer.firstPage > 0 || d->printer.lastPage > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(std::max(d->printer.firstPage, 1), d->printer.lastPage > 0 ? d->printer.lastPage : pageCount());
    }
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, std::max(pageCount(), 1));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Read after the dialog, where the user may have changed the range.
    const bool range = printer.printRange() == QPrinter::PageRange;
    PageRenderer::drawPages(printer, pages, range ? printer.fromPage() : 1, range ? printer.toPage() : pageCount());
}

void PreviewDialog::refresh()
{
    const PreparedPages& pages = d->shown();
    d->view->widthMm = pages.pageWidthMm();
    d->view->heightMm = pages.pageHeightMm();
    d->view->blank = d->index >= pages.pageCount();
    d->view->page = d->view->blank ? PreparedPage() : pages.pageAt(d->index);
    d->view->unitsPerMm = d->screenUnitsPerMm(*this) * d->zoomPercent / 100.0;
    d->view->resizeToPage();
    {
        // Without it, a changed value would call setZoomPercent(), which would run refresh() again
        // inside this one.
        const QSignalBlocker quiet(d->zoom);
        d->zoom->setValue(d->zoomPercent);
    }
    refreshCommands();
}

void PreviewDialog::refreshCommands()
{
    // While the next pages are laid out, the count so far is followed by an ellipsis.
    d->pageLabel->setText(QStringLiteral("Page %1 / %2%3")
                              .arg(pageNumber())
                              .arg(pageCount())
                              .arg(layingOut() ? QStringLiteral("…") : QString()));
    // On the last page laid out so far more may still come, so the forward buttons stay enabled
    // until the layout is complete.
    const bool further = pageNumber() < pageCount() || layingOut();
    d->first->setEnabled(pageNumber() > 1);
    d->prior->setEnabled(pageNumber() > 1);
    d->next->setEnabled(further);
    d->last->setEnabled(further);
}

// Centres the dialog, window frame included, the first time it is shown; a later show leaves it
// where the user put it.
void PreviewDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (d->centred)
        return;
    d->centred = true;
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace report
