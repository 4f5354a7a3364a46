/*
 * Builds two reports, a trial balance and an employee listing, from bands and items, then checks
 * the prepared page for the text, position, font and rules expected. Each fixture's SetUp lays out
 * the bands and installs a beforePrint handler that gives the report and its data texts their
 * dataset. The tests insert their rows before calling prepare(), and compare the result in layout
 * order, band after band. Positions are worked out by hand from the band heights and a 10 mm
 * margin, so a change to a height or an offset shifts the numbers expected further down.
 */
#include "report/Band.h"
#include "report/DataText.h"
#include "report/Expression.h"
#include "report/Label.h"
#include "report/Report.h"
#include "report/ReportFixture.h"
#include "report/SystemDate.h"

#include "Cu_compte.h"
#include "data/Table.h"
#include "support/TestDatabase.h"
#include "ui/DataModule.h"

#include <QDate>
#include <gtest/gtest.h>

using report::Band;
using report::PreparedPages;
using report::PrintItem;
using testsupport::TestDatabase;

namespace {

// Where an item must stand: its page, its left edge (or its right edge when right-aligned)
// from the band's left edge, and its top from the top of the paper, in millimetres.
struct Expected {
    QString text;
    double edgeMm;
    bool right;
    double yMm;
    // The defaults suit items given no font of their own; only the trial balance's title line is
    // expected in 12 point bold.
    int pointSize = 10;
    bool bold = false;
};

// Compares by index, so expected must list the texts in the order they are laid out. ASSERT_
// leaves only this function: the calling test carries on after a failure here.
void expectPlaced(const PreparedPages& pages, const std::vector<Expected>& expected)
{
    ASSERT_EQ(pages.pageCount(), 1);
    const auto texts = pages.pageAt(0).texts;
    // The sizes must agree before the loop indexes both lists; on a mismatch the message lists the
    // texts actually laid out.
    ASSERT_EQ(texts.size(), expected.size()) << reporttest::trail(pages).join(u',').toStdString();
    for (size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        const report::PreparedText& t = texts[i];
        SCOPED_TRACE(e.text.toStdString());
        EXPECT_EQ(t.text, e.text);
        // The 10 is the left margin, as edgeMm counts from the band's edge. A right-aligned amount
        // with edge 93.1 must have its left plus its width at 103.1, whatever width it was given.
        EXPECT_NEAR(e.right ? t.xMm + t.widthMm : t.xMm, 10 + e.edgeMm, 1e-9);
        EXPECT_NEAR(t.yMm, e.yMm, 1e-9);
        EXPECT_EQ(t.alignment, e.right ? Qt::AlignRight : Qt::AlignLeft);
        EXPECT_EQ(t.font.family(), "Arial");
        EXPECT_EQ(t.font.pointSize(), e.pointSize);
        EXPECT_EQ(t.font.bold(), e.bold);
    }
}

// Places an item as the programs' forms do: from the left edge, or back from the right edge.
template <typename Item>
Item* item(Band* band, const char* name, const QString& content, double leftMm, double topMm)
{
    auto* i = new Item(*band, name, content);
    i->leftMm = leftMm;
    i->topMm = topMm;
    return i;
}

// The right edge is fixed by the left edge and a 20 mm width: a right edge of 93.1 gives leftMm
// 73.1. Changing one 20 without the other would move the column.
template <typename Item>
Item* rightItem(Band* band, const char* name, const QString& content, double rightMm, double topMm)
{
    auto* i = item<Item>(band, name, content, rightMm - 20, topMm);
    i->widthMm = 20;
    i->alignment = PrintItem::Alignment::Right;
    return i;
}

// The trial balance over the accounts' balances, laid out as the accounting program's.
class TrialBalance : public ::testing::Test {
protected:
    void SetUp() override
    {
        Band* title = rp.addBand(Band::Kind::Title, "TitleBand1");
        Band* heading = rp.addBand(Band::Kind::ColumnHeader, "ColumnHeaderBand1");
        Band* detail = rp.addBand(Band::Kind::Detail, "DetailBand1");
        Band* summary = rp.addBand(Band::Kind::Summary, "SummaryBand1");
        // The heights set the positions the test expects: title from 10 to 20.6, heading to 31.2,
        // then four detail lines of 9.3 (37.2 in all) to 68.4, and the summary to 79.0.
        for (Band* b : {title, heading, detail, summary})
            b->heightMm = 10.6;
        detail->heightMm = 9.3;
        heading->frame = {true, true};
        summary->frame = {true, true};
        const QFont titleFont("Arial", 12, QFont::Bold);
        item<report::Label>(title, "QRLabel1", "Balance au ", 2.1, 2.1)->font = titleFont;
        auto* date = new report::SystemDate(*title, "rps_dateJour");
        date->leftMm = 27.5;
        date->topMm = 2.1;
        date->font = titleFont;
        const char* headings[] = {"Numéro", "Intitulé", "Total Débit", "Total Crédit", "Solde Débiteur", "Solde Créditeur"};
        const double headingLefts[] = {4.2, 23.3, 74.1, 103.7, 127.0, 154.5};
        for (int i = 0; i < 6; ++i)
            item<report::Label>(heading, "QRLabel", QString::fromUtf8(headings[i]), headingLefts[i], 4.2);
        // Kept in a member so that beforePrint can reach them later; a data text left out of this
        // list would get no dataset there.
        dataTexts = {
            item<report::DataText>(detail, "rpt_numCpte", "NUMCPTE", 4.2, 2.1),
            item<report::DataText>(detail, "rpt_intituleCpte", "INTITULECPTE", 23.3, 2.1),
            rightItem<report::DataText>(detail, "rpt_sommeDebit", "SOMMEDEBIT", 93.1, 2.1),
            rightItem<report::DataText>(detail, "rpt_sommeCredit", "SOMMECREDIT", 123.0, 2.1),
            rightItem<report::DataText>(detail, "rpt_soldeDebiteur", "SoldeDebiteur", 150.3, 2.1),
            rightItem<report::DataText>(detail, "rpt_soldeCrediteur", "SoldeCrediteur", 180.2, 2.1),
        };
        const char* sums[] = {"SUM(SOMMEDEBIT)", "SUM(SOMMECREDIT)", "SUM(SoldeDebiteur)", "SUM(SoldeCrediteur)"};
        // These right edges are not those of the detail columns (92.3 against 93.1 for the
        // debits), so the totals are expected at edges of their own.
        const double sumRights[] = {92.3, 124.4, 152.1, 180.7};
        for (int i = 0; i < 4; ++i)
            rightItem<report::Expression>(summary, "rpc_tot", sums[i], sumRights[i], 2.1)->mask = "# ##0.00 F";
        // compte is still null while SetUp runs. Capturing this makes the handler read it at print
        // time, so readBalances must be called before prepare().
        rp.beforePrint = [this](report::Report& sender, bool&) {
            sender.dataset = compte->ensembleCourant();
            for (report::DataText* t : dataTexts)
                t->dataset = compte->ensembleCourant();
        };
    }

