#include "Ru_compteResultat.h"

#include "Ru_commun_p.h"
#include "report/Expression.h"
#include "report/Label.h"

TR_compteResultat* R_compteResultat = nullptr;

TR_compteResultat::TR_compteResultat(QObject* owner)
    : TR_etatParType(owner, QStringLiteral("Compte de résultat"), QStringLiteral("IF(typeCpte=3,'Charges','Produits')"))
{
    setObjectName(QStringLiteral("R_compteResultat"));
    // The sum of the balances, credit less debit, over charges and products alike. The label
    // stands far enough left that a loss of hundreds of thousands of millions still leaves it whole.
    piedEtat = etats::bande(*rp, report::Band::Kind::Summary, QStringLiteral("piedEtat"), true, true);
    QRLabel2 =
        etats::aGauche<report::Label>(piedEtat, QStringLiteral("QRLabel2"), QStringLiteral("Résultat comptable : "), 120.0);
    rpc_sommeTotale =
        etats::aDroite<report::Expression>(piedEtat, QStringLiteral("rpc_sommeTotale"), QStringLiteral("sum(Solde)"), 189.2);
    rpc_sommeTotale->mask = QStringLiteral("# ##0.00 F");
}
