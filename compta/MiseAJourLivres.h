#pragma once

namespace data {
class Connection;
} // namespace data

// Brings books made by an earlier program to the layout of the schema script: the totals
// of the accounts with their trigger (a row a transaction and account) and their fold of
// all accounts at once, the purge's notes, the marks of the closing entries, the
// procedures that add up in ten-thousandths, the index new entry numbers are read from
// and the one an account's movements are read from in entry order, the validation of
// entries and the record of changes with their triggers, and the clerk's role with the
// rights it and the books' code are granted. The books say which layout they have in the
// table VERSIONLIVRES.
class MiseAJourLivres {
public:
    // The layout the schema script makes.
    static const int version;

    // Brings the books to the current layout when they are older. Each step may run again:
    // the layout is written, with the totals recomputed from the movements when the books
    // kept none, in one transaction that no other desk writes past, once every other step
    // has committed. Books left half-way by a program that stopped are thus taken up again
    // at the next start, and desks starting together each find the books whole.
    static void appliquer(data::Connection& livres);
};
