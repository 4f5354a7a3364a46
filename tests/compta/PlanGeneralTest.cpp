/*
 * Plays a user who picks accounts by number or title, on a chart where a title alone does not
 * identify an account. The fixture opens the books and offers helpers that post an entry and start
 * a line on it, and the tests then look at both the stored account and the text displayed. Two
 * tests work in the entry window, where the start of a number or title is enough. The last works
 * in the ledger, where the whole number is required.
 */
#include "FenetresCompta.h"

#include "Cu_compte.h"
#include "Cu_mouvement.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Field.h"
#include "support/UserInput.h"
#include "ui/DbNavigator.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>

using testsupport::press;
using testsupport::type;
using ui::DbNavigator;

namespace {

const QString autresImpots = QStringLiteral("Autres impôts, taxes et versements assimilés");

// The books the program makes on its first start, with the main accounts of the general
// chart, two of which share a title: 447 and 635.
class PlanGeneral : public FenetresCompta {
protected:
    void SetUp() override { ouvrir(); }

    // A new entry typed in the entry window, which stays on it; its number is returned.
    QString nouvelleEcriture()
    {
        A_compta->ecritures();
        press(F_ecriture->nv_ecriture, DbNavigator::Insert);
        type(F_ecriture->dbe_dateEcr, "15/01/2024");
        type(F_ecriture->dbe_libelleEcr, "Taxe");
        press(F_ecriture->nv_ecriture, DbNavigator::Post);
        // Read after the post, so that a test can look for this number in the movements written.
        return F_ecriture->dbe_numEcr->text();
    }

    // A new line whose account is typed into the closed list, as the user types it.
    void nouvelleLigne(const QString& compte)
    {
        // The line is left in insertion: the caller has to post or cancel it before starting
        // another.
        press(F_ecriture->nv_mouvement, DbNavigator::Insert);
        type(liveCombo(), compte);
    }

    // Taken from the dataset and not from the list, so a test can tell the account held from the
    // text shown.
    QString numCpteDeLaLigne() const { return F_ecriture->mouvement->tbNUMCPTE->asString(); }
};

} // namespace

TEST_F(PlanGeneral, TheAccountsSharingATitleAreToldApartByTheirNumbersInTheEntryWindow)
{
    const QString numero = nouvelleEcriture();
    press(F_ecriture->nv_mouvement, DbNavigator::Insert);
    ui::DbLookupComboBox* comptes = liveCombo();
    comptes->showPopup();
    // findText gives -1 for a missing text, hence the checks against 0. Comparing the two
    // positions shows that the accounts are separate items.
    const int taxe = comptes->findText("447 — " + autresImpots);
    const int impot = comptes->findText("635 — " + autresImpots);
    comptes->hidePopup();
    EXPECT_GE(taxe, 0);
    EXPECT_GE(impot, 0);
    EXPECT_NE(taxe, impot);
    EXPECT_GE(comptes->findText("12 — Résultat de l'exercice"), 0);
    // This line served only to reach the list. Dropped here, it leaves exactly the two movements
    // expected below.
    press(F_ecriture->nv_mouvement, DbNavigator::Cancel);

    nouvelleLigne("635");
    type(liveEdit(QStringLiteral("dbe_debitMvt")), "80");
    press(F_ecriture->nv_mouvement, DbNavigator::Post);
    nouvelleLigne("447");
    type(liveEdit(QStringLiteral("dbe_creditMvt")), "80");
    press(F_ecriture->nv_mouvement, DbNavigator::Post);
    // Sorted by account, so 447 comes first although 635 was typed first.
    EXPECT_EQ(testsupport::rowsOf(*A_compta->db, "select numecr, numcpte, debit, credit from mouvement order by numcpte"),
              QStringList({numero + "|447|0|80", numero + "|635|80|0"}));

    // Shown again, the debit line on the live panel and the credit line on the next one
    // each tell their account by its number.
    A_compta->ecritures();
    EXPECT_EQ(F_ecriture->DBCtrlGrid1->panelTexts(0).value(0), "635 — " + autresImpots);
    EXPECT_EQ(F_ecriture->DBCtrlGrid1->panelTexts(1).value(0), "447 — " + autresImpots);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}

