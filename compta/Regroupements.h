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

    // Marks entry numEcr as a closing entry, in the work under way.
    static void noter(data::Connection& livres, int numEcr);
};
