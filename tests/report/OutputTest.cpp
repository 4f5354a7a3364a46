/*
 * Checks what happens to pages once they are laid out: exported to PDF, saved and loaded, spilled
 * to a temporary file, or painted on an image. The pages are built by hand, so these tests need
 * neither a database nor a layout run. The PDF is read back with the command-line programs
 * pdftotext, pdfinfo and pdffonts, which must be installed. Saved pages are compared with the
 * originals by equality, and the painted image is probed pixel by pixel.
 */
#include "report/PageRenderer.h"
#include "report/PdfExport.h"
#include "report/PreparedPages.h"

#include "data/Error.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using report::PreparedPages;
using report::PreparedText;

namespace {

// Every text gets a box of 40 by 4.5 mm without word wrap. A right-aligned one therefore ends at
// xMm + 40, as "7000" does at 152.1 + 40 = 192.1 mm.
PreparedText text(double xMm, double yMm, const QString& s, Qt::Alignment alignment = Qt::AlignLeft, bool bold = false)
{
    QFont font("Arial", 10);
    font.setBold(bold);
    return {xMm, yMm, 40, 4.5, s, font, alignment, false};
}

// The two pages of a small listing, as the layout gives them.
std::vector<report::PreparedPage> listingPages()
{
    // The first page's rule leaves its thickness at the default and the second sets 0.5, so a save
    // that dropped the thickness would be noticed.
    return {{{text(12.1, 12.1, "Liste des employés", Qt::AlignLeft, true), text(12.1, 31.9, "Durand"),
              text(152.1, 31.9, "7000", Qt::AlignRight), text(12.1, 42.5, "Martin")},
             {{10, 29.8, 200, 29.8}}},
            {{text(12.1, 12.1, "Petit"), text(150, 22.7, "Total : 19500")}, {{10, 20.6, 200, 20.6, 0.5}}}};
}

PreparedPages listing()
{
    PreparedPages pages;
    for (const report::PreparedPage& p : listingPages())
        pages.append(p);
    return pages;
}

// Waits up to 30 seconds and returns the standard output as UTF-8. A program that cannot start,
// runs too long or exits with an error marks the test as failed, but what was read is still
// returned: the ASSERT macros need a function returning void.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(PdfExport, WritesEveryTextInPageOrderWithItsFontEmbedded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("listing.pdf");
    report::PdfExport::write(listing(), path, "Liste des employés");

