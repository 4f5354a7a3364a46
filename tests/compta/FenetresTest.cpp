/*
 * Drives the accounting windows as a user would, through navigator buttons, typed text and mouse
 * clicks, then compares what the controls show with what the SQL tables hold. A test opens its
 * window through A_compta, acts on the controls, and reads the outcome from the rows behind books,
 * the state of a dataset and the messages collected in dialogs.shown. That list grows through a
 * test, so the position of a message in it matters. The tests count on accounts 101, 512, 606 and
 * 706 being in the books before they start.
 */
#include "FenetresCompta.h"

#include "Cu_compte.h"
#include "Cu_ecriture.h"
#include "Cu_mouvement.h"
#include "Fu_menu.h"

#include "data/Dataset.h"
#include "data/Messages.h"
#include "support/UserInput.h"
#include "support/WindowLayout.h"
#include "ui/DbNavigator.h"

#include <QApplication>
#include <QPushButton>

using testsupport::choose;
using testsupport::press;
using testsupport::type;

namespace {

// Adds nothing to the fixture; its name becomes the suite's name, which gtest does not let two
// different fixture classes share.
class Fenetres : public FenetresCompta {};

} // namespace

TEST_F(Fenetres, EachWindowShowsItsCaptionsWholeWithinItsMargins)
{
    F_menu = ui::Form::create<TF_menu>(nullptr);
    for (ui::Form* window : std::initializer_list<ui::Form*>{F_menu, F_compte, F_ecriture, F_grandLivre})
        testsupport::expectLaidOut(*window);
    F_menu->free();
    F_menu = nullptr;
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(Fenetres, TheChartOfAccountsIsKeptThroughItsWindow)
{
    A_compta->planComptes();
    ASSERT_TRUE(F_compte->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(F_compte->windowTitle(), "Plan de comptes");
    EXPECT_EQ(F_compte->dbe_numCompte->text(), "101");
    // A button's index is the stored type less one: index 1, Passif, stands for type 2.
    EXPECT_EQ(F_compte->DBRadioGroup1->itemIndex(), 1);

    press(F_compte->nv_compte, ui::DbNavigator::Insert);
    type(F_compte->dbe_numCompte, "411");
    type(F_compte->dbe_intitule, "Clients");
    tick(F_compte->DBRadioGroup1, 0);
    press(F_compte->nv_compte, ui::DbNavigator::Post);
    EXPECT_EQ(books.rows("select numcpte, intitulecpte, typecpte from compte where numcpte = '411'"),
              QStringList{"411|Clients|1"});

    // Each type is stored as its number, and a type of no button selects none.
    const QStringList types = {"Actif", "Passif", "Charges", "Produits"};
    // The account starts at type 1, so each step of this order changes it and gives Post something
    // to write. All four types are passed through, and the last step leaves type 3, which the list
    // below expects as 411:2.
    for (int i : {1, 2, 3, 0, 2}) {
        tick(F_compte->DBRadioGroup1, i);
        press(F_compte->nv_compte, ui::DbNavigator::Post);
        EXPECT_EQ(books.scalar("select typecpte from compte where numcpte = '411'").toInt(), i + 1) << types[i].toStdString();
    }
    // Type 7 has no button and cannot be ticked, so it is written straight to the table, and
    // Refresh then makes the window read it.
    books.exec("update compte set typecpte = 7 where numcpte = '512'");
    press(F_compte->nv_compte, ui::DbNavigator::Refresh);
    F_compte->compte->ensembleCourant()->first();
    QStringList shown;
    for (int i = 0; i < 5; ++i) {
        shown << F_compte->dbe_numCompte->text() + ":" + QString::number(F_compte->DBRadioGroup1->itemIndex());
        F_compte->compte->ensembleCourant()->next();
    }
    EXPECT_EQ(shown, QStringList({"101:1", "411:2", "512:-1", "606:2", "706:3"}));

    // An account without a number is refused and stays in edit.
    press(F_compte->nv_compte, ui::DbNavigator::Insert);
    type(F_compte->dbe_intitule, "Sans numero");
    QTest::mouseClick(F_compte->nv_compte->button(ui::DbNavigator::Post), Qt::LeftButton);
    EXPECT_EQ(dialogs.shown.value(0), "error: " + data::msg::requiredField.arg("N° de compte"));
    EXPECT_EQ(F_compte->compte->ensembleCourant()->state(), data::Dataset::State::Insert);
}

// Follows one entry from typing to verdict: the heading is posted first because each line carries
// its number, then one line per side, then the check, which is run again once the books have been
// put off balance.
TEST_F(Fenetres, AnEntryIsTypedWithItsLinesAndChecked)
{
    A_compta->ecritures();
    ASSERT_TRUE(F_ecriture->isVisible());
    press(F_ecriture->nv_ecriture, ui::DbNavigator::Insert);
    // The number is drawn from the books before anything is posted.
    const QString numero = F_ecriture->dbe_numEcr->text();
    EXPECT_FALSE(numero.isEmpty());
    EXPECT_TRUE(F_ecriture->dbe_numEcr->isReadOnly());
    type(F_ecriture->dbe_dateEcr, "15/01/2024");
    type(F_ecriture->dbe_libelleEcr, "Achat de fournitures");
    press(F_ecriture->nv_ecriture, ui::DbNavigator::Post);
    EXPECT_EQ(books.rows("select numecr, dateecr, libelleecr from ecriture"),
              QStringList{numero + "|2024-01-15|Achat de fournitures"});

    // Accounts are chosen by the text of the list, number and title together. An empty side is not
    // typed at all, and the rows below show that it is stored as 0.
    const struct {
        const char* compte;
        const char* debit;
        const char* credit;
    } lignes[] = {{"512 — Banque", "", "100"}, {"606 — Achats", "100", ""}};
    for (const auto& l : lignes) {
        press(F_ecriture->nv_mouvement, ui::DbNavigator::Insert);
        choose(liveCombo(), l.compte);
        if (*l.debit)
            type(liveEdit(QStringLiteral("dbe_debitMvt")), l.debit);
        if (*l.credit)
            type(liveEdit(QStringLiteral("dbe_creditMvt")), l.credit);
        press(F_ecriture->nv_mouvement, ui::DbNavigator::Post);
    }
    EXPECT_EQ(books.rows("select numecr, numcpte, debit, credit from mouvement order by numcpte"),
              QStringList({numero + "|512|0|100", numero + "|606|100|0"}));

    QTest::mouseClick(F_ecriture->bc_verifier, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown, QStringList{"message: Ecriture correcte"});

    // Shown again, the debit lines come before the credit lines.
    A_compta->ecritures();
    // 512 was typed first, yet the line of 606 leads because its amount is a debit.
    EXPECT_EQ(F_ecriture->DBCtrlGrid1->panelTexts(0).value(0), "606 — Achats");
    EXPECT_EQ(F_ecriture->DBCtrlGrid1->panelTexts(1).value(0), "512 — Banque");

    // Only the table is changed and the window is not opened again, so the verdict has to follow
    // the stored rows: 100 against 90 leaves 10.
    books.exec("update mouvement set credit = 90 where numcpte = '512'");
    QTest::mouseClick(F_ecriture->bc_verifier, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown.value(1), "message: Ecriture incorrecte : débit 100,00 F, crédit 90,00 F : écart 10,00 F");
}

// Entries typed one after the other follow each other in number order in the window, as
// the books list them.
TEST_F(Fenetres, NewEntriesFollowEachOtherInNumberOrder)
{
    books.exec("insert into ecriture values (15, '2024-01-10', 'Vente')");
    A_compta->ecritures();
    QStringList tires;
    for (int i = 0; i < 5; ++i) {
        press(F_ecriture->nv_ecriture, ui::DbNavigator::Insert);
        tires << F_ecriture->dbe_numEcr->text();
        type(F_ecriture->dbe_dateEcr, "15/01/2024");
        type(F_ecriture->dbe_libelleEcr, QStringLiteral("Pièce %1").arg(i));
        press(F_ecriture->nv_ecriture, ui::DbNavigator::Post);
    }
    QStringList vus;
    press(F_ecriture->nv_ecriture, ui::DbNavigator::First);
    for (int i = 0; i < 6; ++i) {
        vus << F_ecriture->dbe_numEcr->text();
        press(F_ecriture->nv_ecriture, ui::DbNavigator::Next);
    }
    EXPECT_EQ(vus, QStringList{"15"} + tires);
    QStringList enOrdre = tires;
    // Compared as numbers, since as text 100 would sort before 16.
    std::sort(enOrdre.begin(), enOrdre.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(tires, enOrdre);
}

// A bank charge cancelled by a reversal entry: its lines are typed with a minus sign on
// the side of the charge they cancel. They post, balance, and show with the mask's
// negative section, also in the control the user typed into, which keeps the focus.
TEST_F(Fenetres, AReversalEntryOfNegativeLinesPostsAndBalances)
{
    books.exec("insert into compte values ('627', 'Services bancaires', 3)");
    books.exec("insert into ecriture values (1, '2024-03-05', 'Annulation des frais du 4 mars')");
    A_compta->ecritures();
    // The two amounts are typed with a different decimal sign, comma then point, and both must be
    // stored as -2.5.
    const struct {
        const char* compte;
        const char* champ;
        const char* montant;
        QStringList montre;  // the line's account, debit and credit once posted
    } lignes[] = {{"627 — Services bancaires", "dbe_debitMvt", "-2,5", {"627 — Services bancaires", "-  2,50 F", ""}},
                  {"512 — Banque", "dbe_creditMvt", "-2.50", {"512 — Banque", "", "-  2,50 F"}}};
    for (const auto& l : lignes) {
        SCOPED_TRACE(l.compte);
        press(F_ecriture->nv_mouvement, ui::DbNavigator::Insert);
        choose(liveCombo(), l.compte);
        QApplication::processEvents();
        // Qt gives keyboard focus only inside the active window. Without this the control could
        // not hold the focus, and the checks on it would fail for a reason unrelated to posting.
        QApplication::setActiveWindow(F_ecriture);
        ui::DbEdit* montant = liveEdit(QString::fromLatin1(l.champ));
        type(montant, l.montant);
        ASSERT_TRUE(montant->hasFocus());
        press(F_ecriture->nv_mouvement, ui::DbNavigator::Post);
        EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
        EXPECT_TRUE(montant->hasFocus());
        // The panel is asked for rather than assumed, because debit lines are shown before credit
        // lines and a posted line need not stand where it was typed.
        EXPECT_EQ(F_ecriture->DBCtrlGrid1->panelTexts(F_ecriture->DBCtrlGrid1->currentPanel()), l.montre);
    }
    EXPECT_EQ(books.rows("select numecr, numcpte, debit, credit from mouvement order by numcpte"),
              QStringList({"1|512|0|-2.5", "1|627|-2.5|0"}));
    QTest::mouseClick(F_ecriture->bc_verifier, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown, QStringList{"message: Ecriture correcte"});
}

// With no entry there is nothing to judge and an error is shown. With an entry but no lines both
// totals are zero, so they agree and the verdict is correct.
TEST_F(Fenetres, TheVerdictNeedsAnEntryAndAnEntryWithoutLinesIsCorrect)
{
    A_compta->ecritures();
    QTest::mouseClick(F_ecriture->bc_verifier, Qt::LeftButton);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].startsWith("error: ")) << dialogs.shown[0].toStdString();

    books.exec("insert into ecriture values (1, '2024-01-10', 'Sans lignes')");
    A_compta->ecritures();
    QTest::mouseClick(F_ecriture->bc_verifier, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown.value(1), "message: Ecriture correcte");
}

// An entry off balance is told with its two totals and how far apart they are, under the
// program's money mask, to the ten-thousandth when a gap is less than a cent.
TEST_F(Fenetres, TheVerdictOfAnEntryOffBalanceSaysByHowMuch)
{
    struct Ligne {
        const char* compte;
        double debit;
        double credit;
    };
    struct Cas {
        const char* quoi;
        std::vector<Ligne> lignes;
        QString verdict;
    };
    // The mask holds a single space, so only the last three digits of the whole part are set
    // apart: 1234567890.12 shows as 1234567 890,12. With 100.0001 against 100 the gap is 0.0001,
    // and an amount that needs them gets four decimals while the other keeps two.
    const Cas cas[] = {
        {"more debit than credit", {{"606", 1250, 0}, {"512", 0, 1200}},
         "Ecriture incorrecte : débit 1 250,00 F, crédit 1 200,00 F : écart 50,00 F"},
        {"more credit than debit", {{"606", 100, 0}, {"512", 0, 150}},
         "Ecriture incorrecte : débit 100,00 F, crédit 150,00 F : écart 50,00 F"},
        {"lines on one side only", {{"606", 0.5, 0}}, "Ecriture incorrecte : débit 0,50 F, crédit 0,00 F : écart 0,50 F"},
        {"less than a cent apart", {{"606", 100.0001, 0}, {"512", 0, 100}},
         "Ecriture incorrecte : débit 100,0001 F, crédit 100,00 F : écart 0,0001 F"},
        {"thousands of millions", {{"606", 1234567890.12, 0}, {"512", 0, 1234567890}},
         "Ecriture incorrecte : débit 1234567 890,12 F, crédit 1234567 890,00 F : écart 0,12 F"},
        {"balanced", {{"606", 1250, 0}, {"512", 0, 1250}}, "Ecriture correcte"},
    };
    books.exec("insert into ecriture values (1, '2024-01-10', 'Achat')");
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // The cases share entry 1, so the lines of the previous case must go or they would be
        // added to these totals.
        books.exec("delete from mouvement");
        // Fixed notation with four decimals keeps the last digit of 100.0001 in the statement and
        // keeps 1234567890.12 from being written with an exponent.
        for (const Ligne& l : c.lignes)
            books.exec(QStringLiteral("insert into mouvement values (1, '%1', %2, %3)")
                           .arg(QString::fromLatin1(l.compte))
                           .arg(l.debit, 0, 'f', 4)
                           .arg(l.credit, 0, 'f', 4));
        A_compta->ecritures();
        dialogs.shown.clear();
        QTest::mouseClick(F_ecriture->bc_verifier, Qt::LeftButton);
        EXPECT_EQ(dialogs.shown, QStringList{"message: " + c.verdict});
    }
}

