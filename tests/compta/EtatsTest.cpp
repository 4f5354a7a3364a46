/*
 * Runs the accounting reports on a database that each test fills with SQL and checks what their
 * previews would print: the texts with their positions, the rules and the fonts. A test writes
 * rows through its own connection, then names an action of the application module by member
 * pointer; the fixture runs that action, collects the prepared pages while the preview is open and
 * turns a page into one string per printed line. The application module and the four report forms
 * are globals, made anew before each test and freed after it, so rows must be written before the
 * action that is to show them. Expected heights are worked out from the band heights, and amounts
 * from the movements inserted.
 */
#include "Au_compta.h"
#include "Cu_compte.h"
#include "Cu_mouvement.h"
#include "Ru_balance.h"
#include "Ru_bilan.h"
#include "Ru_compteResultat.h"
#include "Ru_journal.h"

#include "data/AliasSettings.h"
#include "report/Band.h"
#include "report/Expression.h"
#include "report/PreviewDialog.h"
#include "report/Report.h"
#include "report/ReportFixture.h"
#include "support/EnvironmentGuard.h"
#include "support/TestDatabase.h"
#include "ui/ScriptedDialogs.h"

#include <QApplication>
#include <QDate>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using report::PreparedPage;
using report::PreparedPages;
using report::PreparedText;
using testsupport::TestDatabase;
using testsupport::UserHome;

namespace {

using reporttest::lines;

// The tops of the lines of a page, in millimetres from the paper's top.
std::vector<double> hauteursLignes(const PreparedPage& page)
{
    // Texts on one printed line share the same top, so an exact comparison folds them into one
    // entry. Tops that differed even by a rounding error would count as two lines, and the size
    // check in expectNear would then fail.
    std::vector<double> tops;
    for (const PreparedText& t : page.texts)
        if (std::find(tops.begin(), tops.end(), t.yMm) == tops.end())
            tops.push_back(t.yMm);
    std::sort(tops.begin(), tops.end());
    return tops;
}

// The heights of its rules, each across the band from margin to margin.
std::vector<double> hauteursRegles(const PreparedPage& page)
{
    // Unlike the tops of lines, these are neither sorted nor merged. Where a band ruled at its
    // bottom is followed by one ruled at its top, the same height appears twice, and the expected
    // lists must hold it twice.
    std::vector<double> tops;
    for (const report::PreparedRule& r : page.rules) {
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_DOUBLE_EQ(r.y1Mm, r.y2Mm);
        EXPECT_DOUBLE_EQ(r.x1Mm, 10);
        // The right margin of an A4 sheet: 210 mm less 10, so a rule is 190 mm long, the width of
        // a band.
        EXPECT_DOUBLE_EQ(r.x2Mm, 200);
        tops.push_back(r.y1Mm);
    }
    return tops;
}

// Compares with a tolerance because the expected heights are sums such as 10 + 5 * 10.6, which
// binary floating point does not hold exactly.
void expectNear(const std::vector<double>& actual, const std::vector<double>& expected)
{
    // The sizes are settled first, so the loop cannot index past the shorter list. A failure here
    // leaves only this helper; the calling test is marked failed but goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
}

// The accounting books as the program reaches them through the alias "IBCompta", with
// the application module and the four report forms made as start-up makes them. The
// test writes the books through a connection of its own.
class Etats : public ::testing::Test {
protected:
    // The alias is written before the module is made, and the module before the forms. A fatal
    // failure in here skips the body of the test, but TearDown still runs.
    void SetUp() override
    {
        data::AliasSettings::write(QStringLiteral("IBCompta"), {books.path(), QStringLiteral("SYSDBA"), QString()});
        A_compta = ui::DataModule::create<TA_compta>(nullptr);
        ASSERT_FALSE(A_compta->creationFailed());
        R_journal = ui::Form::create<TR_journal>(nullptr);
        R_balance = ui::Form::create<TR_balance>(nullptr);
        R_compteResultat = ui::Form::create<TR_compteResultat>(nullptr);
        R_bilan = ui::Form::create<TR_bilan>(nullptr);
        for (ui::Form* f : formulaires())
            ASSERT_FALSE(f->creationFailed()) << f->objectName().toStdString();
    }
    void TearDown() override
    {
        // Forms go before the module, the last made first. An entry is null when SetUp stopped
        // early or when the test freed that form itself and cleared the global.
        for (ui::Form* f : formulaires())
            if (f)
                f->free();
        if (A_compta)
            A_compta->free();
        // The globals outlive the fixture, so they are cleared; otherwise a later SetUp that
        // failed halfway would leave TearDown freeing objects that are already gone.
        R_bilan = nullptr;
        R_compteResultat = nullptr;
        R_balance = nullptr;
        R_journal = nullptr;
        A_compta = nullptr;
    }

    // Builds the list from the globals at each call, so it reflects forms freed in the meantime
    // and may contain nulls. The order is the reverse of their creation in SetUp, which is the
    // order TearDown needs.
    static std::vector<ui::Form*> formulaires() { return {R_bilan, R_compteResultat, R_balance, R_journal}; }

    // Runs the statements one by one in the order given, so an entry can be inserted ahead of its
    // movements. The text is read as UTF-8 because the labels carry accents.
    void ecrire(std::initializer_list<const char*> statements)
    {
        for (const char* sql : statements)
            books.exec(QString::fromUtf8(sql));
    }

    // A chart of seven accounts, one without movements, and three entries typed out of
    // order, each with a credit line typed before its debit line: products 1 000, charges 600.
    void livresDeLExercice()
    {
        // An account is number, title and type: the reports print type 1 under Actif, 2 under
        // Passif, 3 under Charges and 4 under Produits. A movement is entry number, account,
        // debit, credit. Debits and credits both come to 11 600: 10 000 + 1 000 + 600 against 10
        // 000 + 1 000 + 349.50 + 250.50. Many expected figures below depend on these rows, so
        // changing one means reworking them.
        ecrire({"insert into compte values ('101', 'Capital', 2)", "insert into compte values ('12', 'Résultat de l''exercice', 2)",
                "insert into compte values ('401', 'Fournisseurs', 2)", "insert into compte values ('411', 'Clients', 1)",
                "insert into compte values ('512', 'Banque', 1)", "insert into compte values ('606', 'Achats', 3)",
                "insert into compte values ('706', 'Ventes', 4)",
                "insert into ecriture values (1, '2024-01-02', 'Apport en capital')",
                "insert into ecriture values (3, '2024-01-20', 'Vente au comptant')",
                "insert into ecriture values (2, '2024-01-15', 'Achat de marchandises')",
                "insert into mouvement values (1, '101', 0, 10000)", "insert into mouvement values (1, '512', 10000, 0)",
                "insert into mouvement values (3, '706', 0, 1000)", "insert into mouvement values (3, '411', 1000, 0)",
                "insert into mouvement values (2, '401', 0, 349.5)", "insert into mouvement values (2, '512', 0, 250.5)",
                "insert into mouvement values (2, '606', 600, 0)"});
    }

