// The report actions of the application module: each prepares its report's controller,
// then previews the report, and returns when the user closes the preview.

#include "Au_compta.h"

#include "Cu_compte.h"
#include "Cu_mouvement.h"
#include "Ru_balance.h"
#include "Ru_bilan.h"
#include "Ru_compteResultat.h"
#include "Fu_menu.h"
#include "Fu_periode.h"
#include "Ru_journal.h"
#include "Ru_journalModifications.h"
#include "data/Dataset.h"
#include "data/FrenchFormat.h"
#include "report/Report.h"
#include "ui/Dialogs.h"

namespace {

const QString typesBilan = QStringLiteral("typeCpte=1 or typeCpte=2");
const QString typesResultat = QStringLiteral("typeCpte=3 or typeCpte=4");
// Grouped by type, as the reports' headings and totals need; within a type, in the order
// of the chart.
const QString parTypeEtNumero = QStringLiteral("typeCpte;numCpte");

} // namespace

void TA_compta::journal()
{
    R_journal->mouvement->utiliserAvecEcrCpte();
    R_journal->mouvement->trier(TR_journal::ordre);
    R_journal->rp->preview();
}

void TA_compta::balance()
{
    TC_compte* compte = R_balance->compte;
    compte->utiliserSoldes();
    // balanceApres leaves its filter on these same balances; "Balance" shows every account.
    compte->ensembleCourant()->setFiltered(false);
    R_balance->rp->preview();
}

void TA_compta::compteResultat()
{
    TC_compte* compte = R_compteResultat->compte;
    compte->utiliserSoldes();
    compte->filtrer(typesResultat);
    compte->trier(parTypeEtNumero);
    R_compteResultat->rp->preview();
}

void TA_compta::bilanFinal()
{
    TC_compte* compte = R_bilan->compte;
    compte->utiliserSoldes();
    compte->filtrer(typesBilan);
    compte->trier(parTypeEtNumero);
    R_bilan->rp->preview();
}

// The trial balance after the closing entries: the balance-sheet accounts alone.
void TA_compta::balanceApres()
{
    TC_compte* compte = R_balance->compte;
    compte->utiliserSoldes();
    compte->filtrer(typesBilan);
    R_balance->rp->preview();
}

void TA_compta::journalModifications()
{
    TF_periode demande(QStringLiteral("Journal des modifications"), F_menu);
    if (demande.exec() == QDialog::Accepted)
        journalModifications(demande.du(), demande.au());
}

void TA_compta::journalModifications(const QDate& du, const QDate& au)
{
    if (!R_journalModifications->lire(du, au)) {
        ui::Dialogs::current().message(QStringLiteral("Aucune modification enregistrée du %1 au %2.")
                                           .arg(data::FrenchFormat::formatDate(du), data::FrenchFormat::formatDate(au)));
        return;
    }
    R_journalModifications->rp->preview();
}