// A line without its account is refused naming the column the user sees, and posts once
// the account is chosen.
TEST_F(Fenetres, ALineWithoutItsAccountIsRefusedUnderItsColumnsName)
{
    books.exec("insert into ecriture values (1, '2024-01-10', 'Achat')");
    A_compta->ecritures();
    press(F_ecriture->nv_mouvement, ui::DbNavigator::Insert);
    type(liveEdit(QStringLiteral("dbe_debitMvt")), "100");
    QTest::mouseClick(F_ecriture->nv_mouvement->button(ui::DbNavigator::Post), Qt::LeftButton);
    EXPECT_EQ(dialogs.shown, QStringList{"error: Le champ 'Compte' doit avoir une valeur"});
    // The line stays open with the amount already typed. That amount is not typed again, and the
    // row posted at the end holds it as 100.
    EXPECT_EQ(F_ecriture->mouvement->ensembleCourant()->state(), data::Dataset::State::Insert);
    EXPECT_TRUE(books.rows("select numcpte from mouvement").isEmpty());

    dialogs.shown.clear();
    ui::DbLookupComboBox* comptes = liveCombo();
    // findText searches only the items the combo box already holds, so the list is opened and
    // closed once before the search.
    comptes->showPopup();
    comptes->hidePopup();
    // The purchases account, found in the list by the title it ends with.
    choose(comptes, comptes->itemText(comptes->findText(QStringLiteral("Achats"), Qt::MatchEndsWith)));
    press(F_ecriture->nv_mouvement, ui::DbNavigator::Post);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
    EXPECT_EQ(books.rows("select numecr, numcpte, debit, credit from mouvement"), QStringList{"1|606|100|0"});
}

