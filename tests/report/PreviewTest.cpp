/*
 * Exercises the preview dialog through its named child widgets, as a user would: paging, zooming,
 * saving, loading and exporting. Some dialogs receive finished pages. Others receive a Layout that
 * has made its first page and go on laying out the rest while events are processed. Tests that
 * call Report::preview() block in a modal loop, so a timer set beforehand has to act on the dialog
 * from inside. The page label shows progress: an ellipsis after the count means that more pages
 * may come.
 */
#include "report/Band.h"
#include "report/DataText.h"
#include "report/Label.h"
#include "report/Layout.h"
#include "report/PreviewDialog.h"
#include "report/Report.h"

#include "data/Error.h"
#include "data/Table.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QLayout>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using report::PreparedPages;
using report::PreviewDialog;

namespace {

// Makes one page per string, each with a single text and no rule, so the number of strings is the
// number of pages.
PreparedPages pagesSaying(const QStringList& texts)
{
    PreparedPages pages;
    for (const QString& t : texts)
        pages.append({{{12, 12, 40, 4.5, t, QFont("Arial", 10), Qt::AlignLeft, false}}, {}});
    return pages;
}

QString pageLabel(const PreviewDialog& dialog) { return dialog.findChild<QLabel*>("lb_page")->text(); }

// A disabled button ignores click(), and a missing one ends just this helper, not the calling
// test. Callers therefore check the result through the page label or the dialog's state.
void click(PreviewDialog& dialog, const char* name)
{
    auto* button = dialog.findChild<QAbstractButton*>(name);
    ASSERT_TRUE(button) << name;
    button->click();
}

TEST(Preview, IsAModalDialogCentredOnTheScreenAndThePreviewReturnsWhenItCloses)
{
    report::Report rp;
    report::Band* title = rp.addBand(report::Band::Kind::Title, "TitleBand1");
    title->heightMm = 20;
    new report::Label(*title, "QRLabel1", "Journal comptable");

    bool seen = false;
    // preview() does not return before the dialog closes, so the timer is set first and fires in
    // the dialog's own event loop. The checks run there, and the last step closes the dialog to
    // let preview() return. The seen flag proves that they ran at all.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<PreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        seen = true;
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(dialog->windowTitle(), "Prévisualisation d'impression");
        EXPECT_EQ(pageLabel(*dialog), "Page 1 / 1");
        ASSERT_EQ(dialog->pageCount(), 1);
        EXPECT_EQ(dialog->pages().pageAt(0).texts[0].text, "Journal comptable");
        const QPoint centre = dialog->screen()->availableGeometry().center();
        // Halving odd sizes can shift either centre by a pixel, so a distance of 2 is accepted.
        EXPECT_LE((dialog->frameGeometry().center() - centre).manhattanLength(), 2);
        click(*dialog, "bc_fermer");
    });
    rp.preview();
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A staff listing of 60 lines of 20 mm, 13 to a page: five pages.
class LongListing : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 60; ++i)
            db.exec(QString("insert into employe values ('%1', 'Employé %1', 1, 'A')").arg(i, 3, 10, QLatin1Char('0')));
        employes.setDatabaseName("personnel");
        employes.setTableName("EMPLOYE");
        employes.setIndexFieldNames("matricule");
        rp.dataset = &employes;
        detail = rp.addBand(report::Band::Kind::Detail, "detail");
        // No title or heading takes room, so the 277 mm between the margins hold 13 lines. Four
        // pages take 52 of the 60 records and the fifth the last 8.
        detail->heightMm = 20;
        new report::DataText(*detail, "rpt_nom", "NOM");
    }

    testsupport::TestDatabase db{"morvic/schema.sql", "personnel"};
    data::Table employes;
    report::Report rp;
    report::Band* detail = nullptr;
};

// Layout in the background advances as events are processed, so this loop lets it run until it is
// finished. After 30 seconds it gives up without a failure; the caller has to check layingOut()
// itself.
void layOutTheRest(PreviewDialog& dialog)
{
    const QDeadlineTimer deadline(30000);
    while (dialog.layingOut() && !deadline.hasExpired())
        QApplication::processEvents();
}

