#pragma once

#include <QString>

namespace data {
class Connection;
} // namespace data

// The closing entries that "Ecritures de regroupement" writes, marked in a table of their
// own, REGROUPEMENT: the audit file leaves them out, while the entries, movements and
// accounts keep the tables and statements every part of the program shares.
class Regroupements {
public:
    // The labels of the two closing entries.
    static const QString libelleCharges;
    static const QString libelleProduits;

    // Gives books made before that table their table, as the schema script makes it, and
    // marks the closing entries they already hold: those with a closing entry's label whose
    // movements are on account 12 and on accounts of the type that entry clears. Runs
    // outside any transaction, since the table must exist before anything writes into it.
    static void preparer(data::Connection& livres);
    // Marks entry numEcr as a closing entry, in the work under way.
    static void noter(data::Connection& livres, int numEcr);
};
