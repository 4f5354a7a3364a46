#pragma once

#include "Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QIODevice;

// An audit file ("fichier des écritures comptables") as other bookkeeping programs write
// it, read line by line: fields parted by tabs or by "|", in UTF-8 (with or without its
// byte-order mark) or ISO-8859-15, lines ended by LF or CR LF, columns found by their
// legal names in any order, dates as AAAAMMJJ (or jj/mm/aaaa), amounts as Debit and
// Credit or as Montant and Sens (D or C, +1 or -1). The lines of an entry follow each
// other and share its journal and its number; an auxiliary account (CompAuxNum) is
// carried on its general account (CompteNum).
class FichierFec {
public:
    struct Ligne {
        QString compteNum;
        QString compteLib;
        Money debit;
        Money credit;
    };
    struct Ecriture {
        qint64 premiereLigne = 0;  // in the file, the header being line 1
        QString numero;            // EcritureNum as the file writes it
        QDate date;
        QString libelle;           // that of the entry's first line
        std::vector<Ligne> lignes;
    };
    // How many characters the books hold of each text.
    struct Longueurs {
        int compteNum = 10;
        int compteLib = 50;
        int libelle = 50;
    };
    struct Bilan {
        qint64 ecritures = 0;
        qint64 lignes = 0;
        // What keeps the file out of the books and where, a sentence each, the first
        // twenty of them; nombreDefauts counts them all.
        QStringList defauts;
        qint64 nombreDefauts = 0;
        // Titles and labels longer than the books hold, cut to what they hold: other
        // programs allow longer ones, and refusing them would keep most of their files out.
        qint64 textesCoupes = 0;
        bool annule = false;
    };
    // Given each entry once its lines are read and found sound, in the file's order, as
    // long as no fault has been met; a fault met later still leaves the file refused.
    using Suite = std::function<void(const Ecriture&)>;
    // Told now and then how far the reading is, in bytes of the file; false stops it.
    using Progression = std::function<bool(qint64 lus, qint64 total)>;

    // Reads the whole file, every fault noted so that the user learns them at once.
    static Bilan lire(QIODevice& fichier, const Longueurs& longueurs, const Suite& suite, const Progression& progression);
    // An amount as the files write them: a decimal comma or point with at most two
    // decimals, thousands parted by spaces, points or commas, a sign in front; none for
    // what is no such amount or lies beyond what the books hold.
    static std::optional<Money> montant(QStringView texte);
    // The faults one a line, then how many others there are.
    static QString liste(const Bilan& bilan);
};
