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

// One statement of the schema, which may hold PSQL.
void executer(data::Connection& livres, const QString& instruction)
{
    livres.runScript(QStringLiteral("set term ^ ;\n%1^\nset term ; ^").arg(instruction));
}

// Creates the objects of the schema that pattern names, one statement at a time.
void creer(data::Connection& livres, const QString& pattern)
{
    for (const QString& instruction : Scripts::creations(pattern))
        executer(livres, instruction);
}

// Replaces the triggers or procedures that pattern names by the schema's.
void remplacer(data::Connection& livres, const QString& pattern)
{
    const QString creation = QStringLiteral("create");
    for (const QString& instruction : Scripts::creations(pattern))
        executer(livres, QStringLiteral("create or alter") + instruction.mid(creation.size()));
}

} // namespace

void TotauxComptes::preparer(data::Connection& livres)
{
    preparerTotaux(livres);
    // Books whose result and entry totals were added up in floats: theirs now add up the
    // ten-thousandths.
    if (!existe(livres, QStringLiteral("select count(*) from rdb$procedures where rdb$procedure_name = 'RESULTAT' "
                                       "and rdb$procedure_source containing 'totalcompte'"))) {
        remplacer(livres, QStringLiteral("procedure\\s+(resultat|sommedebitecr|sommecreditecr)"));
    }
}

void TotauxComptes::preparerTotaux(data::Connection& livres)
{
    const auto table = [&](const char* nom) {
        return existe(livres, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = '%1'")
                                  .arg(QLatin1String(nom)));
    };
    if (!existe(livres, QStringLiteral("select count(*) from rdb$indices where rdb$index_name = 'IX_ECRITURE_NUMECR_DESC'")))
        creer(livres, QStringLiteral("index\\s+ix_ecriture_numecr_desc"));
    const bool totaux = table("TOTALCOMPTE");
    const bool notesDePurge = table("TOTALPURGE");
    if (totaux && notesDePurge)
        return;
    // The trigger writes to both tables: the purge's notes come first.
    if (!notesDePurge)
        creer(livres, QStringLiteral("global\\s+temporary\\s+table\\s+totalpurge"));
    if (totaux) {
        // Books whose totals came before the purge's notes: their trigger becomes the one
        // that writes them.
        remplacer(livres, QStringLiteral("trigger\\s+mouvement_totaux"));
        return;
    }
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

void TotauxComptes::purger(data::Connection& livres, const std::function<void()>& purge)
{
    const auto notes = [&](const char* valeur) {
        livres.execute(QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'PURGE_TOTAUX', %1) from rdb$database")
                           .arg(QLatin1String(valeur)));
    };
    notes("1");
    purge();
    notes("null");
    livres.execute(QStringLiteral("insert into totalcompte select numcpte, -sum(debit), -sum(credit), -count(*) "
                                  "from totalpurge group by numcpte"));
    livres.execute(QStringLiteral("delete from totalpurge"));
}
