/*
 * Holds the closing entries' labels and inserts an entry's number into REGROUPEMENT, leaving the
 * commit to the caller.
 */
#include "Regroupements.h"

#include "data/Connection.h"

const QString Regroupements::libelleCharges = QStringLiteral("Regroupement charges");
const QString Regroupements::libelleProduits = QStringLiteral("Regroupement produits");

void Regroupements::noter(data::Connection& livres, int numEcr)
{
    livres.execute(QStringLiteral("insert into regroupement values (:numEcr)"), {numEcr});
}