TEST_F(Fenetres, AnAccountMadeInTheChartIsOfferedForNewLinesAtTheNextEcritures)
{
    books.exec("insert into ecriture values (1, '2024-01-10', 'Vente')");
    A_compta->ecritures();
    A_compta->planComptes();
    press(F_compte->nv_compte, ui::DbNavigator::Insert);
    type(F_compte->dbe_numCompte, "411");
    type(F_compte->dbe_intitule, "Clients");
    press(F_compte->nv_compte, ui::DbNavigator::Post);

    // The entry window was first opened before account 411 existed. This second call is what must
    // bring the new account into the list of the lines.
    A_compta->ecritures();
    press(F_ecriture->nv_mouvement, ui::DbNavigator::Insert);
    ui::DbLookupComboBox* combo = liveCombo();
    combo->showPopup();
    combo->hidePopup();
    EXPECT_GE(combo->findText("411 — Clients"), 0);
}

TEST_F(Fenetres, TheLedgerFollowsTheAccountInNumberOrderAndTakesNoTyping)
{
    books.exec("insert into ecriture values (1, '2024-01-10', 'Vente')");
    books.exec("insert into ecriture values (2, '2024-01-12', 'Achat')");
    // The movements of entry 2 are written before those of entry 1, so the order 1,2 expected for
    // account 512 shows that the ledger sorts them.
    books.exec("insert into mouvement values (2, '512', 0, 40.5)");
    books.exec("insert into mouvement values (2, '606', 40.5, 0)");
    books.exec("insert into mouvement values (1, '512', 900, 0)");
    books.exec("insert into mouvement values (1, '706', 0, 900)");
    A_compta->grandLivre();
    ASSERT_TRUE(F_grandLivre->isVisible());

    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        QStringList movements;
        for (int p = 0; p < 3; ++p)
            if (const QString numero = F_grandLivre->DBCtrlGrid1->panelTexts(p).value(0); !numero.isEmpty())
                movements << numero;
        // One string per account: number, total debit, credit balance, entry numbers. 512 has 900
        // in debit against 40.50 in credit, so its credit balance is blank. 706 has 900 in credit
        // only, so it shows a debit of 0,00 and a credit balance of 900,00. 101 has no movement
        // and both amounts stay blank.
        seen << QStringList{F_grandLivre->dbe_numCpte->text(), F_grandLivre->dbe_sommeDebit->text(),
                            F_grandLivre->dbe_soldeCrediteur->text(), movements.join(",")}
                    .join("|");
        if (i < 3)
            press(F_grandLivre->nv_compte, ui::DbNavigator::Next);
    }
    // Amounts through the mask "# ##0.00 F", whose first space is copied where it stands.
    EXPECT_EQ(seen, QStringList({"101|||", "512| 900,00 F||1,2", "606| 40,50 F||2", "706| 0,00 F| 900,00 F|1"}));

    EXPECT_FALSE(F_grandLivre->nv_compte->button(ui::DbNavigator::Insert)->isVisible());
    F_grandLivre->dbe_intituleCpte->setFocus();
    QTest::keyClicks(F_grandLivre->dbe_intituleCpte, "x");
    EXPECT_EQ(F_grandLivre->compte->ensembleCourant()->state(), data::Dataset::State::Browse);
}

