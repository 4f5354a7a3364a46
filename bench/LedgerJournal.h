#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

namespace bench {

// Books made by BooksGenerator, written again as a plain-text journal that the
// command-line bookkeeping tools read (ledger, hledger): one transaction per entry,
// debits positive, credits negative, in cents. Also keeps each account's exact debit
// and credit totals, summed in whole cents, to check the figures a program shows.
class LedgerJournal {
public:
    struct Totals {
        qint64 debitCents = 0;
        qint64 creditCents = 0;
    };

    explicit LedgerJournal(const QString& booksPath);

    // The journal beside the books, written first when missing.
    QString cachedJournal();
    // Each account's exact totals, read from the file written with the journal.
    QHash<QString, Totals> exactTotals();

private:
    void write();

    QString books_;
    QString journal_;
    QString totals_;
};

} // namespace bench
