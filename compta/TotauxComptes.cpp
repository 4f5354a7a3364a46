/*
 * Keeps TOTALCOMPTE compact: one method merges its rows, the other replaces many small corrections
 * by one an account.
 */
#include "TotauxComptes.h"

#include "data/Connection.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "data/Transaction.h"

void TotauxComptes::tasser(data::Connection& livres)
{
    try {
        data::Transaction transaction(livres, {data::Engine::TransactionMode::Write, data::Engine::Isolation::Snapshot});
        livres.execute(QStringLiteral("execute procedure tasser_totaux"));
        transaction.commit();
    } catch (const data::Error& e) {
        // Left to a later fold when another desk folds or other work holds the totals long.
        if (e.kind() != data::Error::Kind::Reserved && e.message() != data::msg::lockConflict)
            throw;
        return;
    }
    // Comes after the commit, since the rows folded are still needed until then; a fold that gave
    // up returns before it.
    livres.execute(QStringLiteral("select count(*) from totalcompte"));
}

void TotauxComptes::purger(data::Connection& livres, const std::function<void()>& purge)
{
    // The flag belongs to the current transaction, so other desks' deletions are unaffected.
    const auto notes = [&](const char* valeur) {
        livres.execute(QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'PURGE_TOTAUX', %1) from rdb$database")
                           .arg(QLatin1String(valeur)));
    };
    notes("1");
    purge();
    notes("null");
    // Negative amounts cancel what was counted: three movements totalling 500 in debit add the row
    // -500, 0, -3.
    livres.execute(QStringLiteral("insert into totalcompte select numcpte, -sum(debit), -sum(credit), -count(*) "
                                  "from totalpurge group by numcpte"));
    livres.execute(QStringLiteral("delete from totalpurge"));
}
