#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace data {
class Connection;
} // namespace data

// The audit file of the books, the "fichier des écritures comptables" (FEC) that a
// business keeping its books on a computer hands the tax auditor: UTF-8 text, a header of
// the 18 legal field names, then one line per movement, fields parted by tabs, entries in
// increasing number order, all in one journal, amounts to the cent. The closing entries
// are left out, so that the charges and products accounts show the year's result.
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
        // What the file cannot say and where, a sentence each, the first thousand of them;
        // the file is written only when there is none.
        QStringList problemes;
        int nombreProblemes = 0;  // all of them, those kept and the others
    };
    // Writes the file of the books of livres at chemin, whole, or nothing at all: books
    // that hold what the file cannot say as an auditor's tool reads it (an entry without a
    // date or a label, an account without a title, a tab or a line break in a text, an
    // entry that does not balance) give the list of what is wrong and where instead.
    // Throws data::Error, in French, when the file cannot be written.
    static Contenu essayer(data::Connection& livres, const QString& chemin);
    // The same, the books the file cannot describe refused in French with that list.
    static Contenu ecrire(data::Connection& livres, const QString& chemin);
    // The problems one a line, as far as montres of them, then how many others there are.
    static QString liste(const Contenu& contenu, int montres = 20);
};
