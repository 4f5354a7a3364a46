#include "TotauxComptes.h"

#include "Scripts.h"

#include "data/Connection.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "data/Transaction.h"

namespace {

bool existe(data::Connection& livres, const QString& comptage)
{
    return livres.execute(comptage)[0].toInt() > 0;
}

// Creates the objects of the schema that pattern names, one statement at a time.
void creer(data::Connection& livres, const QString& pattern)
{
    for (const QString& instruction : Scripts::creations(pattern))
        livres.runScript(QStringLiteral("set term ^ ;\n%1^\nset term ; ^").arg(instruction));
}

} // namespace

void TotauxComptes::preparer(data::Connection& livres)
{
    if (!existe(livres, QStringLiteral("select count(*) from rdb$indices where rdb$index_name = 'IX_ECRITURE_NUMECR_DESC'")))
        creer(livres, QStringLiteral("index\\s+ix_ecriture_numecr_desc"));
    if (existe(livres, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'TOTALCOMPTE'")))
        return;
    creer(livres, QStringLiteral("table\\s+totalcompte|index\\s+ix_totalcompte_numcpte|function\\s+dixmilliemes|"
                                 "trigger\\s+mouvement_totaux|procedure\\s+tasser_totaux"));
    livres.execute(QStringLiteral("insert into totalcompte select numcpte, sum(dixmilliemes(debit)), "
                                  "sum(dixmilliemes(credit)), count(*) from mouvement group by numcpte"));
}

void TotauxComptes::tasser(data::Connection& livres)
{
    try {
        data::Transaction transaction(livres);
        livres.execute(QStringLiteral("execute procedure tasser_totaux"));
        transaction.commit();
    } catch (const data::Error& e) {
        if (e.message() != data::msg::lockConflict)
            throw;
    }
}