    // The closing entries: the charges and the products cleared into account 12.
    void regroupementFait()
    {
        // Needs the rows of livresDeLExercice. Accounts 606 and 706 fall to a zero balance, and
        // account 12 gets 600 in debit and 1 000 in credit, a credit balance of 400. Each column
        // total grows by 1 600, from 11 600 to 13 200.
        ecrire({"insert into ecriture values (4, '2024-12-31', 'Regroupement charges')",
                "insert into mouvement values (4, '606', 0, 600)", "insert into mouvement values (4, '12', 600, 0)",
                "insert into ecriture values (5, '2024-12-31', 'Regroupement produits')",
                "insert into mouvement values (5, '706', 1000, 0)", "insert into mouvement values (5, '12', 0, 1000)"});
    }

    // Runs a report action, takes the pages of the preview it opens, and closes the preview
    // as the user does. The action must return only once the preview is closed.
    PreparedPages apercu(void (TA_compta::*action)())
    {
        // The hook is handed over at the time of the call, so a test that wants to act on the open
        // preview must set pendantApercu first. The module is reached through its global, since
        // the action is only a member pointer.
        return reporttest::previewed([action] { (A_compta->*action)(); }, pendantApercu);
    }

    // The one page of a report's preview, line by line.
    QStringList page(void (TA_compta::*action)())
    {
        // A wrong page count is recorded but does not stop the test, as this function returns a
        // value. With no page at all it gives an empty list instead of asking for page 0.
        const PreparedPages pages = apercu(action);
        EXPECT_EQ(pages.pageCount(), 1);
        return pages.isEmpty() ? QStringList() : lines(pages.pageAt(0));
    }

    // Members are built from top to bottom and destroyed in reverse, so this one is in place
    // before the database below is made and goes after it. All of them outlast TearDown, where the
    // forms and the module are freed.
    UserHome user;
    ui::ScriptedDialogs dialogs;
    TestDatabase books{QStringLiteral("compta/schema.sql"), QStringLiteral("verification")};
    // Called with the preview dialog while it is open. Empty unless a test sets it, and since each
    // test has a fixture of its own, it never carries over to the next one.
    std::function<void(report::PreviewDialog&)> pendantApercu;
};

} // namespace

// Checks the forms as SetUp leaves them, before any action has run: hidden, with their page
// set-up, their bands in order and a controller that belongs to the form.
TEST_F(Etats, TheReportFormsHoldTheirReportsAndControllersWithoutShowingThemselves)
{
    // What is expected of one form. Each string in bandes reads name:kind:height:extras, where the
    // extras are the ruled edges followed by the band's expression, separated by commas; a band
    // with none of these ends in a colon.
    struct Cas {
        ui::Form* form;
        report::Report* rp;
        QObject* controleur;
        const char* classe;
        QStringList bandes;
    };
    // The heights add up to the positions tested further down. All bands are 10.6 mm high except
    // the detail band of the trial balance, at 9.3 mm. The balance sheet has no Summary band, so
    // it ends at the footer of its last group.
    const Cas cas[] = {
        {R_journal, R_journal->rp, R_journal->mouvement, "TC_mouvement",
         {"TitleBand1:Title:10.6:bottom", "enteteEcr:GroupHeader:10.6:numEcr", "detailMvt:Detail:10.6:",
          "piedEcr:GroupFooter:10.6:bottom"}},
        {R_balance, R_balance->rp, R_balance->compte, "TC_compte",
         {"TitleBand1:Title:10.6:", "ColumnHeaderBand1:ColumnHeader:10.6:top,bottom", "DetailBand1:Detail:9.3:",
          "SummaryBand1:Summary:10.6:top,bottom"}},
        {R_compteResultat, R_compteResultat->rp, R_compteResultat->compte, "TC_compte",
         {"enteteEtat:Title:10.6:", "enteteTypeCompte:GroupHeader:10.6:top,bottom,typeCpte", "DetailBand1:Detail:10.6:",
          "piedTypeCompte:GroupFooter:10.6:top,bottom", "piedEtat:Summary:10.6:top,bottom"}},
        {R_bilan, R_bilan->rp, R_bilan->compte, "TC_compte",
         {"enteteEtat:Title:10.6:", "enteteTypeCompte:GroupHeader:10.6:top,bottom,typeCpte", "DetailBand1:Detail:10.6:",
          "piedTypeCompte:GroupFooter:10.6:top,bottom"}},
    };
    // Indexed by the numeric value of the band's kind, so these names must stay in the order of
    // that enumeration and cover every kind a form uses.
    const char* kinds[] = {"Title", "PageHeader", "ColumnHeader", "GroupHeader", "Detail", "GroupFooter", "PageFooter", "Summary"};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.form->objectName().toStdString());
        EXPECT_FALSE(c.form->isVisible());
        // Fatal, because the lines after it dereference the controller.
        ASSERT_TRUE(c.controleur);
        EXPECT_EQ(c.controleur->metaObject()->className(), QByteArray(c.classe));
        EXPECT_EQ(c.controleur->parent(), c.form);
        EXPECT_EQ(c.rp->objectName(), "rp");
        EXPECT_EQ(c.rp->page.pageSize().id(), QPageSize::A4);
        EXPECT_EQ(c.rp->page.orientation(), QPageLayout::Portrait);
        EXPECT_EQ(c.rp->page.margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));
        EXPECT_EQ(c.rp->font, QFont("Arial", 10));
        EXPECT_TRUE(c.rp->printIfEmpty);
        QStringList bandes;
        for (report::Band* b : c.rp->bands()) {
            // 210 mm of paper less two margins of 10 mm.
            EXPECT_DOUBLE_EQ(b->widthMm(), 190);
            QStringList reglesEtGroupe;
            if (b->frame.top)
                reglesEtGroupe << "top";
            if (b->frame.bottom)
                reglesEtGroupe << "bottom";
            if (!b->expression.isEmpty())
                reglesEtGroupe << b->expression;
            // For example "enteteTypeCompte:GroupHeader:10.6:top,bottom,typeCpte": the expression
            // comes last because it is added after the two edges.
            bandes << b->objectName() + u':' + kinds[int(b->kind())] + u':' + QString::number(b->heightMm) + u':'
                          + reglesEtGroupe.join(u',');
            // In these reports a group header is followed by its detail band and then by its
            // footer, hence the step of two. If there is no such band, value() gives null and the
            // comparison fails without reading out of range.
            if (b->kind() == report::Band::Kind::GroupHeader) {
                EXPECT_EQ(b->groupFooter, c.rp->bands().value(c.rp->bands().indexOf(b) + 2));
            }
        }
        EXPECT_EQ(bandes, c.bandes);
    }

    // The controllers go with their forms.
    QPointer<QObject> mouvement = R_journal->mouvement;
    // A QPointer becomes null by itself when its object is destroyed, so both are taken while the
    // forms are still alive.
    QPointer<QObject> compte = R_bilan->compte;
    R_journal->free();
    // Cleared at once so that TearDown passes over this form and does not free it a second time.
    R_journal = nullptr;
    R_bilan->free();
    R_bilan = nullptr;
    // No event loop runs between the calls to free and these checks, so a deletion put off until
    // later would fail here.
    EXPECT_TRUE(mouvement.isNull());
    EXPECT_TRUE(compte.isNull());
}