TEST_F(LongListing, ThePreviewShowsTheFirstPageAndLaysTheNextOnesOutWhileItIsShown)
{
    const PreparedPages whole = rp.prepare();
    ASSERT_EQ(whole.pageCount(), 5);

    auto layout = std::make_unique<report::Layout>(rp);
    // The first page is laid out before the dialog takes over the Layout, so there is something to
    // show at once. The Layout works from the fixture's report, which outlives the dialog.
    layout->nextPage();
    PreviewDialog dialog(std::move(layout));
    dialog.show();
    EXPECT_EQ(pageLabel(dialog), "Page 1 / 1…");
    EXPECT_TRUE(dialog.layingOut());
    // Although page 1 is the last one known so far, the forward buttons stay enabled while layout
    // goes on, since more pages may follow.
    EXPECT_TRUE(dialog.findChild<QAbstractButton*>("bc_suivante")->isEnabled());
    EXPECT_TRUE(dialog.findChild<QAbstractButton*>("bc_derniere")->isEnabled());
    // Paging on lays the next page out at once.
    click(dialog, "bc_suivante");
    EXPECT_EQ(pageLabel(dialog), "Page 2 / 2…");
    // The rest comes while the user reads.
    layOutTheRest(dialog);
    EXPECT_FALSE(dialog.layingOut());
    EXPECT_EQ(pageLabel(dialog), "Page 2 / 5");
    EXPECT_TRUE(dialog.findChild<QAbstractButton*>("bc_derniere")->isEnabled());
    EXPECT_TRUE(dialog.pages() == whole);
}

