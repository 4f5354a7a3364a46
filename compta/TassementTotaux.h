#pragma once

#include <QString>

#include <memory>
#include <thread>

namespace data {
class Connection;
} // namespace data

// The fold of the accounts' totals (TotauxComptes::tasser) done in the background, on a
// connection of its own to the same books, so that nobody waits for it: the balances add
// up the rows not yet folded meanwhile, and give the same figures before, during and
// after it.
class TassementTotaux {
public:
    // Opens the connection to the books of alias, here, then folds in a thread of its own.
    explicit TassementTotaux(const QString& alias);
    // Waits for the fold to end, then closes its connection.
    ~TassementTotaux();
    TassementTotaux(const TassementTotaux&) = delete;
    TassementTotaux& operator=(const TassementTotaux&) = delete;

    // Waits for the fold to end; gives the error that stopped it, if any (the rows then
    // stay to be folded at the next start).
    QString attendre();

private:
    std::unique_ptr<data::Connection> livres_;
    std::thread fil_;
    QString erreur_;
};