// The fixture types entry 3 before entry 2, and credits before debits; the page must put both back
// in order. It covers the text, the height of each line, the rules and the fonts.
TEST_F(Etats, TheJournalPrintsEachEntryInNumberOrderDateDebitsCreditsThenNumberAndLabel)
{
    // With the extra movement on 999, entry 3 has three movements in the database, yet it must
    // print the two lines of 411 and 706 only.
    livresDeLExercice();
    // A movement on an account the chart does not hold yet is not the journal's.
    ecrire({"insert into mouvement values (3, '999', 5, 0)"});
    const PreparedPages pages = apercu(&TA_compta::journal);
    ASSERT_EQ(pages.pageCount(), 1);
    const PreparedPage p = pages.pageAt(0);
    // In "4.2:512" the number is the distance in millimetres from the left margin, not from the
    // edge of the paper. Debits stand at 150.3 and credits at 169.3. In entry 2 the credit of
    // 250,50 comes before that of 349,50, although it was typed after it.
    EXPECT_EQ(lines(p), QStringList({
                             "2.1:Journal comptable",
                             "80.4:02/01/2024",
                             "4.2:512 | 36.0:Banque | 150.3:10 000,00 F",
                             "4.2:101 | 36.0:Capital | 169.3:10 000,00 F",
                             "46.6:1 | 74.1:Apport en capital",
                             "80.4:15/01/2024",
                             "4.2:606 | 36.0:Achats | 150.3: 600,00 F",
                             "4.2:512 | 36.0:Banque | 169.3: 250,50 F",
                             "4.2:401 | 36.0:Fournisseurs | 169.3: 349,50 F",
                             "46.6:2 | 74.1:Achat de marchandises",
                             "80.4:20/01/2024",
                             "4.2:411 | 36.0:Clients | 150.3:1 000,00 F",
                             "4.2:706 | 36.0:Ventes | 169.3:1 000,00 F",
                             "46.6:3 | 74.1:Vente au comptant",
                         }));
    // Title at 10 mm, then one band of 10.6 mm a line; items 2.1 mm below their band's top.
    std::vector<double> tops;
    // Fourteen bands: the title, then 4, 5 and 4 for the three entries, each made of a date, its
    // movements and a closing line. Band 0 gives 10 + 2.1 = 12.1 and band 1 gives 22.7.
    for (int band = 0; band < 14; ++band)
        tops.push_back(10 + band * 10.6 + 2.1);
    // The page also has to hold exactly fourteen distinct tops, so a text set slightly off its
    // line is caught even when its wording is right.
    expectNear(hauteursLignes(p), tops);
    // Under the title, and under each entry's number and label.
    expectNear(hauteursRegles(p), {20.6, 10 + 5 * 10.6, 10 + 10 * 10.6, 10 + 14 * 10.6});
    for (const PreparedText& t : p.texts) {
        const bool titre = t.text == "Journal comptable";
        EXPECT_EQ(t.font.family(), "Arial");
        EXPECT_EQ(t.font.pointSize(), titre ? 12 : 10) << t.text.toStdString();
        EXPECT_EQ(t.font.bold(), titre) << t.text.toStdString();
    }
}

// The credit column has 20.7 mm before the band's edge, less than 100 000,00 F takes.
TEST_F(Etats, TheJournalPrintsLargeAmountsWhole)
{
    // The debit of 12 445 678.90 is the sum of the two credits. The account numbers and titles are
    // short, so the amounts are the only texts that could run out of room.
    ecrire({"insert into compte values ('512', 'Banque', 1)", "insert into compte values ('101', 'Capital', 2)",
            "insert into compte values ('164', 'Emprunts', 2)", "insert into ecriture values (1, '2024-01-02', 'Apport et emprunt')",
            "insert into mouvement values (1, '512', 12445678.9, 0)", "insert into mouvement values (1, '101', 0, 12345678.9)",
            "insert into mouvement values (1, '164', 0, 100000)"});
    const QStringList l = page(&TA_compta::journal);
    // Title, date, three movements and the closing line. The slice below takes the three
    // movements.
    ASSERT_EQ(l.size(), 6);
    // The amounts show a single space, in front of the last three whole digits: 12445 678,90 and
    // not 12 445 678,90.
    EXPECT_EQ(l.mid(2, 3), QStringList({"4.2:512 | 36.0:Banque | 150.3:12445 678,90 F", "4.2:164 | 36.0:Emprunts | 169.3:100 000,00 F",
                                        "4.2:101 | 36.0:Capital | 169.3:12345 678,90 F"}));
}

