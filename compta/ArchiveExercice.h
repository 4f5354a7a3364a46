#pragma once

#include "ExportFec.h"

#include <QDate>
#include <QString>

namespace data {
class Connection;
} // namespace data

// What is kept of a year before the reopening purges it, as a business must keep its
// books: a folder of its own under $XDG_DATA_HOME/gestion/archives holding the year's
// audit file (FEC) and a backup of the whole books, which gbak restores.
class ArchiveExercice {
public:
    // The backup's name in each archive.
    static const QString nomSauvegarde;
    // The name of the list of what the audit file could not say, in an archive without it.
    static const QString nomProblemes;

    // What to do with books that hold what the audit file cannot say.
    enum class SansFec {
        Refuser,   // archive nothing, and give what is wrong
        Archiver,  // archive the backup, with the list of what is wrong beside it
    };
    struct Archive {
        QString dossier;         // empty when nothing was archived
        ExportFec::Contenu fec;  // what the audit file holds, or what it cannot say
    };

    static QString racine();
    // Writes the archive of the books of livres, as they stand, into a new folder named
    // after the closing date and the moment, and gives that folder; for books the audit
    // file cannot describe, as sansFec says. The audit file is named after the SIREN, or
    // without one when siren is empty. Throws data::Error, in French, when the archive
    // cannot be written whole; nothing of it is left then.
    static Archive ecrire(data::Connection& livres, const QString& siren, const QDate& cloture, SansFec sansFec);
};
