#include "report/Band.h"
#include "report/Label.h"
#include "report/PreviewDialog.h"
#include "report/Report.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QAbstractButton>
#include <QLayout>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using report::PreparedPages;
using report::PreviewDialog;

namespace {

PreparedPages pagesSaying(const QStringList& texts)
{
    PreparedPages pages;
    for (const QString& t : texts)
        pages.pages.push_back({{{12, 12, 40, 4.5, t, QFont("Arial", 10), Qt::AlignLeft, false}}, {}});
    return pages;
}

QString pageLabel(const PreviewDialog& dialog) { return dialog.findChild<QLabel*>("lb_page")->text(); }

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
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<PreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        seen = true;
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(dialog->windowTitle(), "Prévisualisation d'impression");
        EXPECT_EQ(pageLabel(*dialog), "Page 1 / 1");
        ASSERT_EQ(dialog->pageCount(), 1);
        EXPECT_EQ(dialog->pages().pages[0].texts[0].text, "Journal comptable");
        const QPoint centre = dialog->screen()->availableGeometry().center();
        EXPECT_LE((dialog->frameGeometry().center() - centre).manhattanLength(), 2);
        click(*dialog, "bc_fermer");
    });
    rp.preview();
    EXPECT_TRUE(seen);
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
    dialog.showPage(9);
    EXPECT_EQ(dialog.pageNumber(), 3);
}

TEST(Preview, FitsAScreenOf1024By768WithEveryCommandInSight)
{
    PreviewDialog dialog(pagesSaying({"un", "deux"}));
    // The screen less a window frame of 4 pixels each side and a caption of 19.
    const QSize inside(1024 - 8, 768 - 27);
    const QSize least = dialog.layout()->minimumSize();
    EXPECT_LE(least.width(), inside.width());
    EXPECT_LE(least.height(), inside.height());
    dialog.resize(least);
    dialog.show();
    QApplication::processEvents();
    ASSERT_EQ(dialog.size(), least);
    const QList<QWidget*> commands = dialog.findChildren<QWidget*>(QRegularExpression("^(bc|ed|lb)_"));
    ASSERT_EQ(commands.size(), 13);
    for (const QWidget* w : commands) {
        SCOPED_TRACE(w->objectName().toStdString());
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
    const double pixelsPerMm = dialog.logicalDpiX() / 25.4;
    QWidget* page = scroll->widget();
    EXPECT_EQ(page->width(), int(210 * pixelsPerMm));

    dialog.findChild<QSpinBox*>("ed_zoom")->setValue(50);
    EXPECT_EQ(dialog.zoomPercent(), 50);
    EXPECT_EQ(page->width(), int(210 * pixelsPerMm / 2));

    click(dialog, "bc_pageEntiere");
    EXPECT_LE(page->height(), scroll->viewport()->height());
    EXPECT_GT(page->height(), scroll->viewport()->height() * 9 / 10);
    EXPECT_EQ(dialog.findChild<QSpinBox*>("ed_zoom")->value(), dialog.zoomPercent());

    click(dialog, "bc_pleineLargeur");
    EXPECT_LE(page->width(), scroll->viewport()->width());
    EXPECT_GT(page->width(), scroll->viewport()->width() * 9 / 10);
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

    PreviewDialog other(pagesSaying({"seul"}));
    other.show();
    EXPECT_EQ(pageLabel(other), "Page 1 / 1");
    other.load(dir.filePath("deux.etat"));
    EXPECT_EQ(pageLabel(other), "Page 1 / 2");
    EXPECT_TRUE(other.pages() == first.pages());
}

} // namespace
