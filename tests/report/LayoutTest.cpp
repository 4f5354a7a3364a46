/*
 * Lays out small reports from in-memory band trees and checks where each text lands: page,
 * position, width, font, cut or wrapped form. The fixture builds one report of six bands over an
 * employee table in a test database, and the tests then adjust band heights, items or rows before
 * calling prepare() or driving a Layout themselves. Expected positions follow from the bands'
 * heights: printing starts 10 mm from the top and left, and no band may pass 287 mm. The last
 * group of cases builds its own one-band report without a dataset, to look at neighbouring texts
 * on a line.
 */
#include "report/Band.h"
#include "report/DataText.h"
#include "report/Expression.h"
#include "report/Label.h"
#include "report/Layout.h"
#include "report/Report.h"
#include "report/ReportFixture.h"
#include "report/SystemDate.h"

#include "data/Error.h"
#include "data/Query.h"
#include "data/Table.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <gtest/gtest.h>

using report::Band;
using report::PreparedPages;
using report::PrintItem;
using reporttest::find;
using reporttest::trail;
using testsupport::TestDatabase;

namespace {

// A staff listing grouped by department: title, column heading, department heading,
// one line per employee with a running total, department total, grand total.
class GroupedListing : public ::testing::Test {
protected:
    // Runs before each test, so every one starts from the same five rows and a freshly built
    // report. Albert, Bernard and Claude are in A, Denise in B, Emile in C. The subtotals are
    // therefore 3000, 50 and 10000, and the grand total is 13050.
    void SetUp() override
    {
        // Claude's null salary is deliberate in its effect: sums must pass over it, so the running
        // total reads 3000 on both Bernard's line and Claude's.
        for (const char* sql : {"insert into employe values ('001', 'Albert', 1000, 'A')",
                                "insert into employe values ('002', 'Bernard', 2000, 'A')",
                                "insert into employe values ('003', 'Claude', null, 'A')",
                                "insert into employe values ('004', 'Denise', 50, 'B')",
                                "insert into employe values ('005', 'Emile', 10000, 'C')"})
            db.exec(sql);
        // Must be the same name as the one given to the TestDatabase member below, which is how
        // the table finds its connection.
        employes.setDatabaseName("personnel");
        employes.setTableName("EMPLOYE");
        // Sorting on codesce first keeps the rows of a department together; a group changes when
        // its expression changes from one record to the next, so unsorted rows would open the same
        // department several times.
        employes.setIndexFieldNames("codesce;matricule");
        rp.dataset = &employes;

        title = rp.addBand(Band::Kind::Title, "titre");
        title->heightMm = 20;
        new report::Label(*title, "lb_titre", "Employés");
        heading = rp.addBand(Band::Kind::ColumnHeader, "colonnes");
        heading->heightMm = 10;
        new report::Label(*heading, "lb_nom", "Nom");
        group = rp.addBand(Band::Kind::GroupHeader, "enteteService");
        group->heightMm = 10;
        // Field names are written here in mixed case ("codeSce", "SALAIRE", "salaire", "nom") on
        // purpose of coverage: expressions and data texts have to find the column whatever the
        // case.
        group->expression = "codeSce";
        auto* code = new report::DataText(*group, "rpt_codeSce", "CODESCE");
        code->leftMm = 2;
        detail = rp.addBand(Band::Kind::Detail, "detail");
        auto* nom = new report::DataText(*detail, "rpt_nom", "nom");
        nom->leftMm = 10;
        // This sum has no reset, so it runs on across departments: 1000, 3000, 3000, 3050, 13050.
        running = new report::Expression(*detail, "rpc_cumul", "sum(SALAIRE)");
        running->leftMm = 100;
        footer = rp.addBand(Band::Kind::GroupFooter, "piedService");
        footer->heightMm = 10;
        // Ties the footer to its group heading, so that it prints when codeSce changes and after
        // the last record.
        group->groupFooter = footer;
        auto* sousTotal = new report::Expression(*footer, "rpc_sousTotal", "SUM(salaire)");
        // Starts the subtotal again once printed. Without it, B would show 3 050,00 F instead of
        // 50,00 F.
        sousTotal->resetAfterPrint = true;
        sousTotal->mask = "# ##0.00 F";
        auto* summary = rp.addBand(Band::Kind::Summary, "total");
        summary->heightMm = 10;
        auto* total = new report::Expression(*summary, "rpc_total", "Sum(Salaire)");
        total->mask = "# ##0.00 F";
    }

