#pragma once

#include <QDate>
#include <QString>

namespace data {
class Connection;
} // namespace data

// The audit file of the books, the "fichier des écritures comptables" (FEC) that a
// business keeping its books on a computer hands the tax auditor: UTF-8 text, a header of
// the 18 legal field names, then one line per movement, fields parted by tabs, entries in
// increasing number order, all in one journal. The closing entries are left out, so that
// the charges and products accounts show the year's result.
class ExportFec {
public:
    // The books' one journal, as the file names it.
    static const QString codeJournal;
    static const QString libelleJournal;

    // Refuses, in French, anything but the nine digits of a SIREN whose last one is its
    // check digit (Luhn key); spaces between the digits are allowed.
    static void verifierSiren(const QString& siren);
    // The SIREN's nine digits, without the spaces typed between them.
    static QString chiffresSiren(const QString& siren);
    // "<SIREN>FEC<AAAAMMJJ>.txt", the name the law gives the file; "FEC<AAAAMMJJ>.txt"
    // for books whose owner has no SIREN.
    static QString nomFichier(const QString& siren, const QDate& cloture);

    struct Contenu {
        int ecritures = 0;
        int lignes = 0;
    };
    // Writes the file of the books of livres at chemin, whole, or nothing at all: books
    // that hold what the file cannot say as an auditor's tool reads it (an entry without a
    // date or a label, an account without a title, a tab or a line break in a text, an
    // entry that does not balance) are refused with the list of what is wrong and where.
    static Contenu ecrire(data::Connection& livres, const QString& chemin);
};
