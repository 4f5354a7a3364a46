/*
 * Builds the layout shared by the reports that group accounts by type: a title, a header and a
 * footer around each group, and a detail line for an account. A derived constructor can add its
 * own bands to rp, since this one has already run. The dataset is bound at printing, from compte,
 * which FormCreate must have made by then.
 */
#include "Ru_etatParType.h"

#include "Cu_compte.h"
#include "Ru_commun_p.h"
#include "report/DataText.h"
#include "report/Expression.h"
#include "report/Label.h"
#include "report/Report.h"

using report::Band;
using report::DataText;
using report::Expression;
using report::Label;

// libelleType is an expression, not plain text: IF(typeCpte=3,'Charges','Produits') heads the
// group of type 3 with Charges.
TR_etatParType::TR_etatParType(QObject* owner, const QString& titre, const QString& libelleType)
    : ui::Form(owner), rp(new report::Report(this))
{
    setWindowTitle(titre);
    rp->setObjectName(QStringLiteral("rp"));

    enteteEtat = etats::bande(*rp, Band::Kind::Title, QStringLiteral("enteteEtat"), false, false);
    QRLabel1 = etats::aGauche<Label>(enteteEtat, QStringLiteral("QRLabel1"), titre, 2.1);
    etats::enTitre(*QRLabel1);

    enteteTypeCompte = etats::bande(*rp, Band::Kind::GroupHeader, QStringLiteral("enteteTypeCompte"), true, true);
    enteteTypeCompte->expression = QStringLiteral("typeCpte");
    rpc_libTypeCpte = etats::aGauche<Expression>(enteteTypeCompte, QStringLiteral("rpc_libTypeCpte"), libelleType, 2.1, 4.2);

    DetailBand1 = etats::bande(*rp, Band::Kind::Detail, QStringLiteral("DetailBand1"), false, false);
    rpt_numCpte = etats::aGauche<DataText>(DetailBand1, QStringLiteral("rpt_numCpte"), QStringLiteral("NUMCPTE"), 6.3);
    rpt_intituleCpte = etats::aGauche<DataText>(DetailBand1, QStringLiteral("rpt_intituleCpte"),
                                                QStringLiteral("INTITULECPTE"), 6.3 + etats::placeNumeroCompte);
    rpt_AffSolde = etats::aDroite<DataText>(DetailBand1, QStringLiteral("rpt_AffSolde"), QStringLiteral("AffSolde"), 187.9);

    piedTypeCompte = etats::bande(*rp, Band::Kind::GroupFooter, QStringLiteral("piedTypeCompte"), true, true);
    // Ties the footer to its header, so that the total closes the same group.
    enteteTypeCompte->groupFooter = piedTypeCompte;
    rpc_sommeGroupe =
        etats::aDroite<Expression>(piedTypeCompte, QStringLiteral("rpc_sommeGroupe"), QStringLiteral("sum(AffSolde)"), 188.9);
    rpc_sommeGroupe->mask = QStringLiteral("# ##0.00 F");
    // Without this the second type's total would also count the first's.
    rpc_sommeGroupe->resetAfterPrint = true;

    rp->beforePrint = [this](report::Report& sender, bool& print) { rpBeforePrint(sender, print); };
}

void TR_etatParType::FormCreate(QObject*)
{
    compte = ui::DataModule::create<TC_compte>(this);
}

void TR_etatParType::FormDestroy(QObject*)
{
    if (compte) {
        compte->free();
        compte = nullptr;
    }
}

void TR_etatParType::rpBeforePrint(report::Report&, bool&)
{
    data::Dataset* ensemble = compte->ensembleCourant();
    rp->dataset = ensemble;
    // A data text added by a derived form is not in this list and needs a binding of its own.
    for (DataText* t : {rpt_numCpte, rpt_intituleCpte, rpt_AffSolde})
        t->dataset = ensemble;
}