    // Reads the balances of the books as they stand.
    void readBalances(std::initializer_list<const char*> books)
    {
        // The statements must be in place before utiliserSoldes() is called, and they run in the
        // order given.
        for (const char* sql : books)
            db.exec(sql);
        compte = ui::DataModule::create<TC_compte>(&owner);
        compte->utiliserSoldes();
    }

    // Declared first and so destroyed last, after the report and owner.
    TestDatabase db;
    QObject owner;
    TC_compte* compte = nullptr;
    report::Report rp;
    std::vector<report::DataText*> dataTexts;
};

TEST_F(TrialBalance, PutsEveryItemInItsPlace)
{
    readBalances({"insert into compte values ('101', 'Capital', 2)", "insert into compte values ('512', 'Banque', 1)",
                  "insert into compte values ('606', 'Achats', 3)", "insert into compte values ('707', 'Ventes', 4)",
                  "insert into ecriture values (1, '2024-01-02', 'Apport')",
                  "insert into ecriture values (2, '2024-01-03', 'Achat')",
                  "insert into ecriture values (3, '2024-01-04', 'Vente')",
                  "insert into mouvement values (1, '512', 10000, 0)", "insert into mouvement values (1, '101', 0, 10000)",
                  "insert into mouvement values (2, '606', 2500.5, 0)", "insert into mouvement values (2, '512', 0, 2500.5)",
                  "insert into mouvement values (3, '512', 4000, 0)", "insert into mouvement values (3, '707', 0, 4000)"});

    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    // Title at 10 mm, heading at 20.6 mm, lines from 31.2 mm every 9.3 mm, summary at 68.4 mm.
    std::vector<Expected> expected = {
        {"Balance au ", 2.1, false, 12.1, 12, true},
        {today, 27.5, false, 12.1, 12, true},
        {"Numéro", 4.2, false, 24.8},
        {"Intitulé", 23.3, false, 24.8},
        {"Total Débit", 74.1, false, 24.8},
        {"Total Crédit", 103.7, false, 24.8},
        {"Solde Débiteur", 127.0, false, 24.8},
        {"Solde Créditeur", 154.5, false, 24.8},
    };
    // An empty string means that no text at all is expected in that column, not a blank one.
    struct Line {
        const char* numero;
        const char* intitule;
        const char* debit;
        const char* credit;
        const char* soldeDebiteur;
        const char* soldeCrediteur;
    };
    // Account 512 is debited 10000 and 4000 and credited 2500.5, hence 14 000,00, 2 500,50 and a
    // debit balance of 11 499,50. A zero total still prints, with its leading space, while the
    // balance on the other side prints nothing.
    const Line lines[] = {
        {"101", "Capital", " 0,00 F", "10 000,00 F", "", "10 000,00 F"},
        {"512", "Banque", "14 000,00 F", "2 500,50 F", "11 499,50 F", ""},
        {"606", "Achats", "2 500,50 F", " 0,00 F", "2 500,50 F", ""},
        {"707", "Ventes", " 0,00 F", "4 000,00 F", "", "4 000,00 F"},
    };
    double y = 31.2 + 2.1;
    for (const Line& l : lines) {
        expected.push_back({l.numero, 4.2, false, y});
        expected.push_back({l.intitule, 23.3, false, y});
        const std::pair<const char*, double> amounts[] = {
            {l.debit, 93.1}, {l.credit, 123.0}, {l.soldeDebiteur, 150.3}, {l.soldeCrediteur, 180.2}};
        // Skipping empty amounts keeps the list in step with the page, as expectPlaced compares
        // counts and indexes.
        for (const auto& [text, right] : amounts)
            if (*text)
                expected.push_back({QString::fromUtf8(text), right, true, y});
        y += 9.3;
    }
    // Each entry debits as much as it credits, so the totals agree in pairs: 10000 + 2500.5 + 4000
    // makes 16 500,50 on both sides, and the balances 11499.5 + 2500.5 and 10000 + 4000 both make
    // 14 000,00.
    expected.push_back({"16 500,50 F", 92.3, true, 68.4 + 2.1});
    expected.push_back({"16 500,50 F", 124.4, true, 68.4 + 2.1});
    expected.push_back({"14 000,00 F", 152.1, true, 68.4 + 2.1});
    expected.push_back({"14 000,00 F", 180.7, true, 68.4 + 2.1});

    const PreparedPages pages = rp.prepare();
    expectPlaced(pages, expected);
    // The top and bottom of the heading, then of the summary. Only the height and the right end of
    // each rule are compared below.
    const std::vector<report::PreparedRule> rules = {
        {10, 20.6, 200, 20.6}, {10, 31.2, 200, 31.2}, {10, 68.4, 200, 68.4}, {10, 79.0, 200, 79.0}};
    ASSERT_EQ(pages.pageAt(0).rules.size(), rules.size());
    for (size_t i = 0; i < rules.size(); ++i) {
        EXPECT_NEAR(pages.pageAt(0).rules[i].y1Mm, rules[i].y1Mm, 1e-9) << i;
        EXPECT_NEAR(pages.pageAt(0).rules[i].x2Mm, rules[i].x2Mm, 1e-9) << i;
    }
}

// The staff program's employee listing, over its own tables.
class EmployeeListing : public ::testing::Test {
protected:
    void SetUp() override
    {
        services.setDatabaseName("personnel");
        services.setTableName("SERVICE");
        employes.setDatabaseName("personnel");
        employes.setTableName("EMPLOYE");
        // The listing follows this order, not that of insertion: Martin is inserted first but
        // Durand is expected first.
        employes.setIndexFieldNames("nom");
        employes.addField("MATRICULE", data::Field::Type::String, 3);
        employes.addField("NOM", data::Field::Type::String, 30);
        employes.addField("SALAIRE", data::Field::Type::Integer);
        employes.addField("CODESCE", data::Field::Type::String, 3);
        // The service name is not stored with the employee: CODESCE is looked up among the CODE
        // values of services, and DESIGNATION is what prints.
        employes.addField("DesignationService", data::Field::Type::String, 50, data::Field::Kind::Lookup)
            .setLookup(&services, "CODESCE", "CODE", "DESIGNATION");

        Band* title = rp.addBand(Band::Kind::Title, "TitleBand1");
        title->heightMm = 19.84;
        title->frame.bottom = true;
        Band* detail = rp.addBand(Band::Kind::Detail, "DetailBand1");
        detail->heightMm = 10.58;
        Band* summary = rp.addBand(Band::Kind::Summary, "SummaryBand1");
        summary->heightMm = 10.58;
        summary->frame.top = true;
        item<report::Label>(title, "QRLabel1", "Liste des employés", 2.12, 4.23);
        item<report::Label>(title, "QRLabel2", "Matricule", 2.12, 14.82);
        item<report::Label>(title, "QRLabel3", "Nom", 25.40, 14.82);
        item<report::Label>(title, "QRLabel4", "Service", 93.13, 14.82);
        item<report::Label>(title, "QRLabel5", "Salaire", 169.33, 14.82);
        fields = {item<report::DataText>(detail, "rpt_matricule", "MATRICULE", 2.12, 2.12),
                  item<report::DataText>(detail, "rpt_nom", "NOM", 25.40, 2.12),
                  item<report::DataText>(detail, "rpt_service", "DesignationService", 93.13, 2.12),
                  rightItem<report::DataText>(detail, "rpt_salaire", "SALAIRE", 184.15, 2.12)};
        // The field is written in lower case here and declared as SALAIRE; the totals expected
        // below rely on the two matching.
        rightItem<report::Expression>(summary, "rpc_sommeSalaire", "SUM(salaire)", 183.62, 2.12);
        // Must come after the last item is added, as it reaches only the items the bands hold by
        // then.
        for (Band* b : rp.bands())
            for (PrintItem* i : b->items())
                i->wordWrap = true;
        rp.beforePrint = [this](report::Report& sender, bool&) {
            sender.dataset = &employes;
            for (report::DataText* t : fields)
                t->dataset = &employes;
        };
    }