    // pdftotext ends each page with a form feed, so two pages split into three parts, the last one
    // blank.
    const QStringList pages = run("pdftotext", {"-layout", path, "-"}).split(u'\f');
    ASSERT_GE(pages.size(), 2);
    const QStringList expected[] = {{"Liste des employés", "Durand", "7000", "Martin"}, {"Petit", "Total : 19500"}};
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p + 1);
        qsizetype at = 0;
        for (const QString& t : expected[p]) {
            // Searching from the previous find makes the order count. A missing text gives -1,
            // which fails the check, and max() keeps the old position so that the remaining texts
            // are still looked for properly.
            const qsizetype found = pages[p].indexOf(t, at);
            EXPECT_GE(found, at) << t.toStdString() << " in " << pages[p].toStdString();
            at = std::max(found, at);
        }
    }
    EXPECT_EQ(pages[2].trimmed(), QString());

    const QString info = run("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << info.toStdString();
    // A4 is 210 by 297 mm, or 595.28 by 841.89 points, so the height may read as 841.89 or rounded
    // to 842.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))) << info.toStdString();

    // Every font the file uses travels inside it: the first of the yes/no columns is "emb".
    const QStringList fonts = run("pdffonts", {path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    // The first two lines of pdffonts are column titles and were dropped. The pages ask for Arial,
    // yet LiberationSans is expected: the test relies on that font standing in for Arial on the
    // machine.
    for (const QString& line : fonts) {
        EXPECT_TRUE(line.contains("LiberationSans")) << line.toStdString();
        EXPECT_TRUE(line.contains(QRegularExpression("\\syes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"))) << line.toStdString();
    }
}

TEST(PdfExport, AFileThatCannotBeWrittenIsAFrenchError)
{
    try {
        report::PdfExport::write(listing(), "/nonexistent/folder/listing.pdf");
        ADD_FAILURE() << "no error";
    } catch (const data::Error& e) {
        EXPECT_TRUE(e.message().startsWith("Impossible")) << e.message().toStdString();
    }
}

TEST(PreparedPagesFile, SavedPagesLoadBackTheSame)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("listing.etat");
    std::vector<report::PreparedPage> laidOut = listingPages();
    // The listing has no wrapped or taller text, so one is added here; the landscape setting below
    // likewise checks that the page format is saved with the texts. Turned A4 is 297 mm wide.
    laidOut[1].texts[1].wordWrap = true;
    laidOut[1].texts[1].heightMm = 9;
    PreparedPages pages;
    for (const report::PreparedPage& p : laidOut)
        pages.append(p);
    pages.page.setOrientation(QPageLayout::Landscape);
    pages.save(path);
    const PreparedPages loaded = PreparedPages::load(path);
    EXPECT_TRUE(loaded == pages);
    EXPECT_EQ(loaded.pageWidthMm(), 297);
    ASSERT_EQ(loaded.pageCount(), 2);
    EXPECT_EQ(loaded.pageAt(0).texts[0].text, "Liste des employés");
    EXPECT_TRUE(loaded.pageAt(0).texts[0].font.bold());
    EXPECT_EQ(loaded.pageAt(0).texts[2].alignment, Qt::AlignRight);
    EXPECT_DOUBLE_EQ(loaded.pageAt(1).rules[0].thicknessMm, 0.5);
}

TEST(PreparedPagesFile, PagesKeptInATemporaryFileReadBackAsTheyWereLaidOut)
{
    // Pages of every kind of text: accents, empty, long, bold, right-aligned, wrapped; a blank page.
    std::vector<report::PreparedPage> laidOut;
    // The remainders mix the features: i % 7 repeats the text 0 to 6 times, giving an empty text
    // on page 0, 7 and so on, i % 5 sets wrapping and i % 3 removes the rules. Their cycles
    // differ, so the combinations vary from page to page.
    for (int i = 0; i < 40; ++i) {
        report::PreparedPage p = listingPages()[size_t(i % 2)];
        p.texts.push_back(text(20, 30 + i, QStringLiteral("Écriture n° %1 ").arg(i).repeated(i % 7)));
        p.texts.back().wordWrap = i % 5 == 0;
        if (i % 3 == 0)
            p.rules.clear();
        laidOut.push_back(p);
    }
    laidOut.emplace_back();
    // The limit of 1024 is low enough for these 41 pages to go to the temporary file, while the
    // two-page listing stays in memory under the default limit.
    PreparedPages pages(1024);
    for (const report::PreparedPage& p : laidOut)
        pages.append(p);
    EXPECT_TRUE(pages.spilled());
    EXPECT_FALSE(listing().spilled());
    ASSERT_EQ(pages.pageCount(), int(laidOut.size()));
    // Read in any order, as a preview pages back and forth.
    for (int i = pages.pageCount() - 1; i >= 0; --i)
        EXPECT_TRUE(pages.pageAt(i) == laidOut[size_t(i)]) << i;
    EXPECT_TRUE(pages.pageAt(7) == laidOut[7]);

    // A copy keeps the pages it was given when the other one is added to.
    const PreparedPages copy = pages;
    // The append comes after the copy was made: the original grows to 42 pages while the copy must
    // still end with the blank page, the 41st.
    pages.append(laidOut[3]);
    ASSERT_EQ(copy.pageCount(), int(laidOut.size()));
    ASSERT_EQ(pages.pageCount(), int(laidOut.size()) + 1);
    EXPECT_TRUE(pages.pageAt(pages.pageCount() - 1) == laidOut[3]);
    EXPECT_TRUE(copy.pageAt(copy.pageCount() - 1) == laidOut.back());
    EXPECT_FALSE(copy == pages);

    QTemporaryDir dir;
    pages.save(dir.filePath("long.etat"));
    EXPECT_TRUE(PreparedPages::load(dir.filePath("long.etat")) == pages);
    // Pages are numbered from 0 here, so the page count is itself the first index out of range.
    EXPECT_THROW(pages.pageAt(pages.pageCount()), std::out_of_range);
}

TEST(PreparedPagesFile, RefusesWhatIsNotACompletePreparedReport)
{
    QTemporaryDir dir;
    const QString whole = dir.filePath("whole.etat");
    listing().save(whole);
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    struct Case {
        const char* name;
        QByteArray content;
        const char* message;
    };
    // The first content does not begin like a prepared report, the second begins correctly but
    // stops halfway. The two get different messages, so the loader must notice a premature end
    // after accepting the beginning.
    const Case cases[] = {
        {"another kind of file", "%PDF-1.4 ...", "n'est pas un état préparé"},
        {"cut short", bytes.left(bytes.size() / 2), "est incomplet ou abîmé"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("essai.etat");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.content);
        // Closing writes out buffered data; without it load() could read a shorter file than the
        // case means to test.
        out.close();
        try {
            PreparedPages::load(path);
            ADD_FAILURE() << "no error";
        } catch (const data::Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
    EXPECT_THROW(PreparedPages::load(dir.filePath("absent.etat")), data::Error);
}

TEST(PageRenderer, DrawsRulesAndTextsWhereThePagePlacesThem)
{
    // 4 pixels to the millimetre, the paper's corner 20 pixels in.
    QImage image(900, 1250, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read. An A4 page takes 840 by
        // 1188 pixels at this scale, which leaves room for the 20 pixel offset on each side.
        QPainter painter(&image);
        report::PageRenderer::draw(painter, listing().pageAt(0), 4, QPointF(20, 20));
    }
    const auto dark = [&](double xMm, double yMm) { return qGray(image.pixel(int(20 + xMm * 4), int(20 + yMm * 4))) < 128; };
    // Tells whether any pixel of the rectangle, given in page millimetres, is darker than
    // mid-grey. Looking for ink in an area rather than at a point keeps the test independent of
    // the exact letter shapes.
    const auto inkIn = [&](double x1Mm, double y1Mm, double x2Mm, double y2Mm) {
        for (int y = int(20 + y1Mm * 4); y < int(20 + y2Mm * 4); ++y)
            for (int x = int(20 + x1Mm * 4); x < int(20 + x2Mm * 4); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(dark(100, 29.8));
    EXPECT_FALSE(dark(5, 29.8));
    EXPECT_TRUE(inkIn(12.1, 31.9, 40, 36.4));  // "Durand"
    // "7000" ends at the right edge of its box, 192.1 mm.
    EXPECT_TRUE(inkIn(182, 31.9, 192.1, 36.4));
    EXPECT_FALSE(inkIn(192.5, 31.9, 200, 36.4));
    // The left part of the same box must be blank, which shows that the figure is pushed to the
    // right and not merely inside its box. The last check covers the paper below the final text,
    // which ends at 47 mm.
    EXPECT_FALSE(inkIn(152, 31.9, 175, 36.4));
    EXPECT_FALSE(inkIn(10, 50, 200, 280));
}

} // namespace