TEST_F(LongListing, WhatNeedsEveryPageWaitsForTheLastOne)
{
    const PreparedPages whole = rp.prepare();
    QTemporaryDir dir;
    struct Case {
        const char* name;
        std::function<void(PreviewDialog&)> action;
        std::function<void(PreviewDialog&)> check;
    };
    // No events are processed between the action and its check, so the pages must come from the
    // action itself, not from background layout. Going to the last page, saving and asking for all
    // pages need the full five. Showing page 4 lays out just as far as that and leaves the count
    // open, hence the ellipsis.
    const Case cases[] = {
        {"the last page", [](PreviewDialog& d) { click(d, "bc_derniere"); },
         [](PreviewDialog& d) { EXPECT_EQ(pageLabel(d), "Page 5 / 5"); }},
        {"a page further on", [](PreviewDialog& d) { d.showPage(4); },
         [](PreviewDialog& d) { EXPECT_EQ(pageLabel(d), "Page 4 / 4…"); }},
        {"saving", [&](PreviewDialog& d) { d.save(dir.filePath("liste.etat")); },
         [&](PreviewDialog&) { EXPECT_TRUE(PreparedPages::load(dir.filePath("liste.etat")) == whole); }},
        {"every page", [](PreviewDialog& d) { d.pages(); },
         [&](PreviewDialog& d) { EXPECT_EQ(d.pageCount(), 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case takes a new Layout because the dialog takes ownership of it. After the
        // showPage(4) case the table is left partway through, so the next Layout must start again
        // from the first record.
        auto layout = std::make_unique<report::Layout>(rp);
        layout->nextPage();
        PreviewDialog dialog(std::move(layout));
        dialog.show();
        c.action(dialog);
        c.check(dialog);
    }
}

TEST_F(LongListing, AnErrorAfterTheFirstPageClosesThePreviewAndIsThrownByIt)
{
    // The summary band prints after the last record, so its unknown field goes unnoticed on page
    // 1. The error arises while the modal dialog is open, and preview() must close it and then
    // throw the error to its caller.
    report::Band* summary = rp.addBand(report::Band::Kind::Summary, "total");
    new report::DataText(*summary, "rpt_prime", "PRIME");
    // Were the preview to stay open, it is closed for the test to end.
    QObject watch;
    // The timer is bound to watch, which is destroyed when the test ends. That cancels the timer,
    // so a passing test leaves nothing behind to report a failure during a later one.
    QTimer::singleShot(20000, &watch, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
        ADD_FAILURE() << "the preview stayed open";
    });
    try {
        rp.preview();
        ADD_FAILURE() << "no error";
    } catch (const data::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Champ inconnu dans l'état : PRIME"));
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(Preview, PagesThroughTheReport)
{
    PreviewDialog dialog(pagesSaying({"un", "deux", "trois"}));
    dialog.show();
    struct Step {
        const char* button;
        const char* label;
        bool backEnabled;
        bool forwardEnabled;
    };
    // The first step has no button and checks the state on opening. Both back buttons are disabled
    // on page 1 and both forward ones on page 3; page 2 enables all four.
    const Step steps[] = {
        {nullptr, "Page 1 / 3", false, true},       {"bc_suivante", "Page 2 / 3", true, true},
        {"bc_derniere", "Page 3 / 3", true, false}, {"bc_precedente", "Page 2 / 3", true, true},
        {"bc_premiere", "Page 1 / 3", false, true}, {"bc_suivante", "Page 2 / 3", true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button ? s.button : "start");
        if (s.button)
            click(dialog, s.button);
        EXPECT_EQ(pageLabel(dialog), s.label);
        EXPECT_EQ(dialog.findChild<QAbstractButton*>("bc_premiere")->isEnabled(), s.backEnabled);
        EXPECT_EQ(dialog.findChild<QAbstractButton*>("bc_precedente")->isEnabled(), s.backEnabled);
        EXPECT_EQ(dialog.findChild<QAbstractButton*>("bc_suivante")->isEnabled(), s.forwardEnabled);
        EXPECT_EQ(dialog.findChild<QAbstractButton*>("bc_derniere")->isEnabled(), s.forwardEnabled);
    }
    // A number past the end goes to the last page instead of failing.
    dialog.showPage(9);
    EXPECT_EQ(dialog.pageNumber(), 3);
}

TEST(Preview, FitsAScreenOf1024By768WithEveryCommandInSight)
{
    PreviewDialog dialog(pagesSaying({"un", "deux"}));
    // The screen less a window frame of 4 pixels each side and a caption of 19.
    const QSize inside(1024 - 8, 768 - 27);
    // The layout's minimum size has to fit the 1016 by 741 pixels left inside the frame. The
    // dialog is then shrunk to exactly that minimum, its tightest case.
    const QSize least = dialog.layout()->minimumSize();
    EXPECT_LE(least.width(), inside.width());
    EXPECT_LE(least.height(), inside.height());
    dialog.resize(least);
    dialog.show();
    // Lets the resize and the layout take effect; before that the children may still have their
    // old positions.
    QApplication::processEvents();
    ASSERT_EQ(dialog.size(), least);
    const QList<QWidget*> commands = dialog.findChildren<QWidget*>(QRegularExpression("^(bc|ed|lb)_"));
    // Guards the loop below, which would pass on an empty list. Adding or removing a widget with
    // one of these prefixes means changing this count.
    ASSERT_EQ(commands.size(), 13);
    for (const QWidget* w : commands) {
        SCOPED_TRACE(w->objectName().toStdString());
        // Commands may be nested in other widgets, so their position is converted to the dialog's
        // coordinates. Being inside is not enough: each must also keep its own minimum width, so
        // that its text is not squeezed.
        const QRect place(w->mapTo(&dialog, QPoint(0, 0)), w->size());
        EXPECT_TRUE(dialog.rect().contains(place)) << place.x() << "," << place.y() << " " << place.width();
        EXPECT_GE(w->width(), w->minimumSizeHint().width());
    }
}

TEST(Preview, ZoomsByPercentToTheWholePageOrToTheWholeWidth)
{
    PreviewDialog dialog(pagesSaying({"un"}));
    dialog.resize(900, 700);
    dialog.show();
    auto* scroll = dialog.findChild<QScrollArea*>("sb_page");
    // At 100 percent the page has its real width on screen: at 96 dpi, 210 / 25.4 * 96 = 793.7,
    // cut to 793 pixels. At 50 percent it is 396.
    const double pixelsPerMm = dialog.logicalDpiX() / 25.4;
    QWidget* page = scroll->widget();
    EXPECT_EQ(page->width(), int(210 * pixelsPerMm));

    dialog.findChild<QSpinBox*>("ed_zoom")->setValue(50);
    EXPECT_EQ(dialog.zoomPercent(), 50);
    EXPECT_EQ(page->width(), int(210 * pixelsPerMm / 2));

    click(dialog, "bc_pageEntiere");
    // The upper bound checks that nothing needs scrolling, the lower one that the page fills more
    // than nine tenths of the height. The zoom box must follow the computed percentage, though
    // nobody typed it.
    EXPECT_LE(page->height(), scroll->viewport()->height());
    EXPECT_GT(page->height(), scroll->viewport()->height() * 9 / 10);
    EXPECT_EQ(dialog.findChild<QSpinBox*>("ed_zoom")->value(), dialog.zoomPercent());

    click(dialog, "bc_pleineLargeur");
    EXPECT_LE(page->width(), scroll->viewport()->width());
    EXPECT_GT(page->width(), scroll->viewport()->width() * 9 / 10);
    // A portrait page as wide as this window is taller than its view, so fitting the width must
    // not shrink it to the height as well.
    EXPECT_GT(page->height(), scroll->viewport()->height());
}

TEST(Preview, SavesLoadsAndExportsThePreparedReport)
{
    QTemporaryDir dir;
    PreviewDialog first(pagesSaying({"un", "deux"}));
    first.save(dir.filePath("deux.etat"));
    first.exportPdf(dir.filePath("deux.pdf"));
    QFile pdf(dir.filePath("deux.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");

    // Starts with a different report and page count, so the new label and the equality below can
    // only come from the loaded file replacing the old pages.
    PreviewDialog other(pagesSaying({"seul"}));
    other.show();
    EXPECT_EQ(pageLabel(other), "Page 1 / 1");
    other.load(dir.filePath("deux.etat"));
    EXPECT_EQ(pageLabel(other), "Page 1 / 2");
    EXPECT_TRUE(other.pages() == first.pages());
}

} // namespace