    // Both tests start from these title texts. The band starts at 10 mm, so a top of 4.23 gives
    // 14.23 and one of 14.82 gives 24.82.
    std::vector<Expected> headings() const
    {
        return {{"Liste des employés", 2.12, false, 14.23},
                {"Matricule", 2.12, false, 24.82},
                {"Nom", 25.40, false, 24.82},
                {"Service", 93.13, false, 24.82},
                {"Salaire", 169.33, false, 24.82}};
    }

    // Declared before the tables and the report, so it outlives them. Its second argument is the
    // database name both tables are given in SetUp.
    TestDatabase db{"morvic/schema.sql", "personnel"};
    data::Table services;
    data::Table employes;
    report::Report rp;
    std::vector<report::DataText*> fields;
};

TEST_F(EmployeeListing, PutsEveryItemInItsPlace)
{
    // Petit has no salary and a service code that matches no service, so that line is expected to
    // hold only a number and a name, and the total is 7000 + 12500 = 19500.
    for (const char* sql : {"insert into service values ('INF', 'Informatique')",
                            "insert into service values ('CPT', 'Comptabilité')",
                            "insert into employe values ('002', 'Martin', 12500, 'INF')",
                            "insert into employe values ('001', 'Durand', 7000, 'CPT')",
                            "insert into employe values ('003', 'Petit', null, 'XXX')"})
        db.exec(sql);
    services.open();
    std::vector<Expected> expected = headings();
    // Lines from 29.84 mm every 10.58 mm, ordered by name; the summary after them.
    const std::vector<Expected> lines = {
        {"001", 2.12, false, 31.96},    {"Durand", 25.40, false, 31.96}, {"Comptabilité", 93.13, false, 31.96},
        {"7000", 184.15, true, 31.96},  {"002", 2.12, false, 42.54},     {"Martin", 25.40, false, 42.54},
        {"Informatique", 93.13, false, 42.54}, {"12500", 184.15, true, 42.54}, {"003", 2.12, false, 53.12},
        {"Petit", 25.40, false, 53.12}, {"19500", 183.62, true, 63.70},
    };
    expected.insert(expected.end(), lines.begin(), lines.end());
    expectPlaced(rp.prepare(), expected);
}

TEST_F(EmployeeListing, WithoutEmployeesPrintsTitleHeadingsAndAZeroTotal)
{
    // With no detail lines the summary follows the title band directly, at 10 + 19.84 = 29.84 mm,
    // and the sum prints as 0 rather than being left out.
    std::vector<Expected> expected = headings();
    expected.push_back({"0", 183.62, true, 29.84 + 2.12});
    const PreparedPages pages = rp.prepare();
    expectPlaced(pages, expected);
    // The title's bottom rule and the summary's top rule fall at the same height, and both are
    // still expected.
    const std::vector<report::PreparedRule> rules = {{10, 29.84, 200, 29.84}, {10, 29.84, 200, 29.84}};
    ASSERT_EQ(pages.pageAt(0).rules.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NEAR(pages.pageAt(0).rules[i].y1Mm, rules[i].y1Mm, 1e-9);
}

} // namespace

// An account's title may hold 50 characters, more than the room before "Total Débit":
// it is cut where the account's first figure begins, marked so, and a short one stays whole.
TEST_F(TrialBalance, ALongTitleIsCutWhereTheAccountsFirstFigureBegins)
{
    const QString longTitle = QStringLiteral("Fournisseurs d'immobilisations - retenues garantie");
    ASSERT_EQ(longTitle.size(), 50);
    // The doubled apostrophe is SQL's escape for a single one, so the stored title equals
    // longTitle.
    readBalances({"insert into compte values ('404', 'Fournisseurs d''immobilisations - retenues garantie', 2)",
                  "insert into compte values ('512', 'Banque', 1)", "insert into ecriture values (1, '2024-01-02', 'Achat')",
                  "insert into mouvement values (1, '512', 1234567.8, 0)",
                  "insert into mouvement values (1, '404', 0, 1234567.8)"});
    const PreparedPages pages = rp.prepare();
    ASSERT_EQ(pages.pageCount(), 1);
    // A local object that must live as long as the lines below, since lineOf returns pointers into
    // its texts.
    const report::PreparedPage page = pages.pageAt(0);
    // Finds the account number, then gathers the texts at exactly its height, in layout order. An
    // unknown number gives an empty line, which the size check in the loop turns into a failure.
    const auto lineOf = [&](const char* numero) {
        const auto number = reporttest::find(pages, numero).text;
        std::vector<const report::PreparedText*> line;
        for (const report::PreparedText& t : page.texts)
            if (number && t.yMm == number->yMm)
                line.push_back(&t);
        return line;
    };
    struct Case {
        const char* numero;
        QString title;
        bool cut;
    };
    const Case cases[] = {{"404", longTitle, true}, {"512", QStringLiteral("Banque"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numero);
        const std::vector<const report::PreparedText*> line = lineOf(c.numero);
        // Number, title and first figure must be there before line[1] and line[2] are read.
        ASSERT_GE(line.size(), 3u);
        const report::PreparedText& title = *line[1];
        EXPECT_NEAR(title.xMm, 10 + 23.3, 1e-9);
        const report::PreparedText& figure = *line[2];
        EXPECT_EQ(figure.alignment, Qt::AlignRight);
        // A cut title ends with "…", after a start of the title.
        EXPECT_EQ(title.text.endsWith(u'…'), c.cut) << title.text.toStdString();
        // Drops the one-character ellipsis, leaving what must be a beginning of the full title.
        const QString start = c.cut ? title.text.chopped(1) : title.text;
        EXPECT_TRUE(c.title.startsWith(start)) << title.text.toStdString();
        // A cut must have lost at least one character, and an uncut title none.
        EXPECT_EQ(start.size() < c.title.size(), c.cut) << title.text.toStdString();
        // No overprint, and no more cut than the next character needs.
        EXPECT_LE(title.xMm + title.widthMm, figure.xMm + 1e-9);
        if (c.cut)
            EXPECT_GT(title.xMm + title.widthMm, figure.xMm - 3.0);
        // The title has to be shortened on its single line, not carried over to a second one.
        for (const report::PreparedText* t : line)
            EXPECT_FALSE(t->wordWrap);
    }
}
