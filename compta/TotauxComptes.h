#pragma once

#include <functional>

namespace data {
class Connection;
} // namespace data

// The totals of each account, kept by the books themselves as movements are written,
// changed or deleted (the table TOTALCOMPTE and its trigger): the balances read them
// instead of adding up every movement.
class TotauxComptes {
public:
    // Gives books made before the totals their table, trigger and procedure as the schema
    // script makes them, with the totals of the movements they hold, the index new entry
    // numbers are read from, and the procedures that add up the result and an entry's
    // totals in ten-thousandths. Runs outside any transaction, once, before anything is
    // written.
    static void preparer(data::Connection& livres);
    // Folds each account's rows of totals into one, in a transaction of its own. Another
    // desk folding at the same moment is no error: the rows are folded either way.
    static void tasser(data::Connection& livres);
    // Runs purge, which deletes a closed year's movements, taking them off the totals with
    // one row an account rather than one a movement. Inside the year-end's transaction;
    // outside one, each movement deleted takes itself off, as any other delete.
    static void purger(data::Connection& livres, const std::function<void()>& purge);

private:
    static void preparerTotaux(data::Connection& livres);
};
