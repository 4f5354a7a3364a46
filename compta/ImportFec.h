#pragma once

#include "FichierFec.h"

#include <QString>

namespace data {
class Connection;
} // namespace data

// Books started from another program's audit file: into books without any entry, whose
// chart may already hold accounts, every account the file names is added with its title
// and the type its class gives it, every entry in the file's order with its date and
// label, every line with its account and amounts; an account the chart holds keeps its
// type and takes the file's title. All of it in one transaction, or
// nothing: a file with a fault, or a reading stopped by the user, writes nothing.
class ImportFec {
public:
    struct Bilan {
        qint64 ecritures = 0;
        qint64 lignes = 0;
        int comptesAjoutes = 0;
        int intitulesRepris = 0;  // accounts of the chart whose title the file changed
        qint64 textesCoupes = 0;  // titles and labels cut to what the books hold
        bool annule = false;  // stopped by the user: nothing was written
    };
    // Throws data::Error, in French: books that hold an entry, a file that cannot be read,
    // or one with faults, each with its line and its field.
    static Bilan importer(data::Connection& livres, const QString& chemin, const FichierFec::Progression& progression);

    // The type (1 Actif, 2 Passif, 3 Charges, 4 Produits) the general chart gives an
    // account by its number: its class, and for third parties (class 4) its kind.
    static int typeDuCompte(const QString& numero);
    // An entry keeps the file's number while those numbers are whole and increasing;
    // otherwise it takes the one after the previous entry's.
    static int numeroEcriture(const QString& numeroFichier, int precedent);
};