// An account's balance goes in the debit or the credit column according to its sign: 512 has 10
// 000 against 250.50, hence 9 749,50 as a debit. The balance columns agree too: 1 000 + 9 749.50 +
// 600 and 10 000 + 349.50 + 1 000 both make 11 349.50.
TEST_F(Etats, TheTrialBalanceGivesEachAccountItsTotalsAndBalanceAndEqualColumnTotals)
{
    livresDeLExercice();
    const PreparedPages pages = apercu(&TA_compta::balance);
    ASSERT_EQ(pages.pageCount(), 1);
    const PreparedPage p = pages.pageAt(0);
    const QString aujourdhui = QDate::currentDate().toString("dd/MM/yyyy");
    // Account 12 has no movement, so its line stops after the title with no amounts, whereas an
    // account with movements on one side prints 0,00 F for the other.
    EXPECT_EQ(lines(p),
              QStringList({
                  "2.1:Balance au  | 27.5:" + aujourdhui,
                  "4.2:Numéro | 27.5:Intitulé | 74.1:Total Débit | 103.7:Total Crédit | 127.0:Solde Débiteur | 154.5:Solde Créditeur",
                  "4.2:101 | 27.5:Capital |  0,00 F:93.1 | 10 000,00 F:123.0 | 10 000,00 F:180.2",
                  "4.2:12 | 27.5:Résultat de l'exercice",
                  "4.2:401 | 27.5:Fournisseurs |  0,00 F:93.1 |  349,50 F:123.0 |  349,50 F:180.2",
                  "4.2:411 | 27.5:Clients | 1 000,00 F:93.1 |  0,00 F:123.0 | 1 000,00 F:150.3",
                  "4.2:512 | 27.5:Banque | 10 000,00 F:93.1 |  250,50 F:123.0 | 9 749,50 F:150.3",
                  "4.2:606 | 27.5:Achats |  600,00 F:93.1 |  0,00 F:123.0 |  600,00 F:150.3",
                  "4.2:706 | 27.5:Ventes |  0,00 F:93.1 | 1 000,00 F:123.0 | 1 000,00 F:180.2",
                  "11 600,00 F:92.3 | 11 600,00 F:124.4 | 11 349,50 F:152.1 | 11 349,50 F:180.7",
              }));
    // Title and headings of 10.6 mm, the headings 4.2 mm below their top; accounts every 9.3 mm.
    std::vector<double> tops = {12.1, 24.8};
    // The title fills 10 to 20.6 mm and the headings 20.6 to 31.2, so the first account's text is
    // at 33.3 and the next at 42.6.
    for (int line = 0; line < 7; ++line)
        tops.push_back(31.2 + line * 9.3 + 2.1);
    // The totals come after seven accounts, in a band that starts at 31.2 + 65.1 = 96.3 mm.
    tops.push_back(31.2 + 7 * 9.3 + 2.1);
    expectNear(hauteursLignes(p), tops);
    expectNear(hauteursRegles(p), {20.6, 31.2, 31.2 + 7 * 9.3, 31.2 + 7 * 9.3 + 10.6});
    // The title and its date in Arial 12 bold, everything else in Arial 10.
    for (const PreparedText& t : p.texts) {
        SCOPED_TRACE(t.text.toStdString());
        // Recognised by height, not by wording, because the date printed beside the title changes
        // every day and has to be bold as well.
        const bool titre = t.yMm == 12.1;
        EXPECT_EQ(t.font.family(), "Arial");
        EXPECT_EQ(t.font.pointSize(), titre ? 12 : 10);
        EXPECT_EQ(t.font.bold(), titre);
    }
}

// The three previews use the same form one after the other, so this also checks that the
// restriction to balance sheet accounts is lifted for the full balance and put back afterwards.
TEST_F(Etats, TheTrialBalanceAfterTheResultKeepsTheBalanceSheetAccountsAndBalanceShowsThemAllAgain)
{
    livresDeLExercice();
    regroupementFait();
    // Gives the account numbers of a printed balance, leaving out the title and headings at the
    // start and the totals at the end: of 8 lines, mid(2, 5) keeps 5.
    const auto comptes = [](const QStringList& lines) {
        QStringList numeros;
        // From "4.2:101 | 27.5:Capital" the part between the first two colons is "101 | 27.5", and
        // what stands before its first space is "101".
        for (const QString& l : lines.mid(2, lines.size() - 3))
            numeros << l.section(u':', 1, 1).section(u' ', 0, 0);
        return numeros;
    };
    const QStringList apres = page(&TA_compta::balanceApres);
    EXPECT_EQ(comptes(apres), QStringList({"101", "12", "401", "411", "512"}));
    // Without 606 and 706 the columns still agree: 600 + 1 000 + 10 000 in debit, 10 000 + 1 000 +
    // 349.50 + 250.50 in credit. The balances agree only because account 12 now carries the 400 of
    // profit.
    EXPECT_EQ(apres.last(), "11 600,00 F:92.3 | 11 600,00 F:124.4 | 10 749,50 F:152.1 | 10 749,50 F:180.7");
    EXPECT_TRUE(apres.contains("4.2:12 | 27.5:Résultat de l'exercice |  600,00 F:93.1 | 1 000,00 F:123.0 |  400,00 F:180.2"));

    const QStringList toutes = page(&TA_compta::balance);
    EXPECT_EQ(comptes(toutes), QStringList({"101", "12", "401", "411", "512", "606", "706"}));
    // The totals rise to 13 200 with the movements of 606 and 706, but the balance columns do not
    // move, since both accounts have been cleared to zero.
    EXPECT_EQ(toutes.last(), "13 200,00 F:92.3 | 13 200,00 F:124.4 | 10 749,50 F:152.1 | 10 749,50 F:180.7");

    // And once more after the balances were seen without the filter.
    EXPECT_EQ(comptes(page(&TA_compta::balanceApres)), QStringList({"101", "12", "401", "411", "512"}));
}

// The result is products less charges, 1 000 - 600. Each type forms a group with its heading and
// total, and the result stands in the summary under both.
TEST_F(Etats, TheIncomeStatementOfAProfitEndsWithAResultOf400)
{
    livresDeLExercice();
    const PreparedPages pages = apercu(&TA_compta::compteResultat);
    ASSERT_EQ(pages.pageCount(), 1);
    const PreparedPage p = pages.pageAt(0);
    EXPECT_EQ(lines(p), QStringList({
                             "2.1:Compte de résultat",
                             "2.1:Charges",
                             "6.3:606 | 29.6:Achats | 600,00 F:187.9",
                             " 600,00 F:188.9",
                             "2.1:Produits",
                             "6.3:706 | 29.6:Ventes | 1 000,00 F:187.9",
                             "1 000,00 F:188.9",
                             "120.0:Résultat comptable :  |  400,00 F:189.2",
                         }));
    // Every band 10.6 mm; a type's heading 4.2 mm below its top, the other items 2.1 mm.
    expectNear(hauteursLignes(p), {12.1, 24.8, 33.3, 43.9, 56.6, 65.1, 75.7, 86.3});
    // 52.4 and 84.2 appear twice: the bottom rule of a group's footer falls on the top rule of the
    // band after it, the Produits heading the first time and the summary the second.
    expectNear(hauteursRegles(p), {20.6, 31.2, 41.8, 52.4, 52.4, 63.0, 73.6, 84.2, 84.2, 94.8});
    // The title is looked up by its text and may not be found, so the result is tested before it
    // is dereferenced.
    const auto titre = reporttest::find(pages, "Compte de résultat").text;
    ASSERT_TRUE(titre);
    EXPECT_EQ(titre->font, QFont("Arial", 12, QFont::Bold));
}

