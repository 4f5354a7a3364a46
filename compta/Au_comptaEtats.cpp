// The report actions of the application module: each prepares its report's controller,
// then previews the report, and returns when the user closes the preview.

#include "Au_compta.h"

#include "Cu_compte.h"
#include "Cu_mouvement.h"
#include "Ru_balance.h"
#include "Ru_bilan.h"
#include "Ru_compteResultat.h"
#include "Ru_journal.h"
#include "data/Dataset.h"
#include "report/Report.h"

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