// The ledger's movements take no typing, but a click on a box of any of them puts the
// cursor in that box of that movement, its text selected, to be read or copied.
TEST_F(Fenetres, AClickOnABoxOfTheLedgerPutsTheCursorThereOnItsMovement)
{
    // Entry n is dated 2024-01-1n and carries a debit of n on account 512, so each of the three
    // panels can be told from the others.
    for (int numero = 1; numero <= 3; ++numero) {
        books.exec(QStringLiteral("insert into ecriture values (%1, '2024-01-1%1', 'Vente %1')").arg(numero));
        books.exec(QStringLiteral("insert into mouvement values (%1, '512', %1, 0)").arg(numero));
    }
    A_compta->grandLivre();
    press(F_grandLivre->nv_compte, ui::DbNavigator::Next);
    ASSERT_EQ(F_grandLivre->dbe_numCpte->text(), "512");
    F_grandLivre->dbe_numEcr->setFocus();
    QApplication::processEvents();
    const struct {
        int panel;
        int x;
        ui::DbEdit* box;
        const char* numero;
    } clics[] = {
        {2, 200, F_grandLivre->dbe_libelleEcr, "3"},
        {0, 350, F_grandLivre->dbe_debit, "1"},
        {1, 30, F_grandLivre->dbe_numEcr, "2"},
        {1, 100, F_grandLivre->dbe_dateEcr, "2"},
    };
    for (const auto& c : clics) {
        SCOPED_TRACE(c.box->objectName().toStdString() + " of panel " + std::to_string(c.panel));
        // A panel takes 35 pixels in height and the click falls near its middle: panel 2 is hit at
        // 2 * 35 + 18 = 88.
        testsupport::clickAt(F_grandLivre->DBCtrlGrid1, QPoint(c.x, c.panel * 35 + 18));
        // The box is the same control whichever panel is clicked, so the record's number is what
        // tells that the right movement became current.
        EXPECT_EQ(F_grandLivre->mouvement->ensembleCourant()->fieldByName("NUMECR").asString(), c.numero);
        EXPECT_EQ(QApplication::focusWidget(), c.box);
        EXPECT_EQ(c.box->selectedText(), c.box->text());
        // Without this an empty box would pass the comparison of selection and text.
        EXPECT_FALSE(c.box->text().isEmpty());
    }
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}