// Charges of 1 000 against products of 600. The minus sign is followed by the space that otherwise
// separates the thousands, hence "- 400,00 F".
TEST_F(Etats, TheIncomeStatementOfALossEndsWithAResultOfMinus400)
{
    ecrire({"insert into compte values ('606', 'Achats', 3)", "insert into compte values ('706', 'Ventes', 4)",
            "insert into compte values ('512', 'Banque', 1)", "insert into ecriture values (1, '2024-03-01', 'Achat')",
            "insert into mouvement values (1, '606', 1000, 0)", "insert into mouvement values (1, '512', 0, 1000)",
            "insert into ecriture values (2, '2024-03-02', 'Vente')", "insert into mouvement values (2, '512', 600, 0)",
            "insert into mouvement values (2, '706', 0, 600)"});
    EXPECT_EQ(page(&TA_compta::compteResultat), QStringList({
                                                     "2.1:Compte de résultat",
                                                     "2.1:Charges",
                                                     "6.3:606 | 29.6:Achats | 1 000,00 F:187.9",
                                                     "1 000,00 F:188.9",
                                                     "2.1:Produits",
                                                     "6.3:706 | 29.6:Ventes | 600,00 F:187.9",
                                                     " 600,00 F:188.9",
                                                     "120.0:Résultat comptable :  | - 400,00 F:189.2",
                                                 }));
}

// The accounts still have movements, so they keep their lines and show 0,00 F. That differs from
// an account without movements, whose amount is left blank.
TEST_F(Etats, AfterTheClosingEntriesTheIncomeStatementShowsOnlyZeros)
{
    livresDeLExercice();
    regroupementFait();
    EXPECT_EQ(page(&TA_compta::compteResultat), QStringList({
                                                     "2.1:Compte de résultat",
                                                     "2.1:Charges",
                                                     "6.3:606 | 29.6:Achats | 0,00 F:187.9",
                                                     " 0,00 F:188.9",
                                                     "2.1:Produits",
                                                     "6.3:706 | 29.6:Ventes | 0,00 F:187.9",
                                                     " 0,00 F:188.9",
                                                     "120.0:Résultat comptable :  |  0,00 F:189.2",
                                                 }));
}

// The running total has to start again at the second group: 1 000 + 9 749.50 for the assets, then
// 10 000 + 349.50 for the liabilities. The gap of 400 between the two is the profit not yet moved
// to account 12.
TEST_F(Etats, TheBalanceSheetPrintsTheAssetsThenTheLiabilitiesEachWithItsOwnTotal)
{
    livresDeLExercice();
    const PreparedPages pages = apercu(&TA_compta::bilanFinal);
    ASSERT_EQ(pages.pageCount(), 1);
    const QStringList l = lines(pages.pageAt(0));
    // Title, then a heading, two accounts and a total, then a heading, three accounts and a total.
    // The lines are joined into the message, so a failure shows the whole page.
    ASSERT_EQ(l.size(), 10) << l.join('\n').toStdString();
    EXPECT_EQ(l.mid(0, 2), QStringList({"2.1:Bilan", "2.1:Actif"}));
    EXPECT_EQ(l.mid(2, 2), QStringList({"6.3:411 | 29.6:Clients | 1 000,00 F:187.9",
                                              "6.3:512 | 29.6:Banque | 9 749,50 F:187.9"}));
    EXPECT_EQ(l.mid(4, 2), QStringList({"10 749,50 F:188.9", "2.1:Passif"}));
    // Account 12 has no movement: no balance to print.
    EXPECT_EQ(l.mid(6, 3), QStringList({"6.3:101 | 29.6:Capital | 10 000,00 F:187.9",
                                              "6.3:12 | 29.6:Résultat de l'exercice",
                                              "6.3:401 | 29.6:Fournisseurs | 349,50 F:187.9"}));
    // The liabilities' total does not include the assets'; the year's result is not on 12 yet.
    EXPECT_EQ(l.last(), "10 349,50 F:188.9");
    // No summary: the report ends under the liabilities' total.
    expectNear(hauteursRegles(pages.pageAt(0)), {20.6, 31.2, 10 + 4 * 10.6, 10 + 5 * 10.6, 10 + 5 * 10.6, 10 + 6 * 10.6,
                                                10 + 9 * 10.6, 10 + 10 * 10.6});
}

// The closing entries add 400 to the liabilities through account 12: 10 000 + 400 + 349.50 = 10
// 749.50, the same as the assets, which the entries do not touch.
TEST_F(Etats, WithTheResultOnAccount12TheBalanceSheetsTotalsAgree)
{
    livresDeLExercice();
    regroupementFait();
    const QStringList l = page(&TA_compta::bilanFinal);
    ASSERT_EQ(l.size(), 10) << l.join('\n').toStdString();
    EXPECT_EQ(l[4], "10 749,50 F:188.9");
    EXPECT_TRUE(l.contains("6.3:12 | 29.6:Résultat de l'exercice | 400,00 F:187.9"));
    EXPECT_EQ(l[9], "10 749,50 F:188.9");
}

