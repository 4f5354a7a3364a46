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
    // Folds each account's rows of totals into one, all accounts at once, in a transaction
    // of its own on one view of the books, then reads the table through so that the rows
    // folded are cleared away here rather than by the next reader. Desks post meanwhile
    // without waiting; what they post stays to be folded later. Another desk folding at
    // the same moment is no error, nor other work that holds the totals longer than a
    // write may wait: the rows stay to be folded later.
    static void tasser(data::Connection& livres);
    // Runs purge, which deletes a closed year's movements, taking them off the totals with
    // one row an account rather than one a movement. Inside the year-end's transaction;
    // outside one, each movement deleted takes itself off, as any other delete.
    static void purger(data::Connection& livres, const std::function<void()>& purge);
};