TEST_F(PlanGeneral, TypingWithTheListClosedFindsTheAccountByTheStartOfItsNumberOrOfItsTitle)
{
    // Case and accents do not count: "SÉCU" and "reserve l" find 431 and 1061. Where several
    // accounts match, the first in number order is expected: "Frais" gives 201 and "Autres i"
    // gives 447, not 635, while one more letter in "Frais p" leads to 626. Order is that of text,
    // so "44" gives 444 ahead of 44562. A number may be followed by the start of its title without
    // the dash, as in "635 a".
    const struct {
        const char* tape;
        const char* compte;
    } cas[] = {
        {"512", "512"},
        {"Frais p", "626"},
        {"frais P", "626"},
        {"Frais", "201"},
        {"reserve l", "1061"},
        {"SÉCU", "431"},
        {"remunerations d'", "622"},
        {"Rémunérations du", "641"},
        {"44", "444"},
        {"4456", "44562"},
        {"12", "12"},
        {"12 r", "12"},
        {"Autres i", "447"},
        {"635 a", "635"},
    };
    nouvelleEcriture();
    for (const auto& c : cas) {
        const QString tape = QString::fromUtf8(c.tape);
        SCOPED_TRACE(tape.toStdString());
        nouvelleLigne(tape);
        // Typing must select the account without opening the list.
        EXPECT_FALSE(liveCombo()->view()->isVisible());
        EXPECT_EQ(numCpteDeLaLigne(), c.compte);
        EXPECT_TRUE(liveCombo()->currentText().startsWith(QString::fromLatin1(c.compte) + " — "))
            << liveCombo()->currentText().toStdString();
        // Nothing is posted, so one entry serves all the cases and each starts on a fresh line.
        press(F_ecriture->nv_mouvement, DbNavigator::Cancel);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}

TEST_F(PlanGeneral, TheLedgerGoesToTheAccountWhoseNumberIsTypedInCompte)
{
    data::Connection& livres = *A_compta->db;
    // 512 gets a movement in both entries, 635 only in the second, and 447 none, which gives the
    // lists of entries expected below.
    livres.execute("insert into ecriture values (1, '2024-01-10', 'Apport')");
    livres.execute("insert into ecriture values (2, '2024-01-20', 'Taxe foncière')");
    livres.execute("insert into mouvement values (1, '512', 1000, 0)");
    livres.execute("insert into mouvement values (1, '101', 0, 1000)");
    livres.execute("insert into mouvement values (2, '635', 80, 0)");
    livres.execute("insert into mouvement values (2, '512', 0, 80)");
    A_compta->grandLivre();
    // Qt gives a focus widget only within the active window, so the window is activated and the
    // events processed before the focus is checked.
    QApplication::setActiveWindow(F_grandLivre);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), F_grandLivre->ed_compte);
    EXPECT_EQ(F_grandLivre->dbe_numCpte->text(), "101");

    // The order of the cases matters: after an unknown number the ledger stays on the account of
    // the case before, so "999" and "51" still show 635. "51" is refused although 512 starts with
    // it, and the spaces around "12" are ignored.
    const struct {
        const char* tape;
        const char* compte;  // the account shown after Enter
        const char* intitule;
        const char* mouvements;
        const char* message;  // the error shown, if any
    } cas[] = {
        {"512", "512", "Banque", "1,2", nullptr},
        {"635", "635", "Autres impôts, taxes et versements assimilés", "2", nullptr},
        {"999", "635", "Autres impôts, taxes et versements assimilés", "2", "Le compte 999 n'est pas au plan de comptes"},
        {"51", "635", "Autres impôts, taxes et versements assimilés", "2", "Le compte 51 n'est pas au plan de comptes"},
        {" 12 ", "12", "Résultat de l'exercice", "", nullptr},
        {"447", "447", "Autres impôts, taxes et versements assimilés", "", nullptr},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.tape);
        // Otherwise the error of one case would be counted in the next.
        dialogs.shown.clear();
        type(F_grandLivre->ed_compte, QString::fromUtf8(c.tape));
        QTest::keyClick(F_grandLivre->ed_compte, Qt::Key_Return);
        EXPECT_EQ(F_grandLivre->dbe_numCpte->text(), c.compte);
        EXPECT_EQ(F_grandLivre->dbe_intituleCpte->text(), QString::fromUtf8(c.intitule));
        QStringList mouvements;
        // An empty first text marks a panel without a movement. No account here has more than two,
        // so the third panel would reveal a surplus one.
        for (int p = 0; p < 3; ++p)
            if (const QString numEcr = F_grandLivre->DBCtrlGrid1->panelTexts(p).value(0); !numEcr.isEmpty())
                mouvements << numEcr;
        EXPECT_EQ(mouvements.join(","), c.mouvements);
        EXPECT_EQ(dialogs.shown, c.message ? QStringList{"error: " + QString::fromUtf8(c.message)} : QStringList{});
    }

    // Enter on an empty box stays where it is, without a word.
    QTest::keyClick(F_grandLivre->ed_compte, Qt::Key_Backspace);
    QTest::keyClick(F_grandLivre->ed_compte, Qt::Key_Return);
    // 447 is the account of the last case, so the ledger has not moved.
    EXPECT_EQ(F_grandLivre->dbe_numCpte->text(), "447");
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // The navigator goes on from the account reached.
    type(F_grandLivre->ed_compte, "512");
    QTest::keyClick(F_grandLivre->ed_compte, Qt::Key_Return);
    // Only the debit of entry 1: the 80 credited by entry 2 is not deducted.
    EXPECT_EQ(F_grandLivre->dbe_sommeDebit->text(), "1 000,00 F");
    press(F_grandLivre->nv_compte, DbNavigator::Next);
    // The next account of the chart in number order, which shows that typing a number moved the
    // navigator's own position and not just the display.
    EXPECT_EQ(F_grandLivre->dbe_numCpte->text(), "519");
}