// Accounts made in no order: each report lists them by number, within each type where it
// groups them by type.
TEST_F(Etats, EachReportListsTheAccountsOfATypeByNumber)
{
    // No movement is inserted, so the accounts are listed on the strength of the chart alone.
    ecrire({"insert into compte values ('706', 'Ventes', 4)", "insert into compte values ('512', 'Banque', 1)",
            "insert into compte values ('101', 'Capital', 2)", "insert into compte values ('606', 'Achats', 3)",
            "insert into compte values ('411', 'Clients', 1)", "insert into compte values ('12', 'Résultat', 2)",
            "insert into compte values ('701', 'Ventes de produits finis', 4)",
            "insert into compte values ('6061', 'Fournitures', 3)", "insert into compte values ('401', 'Fournisseurs', 2)",
            "insert into compte values ('530', 'Caisse', 1)", "insert into compte values ('164', 'Emprunts', 2)",
            "insert into compte values ('613', 'Locations', 3)"});
    // One report with the account numbers it must list, in printed order.
    struct Cas {
        const char* etat;
        void (TA_compta::*action)();
        // Where the report prints an account's number, from the margin.
        const char* colonne;
        QStringList numeros;
    };
    // Numbers sort as text, not by value: 12 falls between 101 and 164, and 6061 between 606 and
    // 613. In the balance sheet the type comes first, so 411, 512 and 530 of type 1 precede 101 of
    // type 2.
    const Cas cas[] = {
        {"Compte de résultat", &TA_compta::compteResultat, "6.3:", {"606", "6061", "613", "701", "706"}},
        {"Bilan", &TA_compta::bilanFinal, "6.3:", {"411", "512", "530", "101", "12", "164", "401"}},
        {"Balance", &TA_compta::balance, "4.2:",
         {"101", "12", "164", "401", "411", "512", "530", "606", "6061", "613", "701", "706"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.etat);
        QStringList numeros;
        // Account lines are picked out by the position of their first text. In the trial balance
        // the heading "Numéro" starts at the same place and has to be left out by name.
        for (const QString& l : page(c.action))
            if (l.startsWith(QLatin1String(c.colonne)) && !l.contains(QStringLiteral("Numéro")))
                numeros << l.section(u':', 1, 1).section(u' ', 0, 0);
        EXPECT_EQ(numeros, c.numeros);
    }
}

// An account's number of ten characters prints whole in every report, and the result of
// the income statement in the thousands of millions too, beside its label whole.
TEST_F(Etats, NumbersOfTenCharactersAndResultsInTheThousandsOfMillionsPrintWhole)
{
    // One step of the test. The steps build up in the same books, so the counts and the result of
    // the second include the rows of the first.
    struct Etape {
        const char* quoi;
        std::vector<QString> ecritures;
        QString resultat;
        // The account lines of the journal, the trial balance, the income statement, the balance sheet.
        int lignes[4];
    };
    std::vector<QString> pertes;
    // Ten charges, each of the largest amount an account holds, bought from ten suppliers.
    for (int n = 1; n <= 10; ++n) {
        // Two digits with a leading zero, 01 to 10, so that the eight fixed characters and the
        // suffix make exactly ten.
        const QString suffixe = QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
        // Starts at 2, because entry 1 belongs to the first step.
        const QString ecriture = QString::number(n + 1);
        pertes.push_back(QStringLiteral("insert into compte values ('60600000%1', 'Achats %1', 3)").arg(suffixe));
        pertes.push_back(QStringLiteral("insert into compte values ('40100000%1', 'Fournisseur %1', 2)").arg(suffixe));
        pertes.push_back(QStringLiteral("insert into ecriture values (%1, '2024-06-01', 'Achat')").arg(ecriture));
        pertes.push_back(
            QStringLiteral("insert into mouvement values (%1, '60600000%2', 99999999999.99, 0)").arg(ecriture, suffixe));
        pertes.push_back(
            QStringLiteral("insert into mouvement values (%1, '40100000%2', 0, 99999999999.99)").arg(ecriture, suffixe));
    }
    // The second result is 1 234 567 890.12 less ten times 99 999 999 999.99, that is -998 765 432
    // 109.78. Its twenty movements and twenty accounts take the journal from 2 lines to 22 and the
    // trial balance from 3 to 23; the other two reports gain ten lines each.
    const Etape etapes[] = {
        {"a profit of a thousand millions",
         {"insert into compte values ('4110000001', 'Clients', 1)",
          "insert into compte values ('ABCDEFGHIJ', 'Caisse principale', 1)",
          "insert into compte values ('7060000001', 'Ventes', 4)", "insert into ecriture values (1, '2024-01-02', 'Vente')",
          "insert into mouvement values (1, '4110000001', 1234567890.12, 0)",
          "insert into mouvement values (1, '7060000001', 0, 1234567890.12)"},
         "120.0:Résultat comptable :  | 1234567 890,12 F:189.2",
         {2, 3, 1, 2}},
        {"then a loss of hundreds of thousands of millions",
         pertes,
         "120.0:Résultat comptable :  | -998765432 109,78 F:189.2",
         {22, 23, 11, 12}},
    };
    // The account numbers of both steps, read from the insert statements themselves: the first
    // quoted value of each one that creates an account. A number cut short on paper would not be
    // found in this list.
    const QStringList chart = [&] {
        QStringList numeros;
        for (const Etape& e : etapes)
            for (const QString& sql : e.ecritures)
                if (sql.startsWith(QStringLiteral("insert into compte")))
                    numeros << sql.section(u'\'', 1, 1);
        return numeros;
    }();
    // Each report, and where it prints an account's number, from the margin.
    const std::pair<void (TA_compta::*)(), double> etats[] = {{&TA_compta::journal, 4.2},
                                                              {&TA_compta::balance, 4.2},
                                                              {&TA_compta::compteResultat, 6.3},
                                                              {&TA_compta::bilanFinal, 6.3}};
    for (const Etape& e : etapes) {
        SCOPED_TRACE(e.quoi);
        for (const QString& sql : e.ecritures)
            books.exec(sql);
        for (size_t i = 0; i < std::size(etats); ++i) {
            SCOPED_TRACE(i);
            const PreparedPages pages = apercu(etats[i].first);
            QStringList numeros;
            // Every page is read, since the second step prints too many lines to count on a single
            // page.
            for (int p = 0; p < pages.pageCount(); ++p)
                for (const PreparedText& t : pages.pageAt(p).texts) {
                    // A text cut for lack of room ends with an ellipsis, so none may appear
                    // anywhere in these reports, titles and amounts included.
                    EXPECT_FALSE(t.text.endsWith(u'…')) << t.text.toStdString();
                    // Positions on the page count from the edge of the paper, so the 10 mm margin
                    // is taken off before comparing with the column.
                    if (std::abs(t.xMm - 10 - etats[i].second) < 1e-9 && t.text != QStringLiteral("Numéro"))
                        numeros << t.text;
                }
            EXPECT_EQ(numeros.size(), e.lignes[i]);
            for (const QString& n : numeros)
                EXPECT_TRUE(chart.contains(n)) << n.toStdString();
        }
        const QStringList resultat = page(&TA_compta::compteResultat);
        // The result is the last line. On an empty list value() gives an empty string, so the
        // comparison fails without reading out of range.
        EXPECT_EQ(resultat.value(resultat.size() - 1), e.resultat);
    }
}

// An account's title of 50 characters does not fit before the trial balance's first figure:
// it is cut there and ends with "…"; the journal, which has the room, prints it whole.
TEST_F(Etats, ATitleCutShortEndsWithAnEllipsis)
{
    // The same title as in the insert below, where the apostrophe is doubled for SQL.
    const QString titre = QStringLiteral("Fournisseurs d'immobilisations - retenues garantie");
    ecrire({"insert into compte values ('404', 'Fournisseurs d''immobilisations - retenues garantie', 2)",
            "insert into compte values ('512', 'Banque', 1)", "insert into ecriture values (1, '2024-01-02', 'Achat')",
            "insert into mouvement values (1, '512', 1234567.8, 0)",
            "insert into mouvement values (1, '404', 0, 1234567.8)"});

    const PreparedPages balance = apercu(&TA_compta::balance);
    ASSERT_EQ(balance.pageCount(), 1);
    // The account number serves to find the line: the loop below gathers the texts that have the
    // same top.
    const auto numero = reporttest::find(balance, "404").text;
    ASSERT_TRUE(numero);
    std::vector<PreparedText> ligne;
    for (const PreparedText& t : balance.pageAt(0).texts)
        if (t.yMm == numero->yMm)
            ligne.push_back(t);
    // Number, title, total debit, total credit and the one balance that applies. The indexes used
    // below rely on this count.
    ASSERT_EQ(ligne.size(), 5u);
    const PreparedText& coupe = ligne[1];
    ASSERT_TRUE(coupe.text.endsWith(u'…')) << coupe.text.toStdString();
    // Without its ellipsis, the printed text must be the beginning of the real title.
    EXPECT_TRUE(titre.startsWith(coupe.text.chopped(1))) << coupe.text.toStdString();
    // Guards against a cut that would leave next to nothing of the title.
    EXPECT_GT(coupe.text.size(), 20);
    // The right end of the title may touch the start of the debit figure but not go beyond it.
    EXPECT_LE(coupe.xMm + coupe.widthMm, ligne[2].xMm + 1e-9);
    EXPECT_EQ(ligne[2].text, " 0,00 F");

    EXPECT_TRUE(page(&TA_compta::journal).contains("4.2:404 | 36.0:" + titre + " | 169.3:1234 567,80 F"));
}

// With no account there is no group and no detail line, so what remains comes from the title,
// column heading and summary bands.
TEST_F(Etats, EmptyBooksStillPrintTitlesHeadingsAndZeroTotals)
{
    const QString aujourdhui = QDate::currentDate().toString("dd/MM/yyyy");
    struct Cas {
        void (TA_compta::*action)();
        QStringList lignes;
        std::vector<double> regles;
    };
    // In the trial balance the summary follows the headings directly, which puts two rules at
    // 31.2. The income statement has just the two rules of its summary, and the balance sheet has
    // none, as its ruled bands belong to groups.
    const Cas cas[] = {
        {&TA_compta::journal, {"2.1:Journal comptable"}, {20.6}},
        {&TA_compta::balance,
         {"2.1:Balance au  | 27.5:" + aujourdhui,
          "4.2:Numéro | 27.5:Intitulé | 74.1:Total Débit | 103.7:Total Crédit | 127.0:Solde Débiteur | 154.5:Solde Créditeur",
          " 0,00 F:92.3 |  0,00 F:124.4 |  0,00 F:152.1 |  0,00 F:180.7"},
         {20.6, 31.2, 31.2, 41.8}},
        {&TA_compta::balanceApres,
         {"2.1:Balance au  | 27.5:" + aujourdhui,
          "4.2:Numéro | 27.5:Intitulé | 74.1:Total Débit | 103.7:Total Crédit | 127.0:Solde Débiteur | 154.5:Solde Créditeur",
          " 0,00 F:92.3 |  0,00 F:124.4 |  0,00 F:152.1 |  0,00 F:180.7"},
         {20.6, 31.2, 31.2, 41.8}},
        {&TA_compta::compteResultat, {"2.1:Compte de résultat", "120.0:Résultat comptable :  |  0,00 F:189.2"}, {20.6, 31.2}},
        {&TA_compta::bilanFinal, {"2.1:Bilan"}, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.lignes.first().toStdString());
        const PreparedPages pages = apercu(c.action);
        ASSERT_EQ(pages.pageCount(), 1);
        EXPECT_EQ(lines(pages.pageAt(0)), c.lignes);
        expectNear(hauteursRegles(pages.pageAt(0)), c.regles);
    }
}

// Accounts with no charge or product: the income statement still gives a zero result.
TEST_F(Etats, WithoutChargesOrProductsTheIncomeStatementGivesAZeroResult)
{
    // Both accounts are of balance sheet types, so no group is formed and the page is the same as
    // with empty books.
    ecrire({"insert into compte values ('512', 'Banque', 1)", "insert into compte values ('101', 'Capital', 2)",
            "insert into ecriture values (1, '2024-01-02', 'Apport')", "insert into mouvement values (1, '512', 500, 0)",
            "insert into mouvement values (1, '101', 0, 500)"});
    EXPECT_EQ(page(&TA_compta::compteResultat),
              QStringList({"2.1:Compte de résultat", "120.0:Résultat comptable :  |  0,00 F:189.2"}));
}

// 1.005 + 0.2 is 1.2049999999999998 in floating point, which shows as 1,20 F: the totals
// are kept in ten-thousandths, and show 1,21 F.
TEST_F(Etats, TotalsAreExactToTheTenThousandth)
{
    // In ten-thousandths the sum is 10 050 + 2 000 = 12 050, which is 1.205 and rounds to 1,21.
    ecrire({"insert into compte values ('401', 'Fournisseurs', 2)", "insert into compte values ('411', 'Clients', 1)",
            "insert into compte values ('512', 'Banque', 1)", "insert into compte values ('606', 'Achats', 3)",
            "insert into compte values ('607', 'Frais', 3)", "insert into ecriture values (1, '2024-02-01', 'Achats')",
            "insert into mouvement values (1, '606', 1.005, 0)", "insert into mouvement values (1, '607', 0.2, 0)",
            "insert into mouvement values (1, '512', 0, 1.205)"});
    EXPECT_EQ(page(&TA_compta::balance).last(), " 1,21 F:92.3 |  1,21 F:124.4 |  1,21 F:152.1 |  1,21 F:180.7");
    // The expressions keep their last values once the preview is closed. They are compared
    // exactly, without tolerance, so a sum made in floating point would fail here.
    for (report::Expression* total : {R_balance->rpc_totSommeDebit, R_balance->rpc_totSommeCredit,
                                      R_balance->rpc_totSoldeDebit, R_balance->rpc_totSoldeCrediteur})
        EXPECT_EQ(total->value().toDouble(), 1.205) << total->objectName().toStdString();

    const QStringList resultat = page(&TA_compta::compteResultat);
    // The half rounds up on a single line as well, 1.005 giving 1,01. The lines shown, 1,01 and
    // 0,20, happen to add up to the total shown, but that total comes from the unrounded amounts.
    EXPECT_EQ(resultat.mid(2, 2), QStringList({"6.3:606 | 29.6:Achats | 1,01 F:187.9", "6.3:607 | 29.6:Frais | 0,20 F:187.9"}));
    EXPECT_EQ(resultat.mid(4), QStringList({" 1,21 F:188.9", "120.0:Résultat comptable :  | - 1,21 F:189.2"}));
    // No account of type 4 exists, so the result is zero less the charges.
    EXPECT_EQ(R_compteResultat->rpc_sommeTotale->value().toDouble(), -1.205);

    // The fourth decimal is kept too.
    ecrire({"insert into ecriture values (2, '2024-02-02', 'Escompte')", "insert into mouvement values (2, '411', 0.0004, 0)",
            "insert into mouvement values (2, '401', 0, 0.0004)"});
    // Previewed only to have the totals computed again; the text is not looked at, since 0.0004
    // does not show in two decimals. The new total is 12 050 + 4 ten-thousandths.
    page(&TA_compta::balance);
    for (report::Expression* total : {R_balance->rpc_totSommeDebit, R_balance->rpc_totSommeCredit,
                                      R_balance->rpc_totSoldeDebit, R_balance->rpc_totSoldeCrediteur})
        EXPECT_EQ(total->value().toDouble(), 1.2054) << total->objectName().toStdString();
}

// The same forms are previewed before and after a new sale, so rows kept from the first preview
// would show up as an unchanged result or a journal of 14 lines.
TEST_F(Etats, EachReportReadsTheBooksAsTheyStandWhenItIsPreviewed)
{
    livresDeLExercice();
    EXPECT_EQ(page(&TA_compta::compteResultat).last(), "120.0:Résultat comptable :  |  400,00 F:189.2");
    EXPECT_EQ(page(&TA_compta::journal).size(), 14);
    ecrire({"insert into ecriture values (6, '2024-02-01', 'Vente à crédit')", "insert into mouvement values (6, '411', 250, 0)",
            "insert into mouvement values (6, '706', 0, 250)"});
    // The sale adds 250 to the products and nothing to the charges: 400 becomes 650.
    EXPECT_EQ(page(&TA_compta::compteResultat).last(), "120.0:Résultat comptable :  |  650,00 F:189.2");
    const QStringList journal = page(&TA_compta::journal);
    // One more entry takes four lines: its date, two movements and its closing line.
    ASSERT_EQ(journal.size(), 18);
    EXPECT_EQ(journal.mid(14), QStringList({"80.4:01/02/2024", "4.2:411 | 36.0:Clients | 150.3: 250,00 F",
                                            "4.2:706 | 36.0:Ventes | 169.3: 250,00 F", "46.6:6 | 74.1:Vente à crédit"}));
}

TEST_F(Etats, ALongTrialBalanceRepeatsItsHeadingsOnEachPageAndItsTitleOnlyOnTheFirst)
{
    // Accounts 401 to 430, all without movements, so each line has only a number and a title and
    // the totals stay at zero.
    for (int n = 1; n <= 30; ++n)
        books.exec(QStringLiteral("insert into compte values ('%1', 'Compte %1', 1)").arg(400 + n));
    const PreparedPages pages = apercu(&TA_compta::balance);
    ASSERT_EQ(pages.pageCount(), 2);
    const QString entetes =
        "4.2:Numéro | 27.5:Intitulé | 74.1:Total Débit | 103.7:Total Crédit | 127.0:Solde Débiteur | 154.5:Solde Créditeur";
    // Title and headings of 10.6 mm, then 27 accounts of 9.3 mm in the 277 mm between the margins.
    const QStringList premiere = lines(pages.pageAt(0));
    // 277 mm less 21.2 for the title and headings leaves 255.8, room for 27 bands of 9.3 mm but
    // not 28. The other three accounts and the totals go to the second page.
    ASSERT_EQ(premiere.size(), 2 + 27);
    EXPECT_EQ(premiere[1], entetes);
    EXPECT_EQ(premiere.last(), "4.2:427 | 27.5:Compte 427");
    EXPECT_EQ(lines(pages.pageAt(1)), QStringList({entetes, "4.2:428 | 27.5:Compte 428", "4.2:429 | 27.5:Compte 429",
                                                   "4.2:430 | 27.5:Compte 430",
                                                   " 0,00 F:92.3 |  0,00 F:124.4 |  0,00 F:152.1 |  0,00 F:180.7"}));
    // The headings start right at the top margin of the second page, with no space left for the
    // missing title.
    EXPECT_NEAR(pages.pageAt(1).texts[0].yMm, 10 + 4.2, 1e-9);
}

// Goes through a real PDF file and reads its text back with the external program pdftotext, which
// must be installed where the test runs.
TEST_F(Etats, TheTrialBalanceExportedToPdfReadsBackLineByLine)
{
    livresDeLExercice();
    QTemporaryDir dir;
    const QString chemin = dir.filePath("balance.pdf");
    // Has to be set before the preview is opened. It refers to the local path, so it must not be
    // called once this test has returned.
    pendantApercu = [&](report::PreviewDialog& dialog) { dialog.exportPdf(chemin); };
    apercu(&TA_compta::balance);

    QProcess pdftotext;
    // With -layout the texts printed side by side stay on one line of output, which the search
    // below relies on; the final dash sends the text to standard output.
    pdftotext.start("pdftotext", {"-layout", chemin, "-"});
    // Also false when the program could not be started, so a missing pdftotext fails here.
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    ASSERT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
    const QStringList lus = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\n');

    // Each expected line is found, its texts in this order, below the line found before.
    const QStringList attendues[] = {
        {"Balance au", QDate::currentDate().toString("dd/MM/yyyy")},
        {"Numéro", "Intitulé", "Total Débit", "Total Crédit", "Solde Débiteur", "Solde Créditeur"},
        {"101", "Capital", "0,00 F", "10 000,00 F", "10 000,00 F"},
        {"12", "Résultat de l'exercice"},
        {"512", "Banque", "10 000,00 F", "250,50 F", "9 749,50 F"},
        {"706", "Ventes", "0,00 F", "1 000,00 F", "1 000,00 F"},
        {"11 600,00 F", "11 600,00 F", "11 349,50 F", "11 349,50 F"},
    };
    // Moves only forward, so the expected lines must come in the order of the page. Lines between
    // them are passed over: 401, 411 and 606 are printed but not looked for.
    qsizetype ligne = 0;
    for (const QStringList& textes : attendues) {
        SCOPED_TRACE(textes.join(" / ").toStdString());
        const auto contient = [&](const QString& l) {
            qsizetype at = 0;
            for (const QString& t : textes) {
                // The search resumes after the text just found. That is why the totals line, which
                // expects 11 600,00 F twice, needs two occurrences and is not satisfied by one.
                at = l.indexOf(t, at);
                if (at < 0)
                    return false;
                at += t.size();
            }
            return true;
        };
        while (ligne < lus.size() && !contient(lus[ligne]))
            ++ligne;
        ASSERT_LT(ligne, lus.size()) << lus.join('\n').toStdString();
        // Steps past the line just matched, so that it cannot serve for the next expected one too.
        ++ligne;
    }
}

// The error must come out of the action as an exception, with no preview opened on the way.
TEST_F(Etats, ADatabaseErrorEndsTheActionBeforeAnyPreview)
{
    livresDeLExercice();
    // The entries lose a column that the journal reads (and the record of changes with it).
    books.exec("drop trigger ecriture_journal");
    // The journal is the report to run here, as it is the one that prints the label of an entry.
    books.exec("alter table ecriture alter column libelleecr to libelle");
    bool preview = false;
    QObject attente;
    // This runs only once an event loop turns. If a preview did open, its own loop would fire it,
    // and closing the dialog keeps the test from hanging. The context object cancels the call if
    // the test ends first.
    QTimer::singleShot(0, &attente, [&] {
        if (auto* dialog = qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget())) {
            preview = true;
            dialog->reject();
        }
    });
    EXPECT_ANY_THROW(A_compta->journal());
    // Lets the timer fire now if the action never entered an event loop, so the flag is final when
    // it is read.
    QApplication::processEvents();
    EXPECT_FALSE(preview);
}
