/*
 * Creates the table of closing entries and fills it from the entries already in the books, then
 * adds one row for each later entry. Once the table exists, preparer does nothing, so the search
 * by label and accounts is not repeated.
 */
#include "Regroupements.h"

#include "Scripts.h"

#include "data/Connection.h"

const QString Regroupements::libelleCharges = QStringLiteral("Regroupement charges");
const QString Regroupements::libelleProduits = QStringLiteral("Regroupement produits");

namespace {

bool tableExiste(data::Connection& livres)
{
    bool existe = false;
    livres.forEachRow(QStringLiteral("select 1 from rdb$relations where rdb$relation_name = 'REGROUPEMENT'"), {},
                      [&](const std::vector<QVariant>&) { existe = true; });
    return existe;
}

} // namespace

void Regroupements::preparer(data::Connection& livres)
{
    if (tableExiste(livres))
        return;
    livres.runScript(Scripts::creations(QStringLiteral("table\\s+regroupement")).value(0));
    // One movement off account 12 whose account is not of type 3 (charges) or 4 (produits), as the
    // label requires, rules the entry out. Thanks to the left join and "is distinct from", an
    // account missing from compte rules it out too.
    livres.execute(QStringLiteral("insert into regroupement (numecr) select e.numecr from ecriture e "
                                  "where e.libelleecr in (:charges, :produits) "
                                  "and not exists (select 1 from mouvement m left join compte c on c.numcpte = m.numcpte "
                                  "where m.numecr = e.numecr and m.numcpte <> '12' "
                                  "and c.typecpte is distinct from iif(e.libelleecr = :charges2, 3, 4))"),
                   {libelleCharges, libelleProduits, libelleCharges});
}

void Regroupements::noter(data::Connection& livres, int numEcr)
{
    livres.execute(QStringLiteral("insert into regroupement values (:numEcr)"), {numEcr});
}