    // Declared before the table and the report because members are destroyed in reverse order: the
    // report goes first, then the table, and the database they read from last.
    TestDatabase db{"morvic/schema.sql", "personnel"};
    data::Table employes;
    report::Report rp;
    // Kept from SetUp so that a test can change a band's height or frame, or delete the band,
    // before it prepares the report.
    Band* title = nullptr;
    Band* heading = nullptr;
    Band* group = nullptr;
    Band* detail = nullptr;
    Band* footer = nullptr;
    report::Expression* running = nullptr;
};

// Only the detail height varies between the cases. Each expected entry is "page:text" in printing
// order; the space in "1: 50,00 F" comes from the mask, whose thousands separator stays when there
// are no thousands.
TEST_F(GroupedListing, PrintsEachBandWhereItsKindSaysAndBreaksPagesBetweenBands)
{
    struct Case {
        const char* name;
        double detailMm;
        QStringList expected;
    };
    // With 10 mm lines everything fits: 20 of title, 10 of column heading, three group headings,
    // five lines, three footers and the summary end at 160 mm. In the other cases the column
    // heading comes back on page 2 but the title does not, and neither does the heading of a group
    // that is continued.
    const Case cases[] = {
        {"one page",
         10,
         {"1:Employés", "1:Nom", "1:A", "1:Albert", "1:1000", "1:Bernard", "1:3000", "1:Claude", "1:3000",
          "1:3 000,00 F", "1:B", "1:Denise", "1:3050", "1: 50,00 F", "1:C", "1:Emile", "1:13050", "1:10 000,00 F",
          "1:13 050,00 F"}},
        // Group heading B ends page 1 at 250 mm; Denise's 60 mm would pass 287 mm.
        {"break inside a group",
         60,
         {"1:Employés", "1:Nom", "1:A", "1:Albert", "1:1000", "1:Bernard", "1:3000", "1:Claude", "1:3000",
          "1:3 000,00 F", "1:B", "2:Nom", "2:Denise", "2:3050", "2: 50,00 F", "2:C", "2:Emile", "2:13050",
          "2:10 000,00 F", "2:13 050,00 F"}},
        // Claude ends at 284 mm: the total of A goes to the next page, still A's alone.
        {"group footer that does not fit",
         78,
         {"1:Employés", "1:Nom", "1:A", "1:Albert", "1:1000", "1:Bernard", "1:3000", "1:Claude", "1:3000",
          "2:Nom", "2:3 000,00 F", "2:B", "2:Denise", "2:3050", "2: 50,00 F", "2:C", "2:Emile", "2:13050",
          "2:10 000,00 F", "2:13 050,00 F"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        detail->heightMm = c.detailMm;
        EXPECT_EQ(trail(rp.prepare()), c.expected);
    }
}

// Uses the 78 mm lines of the third case above, where page 1 ends after Claude and the footer of A
// opens page 2 under the column heading.
TEST_F(GroupedListing, PlacesBandsDownThePageFromTheTopMargin)
{
    detail->heightMm = 78;
    const PreparedPages pages = rp.prepare();
    struct Case {
        const char* text;
        int occurrence;
        int page;
        double xMm;
        double yMm;
    };
    // x is the 10 mm margin plus the item's leftMm, so "A" with 2 stands at 12 and "1000" with 100
    // at 110. On page 2 the heading takes 10 to 20, the total of A 20 to 30, B 30 to 40, Denise 40
    // to 118, her total to 128, C to 138, Emile to 216 and his total to 226, where the grand total
    // starts.
    const Case cases[] = {
        {"Employés", 0, 1, 10, 10}, {"Nom", 0, 1, 10, 30},      {"A", 0, 1, 12, 40},
        {"Albert", 0, 1, 20, 50},   {"1000", 0, 1, 110, 50},      {"Claude", 0, 1, 20, 206},
        {"Nom", 1, 2, 10, 10},      {"3 000,00 F", 0, 2, 10, 20}, {"B", 0, 2, 12, 30},
        {"Denise", 0, 2, 20, 40},   {"13 050,00 F", 0, 2, 10, 226},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const reporttest::Placed p = find(pages, c.text, c.occurrence);
        // Stops the test when the text was not found, since the lines below read through the
        // pointer.
        ASSERT_NE(p.text, nullptr);
        EXPECT_EQ(p.page, c.page);
        EXPECT_NEAR(p.text->xMm, c.xMm, 1e-9);
        EXPECT_NEAR(p.text->yMm, c.yMm, 1e-9);
    }
    ASSERT_EQ(pages.pageCount(), 2);
}

// The last text of each page shows that the page was handed over whole. At 60 mm per line, page 1
// closes with the heading of B, because Denise would end at 310 mm, and page 2 closes with the
// grand total.
TEST_F(GroupedListing, TellsEachPageAsSoonAsItIsComplete)
{
    detail->heightMm = 60;
    report::Layout layout(rp);
    QStringList told;
    layout.pageDone = [&](int number, const report::PreparedPage& page) {
        told << QString::number(number) + u':' + page.texts.back().text;
    };
    layout.run();
    EXPECT_EQ(told, QStringList({"1:B", "2:13 050,00 F"}));
}

// Drives the layout by hand: nextPage() returns true for each page it produces and false once
// there is nothing left.
TEST_F(GroupedListing, APageAtATimeGivesThePagesOfAWholeRun)
{
    detail->heightMm = 60;
    const PreparedPages whole = rp.prepare();
    ASSERT_EQ(whole.pageCount(), 2);
    report::Layout layout(rp);
    QStringList told;
    layout.pageDone = [&](int number, const report::PreparedPage&) { told << QString::number(number); };
    QStringList seen;
    // The dot marks that complete() was already true when the page came back. "2." thus says that
    // the last page is known as the last at once, without a further call that yields nothing.
    while (layout.nextPage())
        seen << QString::number(layout.pages().pageCount()) + (layout.complete() ? QStringLiteral(".") : QString());
    EXPECT_EQ(seen, QStringList({"1", "2."}));
    EXPECT_EQ(told, QStringList({"1", "2"}));
    EXPECT_FALSE(layout.nextPage());
    EXPECT_TRUE(layout.pages() == whole);
}

// Without records no group heading, line or group footer prints, and the summary's sum is 0 rather
// than blank.
TEST_F(GroupedListing, AnEmptyDatasetStillGivesOnePageWithTitleHeadingsAndZeroTotals)
{
    db.exec("delete from employe");
    EXPECT_EQ(trail(rp.prepare()), QStringList({"1:Employés", "1:Nom", "1: 0,00 F"}));

    // The same empty table now gives no page at all, not even the title.
    rp.printIfEmpty = false;
    EXPECT_TRUE(rp.prepare().isEmpty());
}

// The report starts without a dataset, so the run only works if the handler is called before the
// records are read.
TEST_F(GroupedListing, TheBeforePrintHandlerBindsTheDatasetOrCancelsTheRun)
{
    rp.dataset = nullptr;
    detail->heightMm = 10;
    int calls = 0;
    rp.beforePrint = [&](report::Report& sender, bool&) {
        ++calls;
        sender.dataset = &employes;
    };
    EXPECT_EQ(rp.prepare().pageCount(), 1);
    EXPECT_TRUE(find(rp.prepare(), "Emile").text);
    // One call for each prepare(), including the second, when the dataset was already bound by the
    // first.
    EXPECT_EQ(calls, 2);

    // Clearing the flag cancels the run even though the dataset is still bound and has rows.
    rp.beforePrint = [](report::Report&, bool& print) { print = false; };
    EXPECT_TRUE(rp.prepare().isEmpty());
}

// The running and grand totals have no reset of their own, so a second run on the same report
// would start from 13050 if the sums were carried over.
TEST_F(GroupedListing, SumsStartAgainAtEachRun)
{
    const QString first = trail(rp.prepare()).join(u',');
    EXPECT_EQ(trail(rp.prepare()).join(u','), first);
}

// Thirty rows in a single department, each with a salary of 1, numbered so that the name tells the
// rank: E013 is the thirteenth line.
TEST_F(GroupedListing, ManyRecordsFillPageAfterPage)
{
    db.exec("delete from employe");
    for (int i = 1; i <= 30; ++i)
        db.exec(QString("insert into employe values ('%1', 'E%1', 1, 'A')").arg(i, 3, 10, QLatin1Char('0')));
    // Without the group bands only the title, the column heading, the lines and the summary take
    // up height, which makes the count per page simple.
    delete footer;
    delete group;
    detail->heightMm = 20;
    const PreparedPages pages = rp.prepare();
    // 247 mm under the headings of page 1 hold 12 lines, 267 mm of the next pages 13.
    ASSERT_EQ(pages.pageCount(), 3);
    EXPECT_EQ(find(pages, "E012").page, 1);
    EXPECT_EQ(find(pages, "E013").page, 2);
    EXPECT_EQ(find(pages, "E025").page, 2);
    EXPECT_EQ(find(pages, "E026").page, 3);
    EXPECT_EQ(find(pages, " 30,00 F").page, 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(pages.pageAt(p).texts.front().text, p == 0 ? "Employés" : "Nom") << p;
}

TEST_F(GroupedListing, ExpressionsReadTheCurrentRecord)
{
    struct Case {
        const char* expression;
        const char* mask;
        QString expected;
    };
    // All are evaluated on Bernard, in A with a salary of 2000. 2000 / 300 shows that the mask
    // rounds, to 6,67, and two quotes inside a string stand for one.
    const Case cases[] = {
        {"IF(salaire>1500,'haut','bas')", "", "haut"},
        {"IF(SALAIRE <= 1500,'haut','bas')", "", "bas"},
        {"if(nom='Bernard' and codeSce='A','oui','non')", "", "oui"},
        {"IF(nom='Albert' or codeSce='B','oui','non')", "", "non"},
        {"IF(not (salaire <> 2000),'oui','non')", "", "oui"},
        {"salaire * 2 + 1", "", "4001"},
        {"salaire / 8", "", "250"},
        {"salaire / 300", "# ##0.00 F", " 6,67 F"},
        {"-salaire", "# ##0.00 F", "-2 000,00 F"},
        {"nom + ' (' + codesce + ')'", "", "Bernard (A)"},
        {"'l''an'", "", "l'an"},
        {"", "", ""},
    };
    // The first record is Albert, so a single next() reaches Bernard. The expressions are then
    // read directly, without preparing the report.
    employes.open();
    employes.next();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        report::Expression e(*detail, "rpc_essai", c.expression);
        e.mask = c.mask;
        EXPECT_EQ(e.text(), c.expected);
    }
}

// The same report is prepared again after each failure, so a run that throws must leave it fit for
// the next one.
TEST_F(GroupedListing, AWrongExpressionOrFieldIsAFrenchError)
{
    struct Case {
        QString expression;
        const char* message;
    };
    const char* const tooLong = "Expression trop longue : plus de 1000 opérations ou parenthèses";
    // Integers are held to 64 bits. 9223372036854775807 is the highest, 4294967296 squared is
    // 2^64, and 4611686018427387904 is 2^62: it fits for the first record and overflows when the
    // second brings the sum to 2^63. The last three are one past the limit of 1000, by
    // parentheses, by additions and by "not".
    const Case cases[] = {
        {"SUM(salaire", "Expression incorrecte : SUM(salaire"},
        {"salaire >", "Expression incorrecte : salaire >"},
        {"MOYENNE(salaire)", "Fonction inconnue dans l'expression : MOYENNE"},
        {"prime + 1", "Champ inconnu dans l'expression : prime"},
        {"9223372036854775807 + 1", "Dépassement de capacité dans une expression"},
        {"-9223372036854775807 - 2", "Dépassement de capacité dans une expression"},
        {"4294967296 * 4294967296", "Dépassement de capacité dans une expression"},
        {"SUM(4611686018427387904)", "Dépassement de capacité dans une expression"},
        {"SUM(salaire * 10000000000000000.0)", "Dépassement de capacité dans une expression"},
        {QString("(").repeated(1001) + "salaire" + QString(")").repeated(1001), tooLong},
        {"salaire" + QString(" + 1").repeated(1001), tooLong},
        {QString("not ").repeated(1001) + "salaire", tooLong},
    };
    employes.open();
    for (const Case& c : cases) {
        // Only the first 40 characters are traced, as the longest expressions run to thousands.
        SCOPED_TRACE(c.expression.left(40).toStdString());
        running->expression = c.expression;
        try {
            rp.prepare();
            ADD_FAILURE() << "no error";
        } catch (const data::Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    // Puts a valid expression back, so that the only thing left to fail is the unknown field of
    // the data text, which has its own message.
    running->expression = "salaire";
    new report::DataText(*detail, "rpt_prime", "PRIME");
    try {
        rp.prepare();
        ADD_FAILURE() << "no error";
    } catch (const data::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Champ inconnu dans l'état : PRIME"));
    }
}

// The item's right edge is 150 + 30 = 180 mm from the band's left, hence 190 on the page. The text
// is only as wide as its content, so a longer number starts further left.
TEST_F(GroupedListing, RightAlignedItemsKeepTheirRightEdge)
{
    detail->heightMm = 10;
    running->alignment = PrintItem::Alignment::Right;
    running->leftMm = 150;
    running->widthMm = 30;
    const PreparedPages pages = rp.prepare();
    for (const char* text : {"1000", "3050", "13050"}) {
        SCOPED_TRACE(text);
        const reporttest::Placed p = find(pages, text);
        ASSERT_TRUE(p.text);
        EXPECT_NEAR(p.text->xMm + p.text->widthMm, 10 + 180, 1e-9);
        EXPECT_EQ(p.text->alignment, Qt::AlignRight);
    }
    EXPECT_LT(find(pages, "1000").text->widthMm, find(pages, "13050").text->widthMm);
    EXPECT_GT(find(pages, "1000").text->widthMm, 0);
}

TEST_F(GroupedListing, ItemsTakeTheirFontSizeAndWrapWhenAsked)
{
    detail->heightMm = 10;
    auto* note = new report::Label(*title, "lb_note", "un texte bien trop long pour tenir sur une seule ligne");
    note->topMm = 5;
    note->font = QFont("Arial", 12, QFont::Bold);
    struct Case {
        const char* name;
        bool autoSize;
        bool wordWrap;
        double widthMm;
        bool wrapped;
    };
    // Automatic sizing wins over word wrap as long as the text fits in the band, so the last case
    // stays on one line despite wordWrap. With a fixed width of 30 mm the text keeps that width,
    // and wrapping makes it at least three lines of 4.5 mm.
    const Case cases[] = {
        {"sized to the text", true, false, 30, false},
        {"fixed width, cut", false, false, 30, false},
        {"fixed width, wrapped", false, true, 30, true},
        {"sized but wrapped at the band's edge", true, true, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        note->autoSize = c.autoSize;
        note->wordWrap = c.wordWrap;
        note->widthMm = c.widthMm;
        const report::PreparedPages pages = rp.prepare();
        const reporttest::Placed p = find(pages, note->caption);
        ASSERT_TRUE(p.text);
        EXPECT_EQ(p.text->font.family(), "Arial");
        EXPECT_EQ(p.text->font.pointSize(), 12);
        EXPECT_TRUE(p.text->font.bold());
        EXPECT_EQ(p.text->wordWrap, c.wrapped);
        if (c.autoSize)
            EXPECT_GT(p.text->widthMm, 30);
        else
            EXPECT_DOUBLE_EQ(p.text->widthMm, 30);
        if (c.wrapped)
            EXPECT_GE(p.text->heightMm, 3 * 4.5);
        else
            EXPECT_DOUBLE_EQ(p.text->heightMm, 4.5);
    }
}

// A text sized to its content may grow to the right only up to the next text on its line. Past
// that it is cut with "…", or wrapped if wordWrap is set.
TEST(TextsSizedToTheirContent, StopWhereTheNextTextOfTheirLineBegins)
{
    const QString title = QStringLiteral("Fournisseurs d'immobilisations et comptes rattachés");
    struct Neighbour {
        const char* text;
        double edgeMm;  // left edge, or right edge when right-aligned
        bool right;
        double topMm;
    };
    struct Case {
        const char* name;
        std::vector<Neighbour> neighbours;
        bool wordWrap;
        double stopMm;  // from the band's left edge; 0 when the title prints whole on one line
    };
    // A negative stop means that it is read from the result, since a right-aligned figure begins
    // where its width puts it. In "the nearest of two" the farther neighbour is created first, so
    // the order of creation cannot decide the stop. The neighbour at 6.6 mm lies below the title's
    // line, which starts at 2 mm, and does not limit it.
    const Case cases[] = {
        {"alone", {}, false, 0},
        {"a label further right on the line", {{"Total", 40, false, 2}}, false, 40},
        {"the nearest of two", {{"Solde", 70, false, 3}, {"Total", 40, false, 1}}, false, 40},
        {"a figure growing back from its right edge", {{"1 234 567,80 F", 90, true, 2}}, false, -1},
        {"a text on the next line", {{"Total", 40, false, 6.6}}, false, 0},
        {"a text starting left of it", {{"N°", 2, false, 2}}, false, 0},
        {"wrapped instead of cut", {{"Total", 40, false, 2}}, true, 40},
        {"the band's edge", {}, false, 190},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        report::Report rp;
        Band* band = rp.addBand(Band::Kind::Title, "titre");
        band->heightMm = 20;
        // One title is shorter than the band, so the case of the band's edge repeats it three
        // times to reach 190 mm.
        auto* long_ = new report::Label(*band, "lb_long", c.stopMm == 190 ? title + u' ' + title + u' ' + title : title);
        long_->leftMm = 10;
        long_->topMm = 2;
        long_->wordWrap = c.wordWrap;
        for (const Neighbour& n : c.neighbours) {
            auto* other = new report::Label(*band, "lb_voisin", QString::fromUtf8(n.text));
            other->leftMm = n.right ? n.edgeMm - 20 : n.edgeMm;
            other->topMm = n.topMm;
            other->alignment = n.right ? PrintItem::Alignment::Right : PrintItem::Alignment::Left;
        }
        const PreparedPages pages = rp.prepare();
        ASSERT_EQ(pages.pageCount(), 1);
        const auto texts = pages.pageAt(0).texts;
        ASSERT_EQ(texts.size(), c.neighbours.size() + 1);
        // Texts come out in the order their items were created: the title first, then the
        // neighbours.
        const report::PreparedText& t = texts[0];
        EXPECT_DOUBLE_EQ(t.xMm, 20);
        // A figure's text begins where the layout put it: the title stops there.
        const double stopMm = c.stopMm < 0 ? texts[1].xMm - 10 : c.stopMm;
        // The neighbours must print whole; only the title gives way.
        for (size_t i = 1; i < texts.size(); ++i)
            EXPECT_EQ(texts[i].text, QString::fromUtf8(c.neighbours[i - 1].text));
        if (stopMm == 0) {
            EXPECT_EQ(t.text, long_->caption);
            EXPECT_FALSE(t.wordWrap);
        } else if (c.wordWrap) {
            EXPECT_EQ(t.text, long_->caption);
            EXPECT_TRUE(t.wordWrap);
            EXPECT_LE(t.xMm + t.widthMm, 10 + stopMm + 1e-9);
            EXPECT_GE(t.heightMm, 2 * 4.5);
        } else {
            // Cut, and seen to be: it ends with "…", after a start of the title.
            ASSERT_TRUE(t.text.endsWith(u'…')) << t.text.toStdString();
            const QString start = t.text.chopped(1);
            EXPECT_TRUE(long_->caption.startsWith(start)) << t.text.toStdString();
            EXPECT_LT(start.size(), long_->caption.size());
            EXPECT_FALSE(start.endsWith(u' '));
            EXPECT_LE(t.xMm + t.widthMm, 10 + stopMm + 1e-9);
            // The cut may not be too early either: the text has to come within 5 mm of the stop.
            EXPECT_GT(t.xMm + t.widthMm, 10 + stopMm - 5);
        }
    }
}

// A frame line runs along the band's edge over its full width, from 10 to 200 mm.
TEST_F(GroupedListing, BandLinesAndTheSystemDate)
{
    detail->heightMm = 10;
    title->frame.bottom = true;
    footer->frame.top = true;
    auto* date = new report::SystemDate(*title, "rps_dateJour");
    date->leftMm = 120;
    const PreparedPages pages = rp.prepare();
    const reporttest::Placed d = find(pages, QDate::currentDate().toString("dd/MM/yyyy"));
    ASSERT_TRUE(d.text);
    EXPECT_DOUBLE_EQ(d.text->xMm, 130);
    // The title ends at 30 mm. With 10 mm lines the footers of A, B and C start at 80, 110 and 140
    // mm, one rule for each.
    const std::vector<report::PreparedRule> expected = {
        {10, 30, 200, 30}, {10, 80, 200, 80}, {10, 110, 200, 110}, {10, 140, 200, 140}};
    EXPECT_EQ(pages.pageAt(0).rules, expected);
}

} // namespace
