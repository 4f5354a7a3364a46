#include "FenetresCompta.h"

#include "Cu_compte.h"
#include "Cu_mouvement.h"

#include "data/Dataset.h"
#include "data/Field.h"
#include "support/UserInput.h"
#include "ui/DbNavigator.h"

#include <QAbstractItemView>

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
        return F_ecriture->dbe_numEcr->text();
    }

    // A new line whose account is typed into the closed list, as the user types it.
    void nouvelleLigne(const QString& compte)
    {
        press(F_ecriture->nv_mouvement, DbNavigator::Insert);
        type(liveCombo(), compte);
    }

    QString numCpteDeLaLigne() const { return F_ecriture->mouvement->tbNUMCPTE->asString(); }
};

} // namespace

TEST_F(PlanGeneral, TheAccountsSharingATitleAreToldApartByTheirNumbersInTheEntryWindow)
{
    const QString numero = nouvelleEcriture();
    press(F_ecriture->nv_mouvement, DbNavigator::Insert);
    ui::DbLookupComboBox* comptes = liveCombo();
    comptes->showPopup();
    const int taxe = comptes->findText("447 — " + autresImpots);
    const int impot = comptes->findText("635 — " + autresImpots);
    comptes->hidePopup();
    EXPECT_GE(taxe, 0);
    EXPECT_GE(impot, 0);
    EXPECT_NE(taxe, impot);
    EXPECT_GE(comptes->findText("12 — Résultat de l'exercice"), 0);
    press(F_ecriture->nv_mouvement, DbNavigator::Cancel);

    nouvelleLigne("635");
    type(liveEdit(QStringLiteral("dbe_debitMvt")), "80");
    press(F_ecriture->nv_mouvement, DbNavigator::Post);
    nouvelleLigne("447");
    type(liveEdit(QStringLiteral("dbe_creditMvt")), "80");
    press(F_ecriture->nv_mouvement, DbNavigator::Post);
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
        EXPECT_FALSE(liveCombo()->view()->isVisible());
        EXPECT_EQ(numCpteDeLaLigne(), c.compte);
        EXPECT_TRUE(liveCombo()->currentText().startsWith(QString::fromLatin1(c.compte) + " — "))
            << liveCombo()->currentText().toStdString();
        press(F_ecriture->nv_mouvement, DbNavigator::Cancel);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}
