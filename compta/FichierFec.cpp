/*
 * Reads an accounting text file line by line and hands each finished entry to the caller's
 * function, collecting faults in French as it goes. lire first passes over the whole file to
 * choose its encoding, then rewinds and gives Lecture the header, the lines and the end, in that
 * order. Lecture builds one entry at a time, which a change of journal or number closes. From the
 * first fault on no more entries are handed over, but reading goes on to find the others. Entries
 * handed over earlier are not called back, so the caller must look at the final count of faults
 * before keeping them.
 */
#include "FichierFec.h"

#include "data/Messages.h"

#include <QHash>
#include <QIODevice>
#include <QStringDecoder>

#include <array>

namespace {

// Faults beyond this number are still counted, but their sentences are not kept.
constexpr int defautsMontres = 20;
// How often, in lines, the reading says how far it is.
constexpr int lignesParProgression = 2048;

// These values index both nomsColonnes and colonnes_, so a new column needs its name at the same
// place in the array, and nombreColonnes must stay last.
enum Colonne { JournalCode, EcritureNum, EcritureDate, CompteNum, CompteLib, EcritureLib, Debit, Credit, Montant, Sens,
               nombreColonnes };

const std::array<QString, nombreColonnes> nomsColonnes = {
    QStringLiteral("JournalCode"), QStringLiteral("EcritureNum"), QStringLiteral("EcritureDate"),
    QStringLiteral("CompteNum"),   QStringLiteral("CompteLib"),   QStringLiteral("EcritureLib"),
    QStringLiteral("Debit"),       QStringLiteral("Credit"),      QStringLiteral("Montant"),
    QStringLiteral("Sens"),
};

// ISO-8859-15 is ISO-8859-1 but for these eight places.
QString latin9(const QByteArray& octets)
{
    // fromLatin1 turns each byte into the character of the same code, so the switch below can test
    // byte values: 0xA4 becomes the euro sign.
    QString texte = QString::fromLatin1(octets);
    for (QChar& c : texte) {
        switch (c.unicode()) {
        case 0xA4: c = QChar(0x20AC); break;
        case 0xA6: c = QChar(0x0160); break;
        case 0xA8: c = QChar(0x0161); break;
        case 0xB4: c = QChar(0x017D); break;
        case 0xB8: c = QChar(0x017E); break;
        case 0xBC: c = QChar(0x0152); break;
        case 0xBD: c = QChar(0x0153); break;
        case 0xBE: c = QChar(0x0178); break;
        default: break;
        }
    }
    return texte;
}

// A file that is UTF-8 throughout is read as UTF-8, any other as ISO-8859-15: a file in
// ISO-8859-15 with an accented letter is almost never valid UTF-8 as well.
bool estUtf8(QIODevice& fichier)
{
    // The decoder keeps its state from one block to the next, so a character split between two
    // blocks of 1 MiB is not an error. The file is left at the position reached, and lire has to
    // rewind it.
    QStringDecoder utf8(QStringDecoder::Utf8);
    while (!fichier.atEnd()) {
        const QString lu = utf8(fichier.read(1 << 20));
        if (utf8.hasError())
            return false;
    }
    // Plain ASCII ends here too, and reads the same in both encodings.
    return true;
}

// The length picks the format: 20240131 or 31/01/2024. A day that does not exist, such as
// 20240230, gives nothing.
std::optional<QDate> dateLue(QStringView texte)
{
    QDate date;
    if (texte.size() == 8)
        date = QDate::fromString(texte.toString(), QStringLiteral("yyyyMMdd"));
    else if (texte.size() == 10)
        date = QDate::fromString(texte.toString(), QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool espace(QChar c)
{
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
}

// Units are ten-thousandths: 12345000 gives 1234 and 50, shown as "1234,50". Further decimals
// would be dropped, but the amounts summed here come from montant, which accepts two at most.
QString montantMessage(Money m)
{
    const qint64 unites = m.units() < 0 ? -m.units() : m.units();
    return (m.units() < 0 ? QStringLiteral("-") : QString()) + QString::number(unites / 10000) + QLatin1Char(',')
           + QStringLiteral("%1").arg(unites % 10000 / 100, 2, 10, QLatin1Char('0'));
}

// Lines of one entry must follow each other: a number that comes back after another entry starts a
// new entry, balanced on its own.
class Lecture {
public:
    Lecture(const FichierFec::Longueurs& longueurs, const FichierFec::Suite& suite) : longueurs_(longueurs), suite_(suite)
    {
        // -1 marks a column not found, since 0 is a valid position.
        colonnes_.fill(-1);
    }

    // Public because lire also writes to it, for a cancelled reading and for an empty file.
    FichierFec::Bilan bilan;

    // The header: the separator, and where each column the books need is.
    bool entete(const QString& ligne)
    {
        // A single tab in the header is enough to choose tabs. With neither sign the header is one
        // wide name, and the missing columns are reported.
        separateur_ = ligne.contains(u'\t') ? u'\t' : u'|';
        const QStringList noms = ligne.split(separateur_);
        largeur_ = int(noms.size());
        // When a name appears twice, the first column bearing it is kept.
        for (int i = 0; i < largeur_; ++i)
            for (int c = 0; c < nombreColonnes; ++c)
                if (noms[i].trimmed().compare(nomsColonnes[c], Qt::CaseInsensitive) == 0 && colonnes_[c] < 0)
                    colonnes_[c] = i;
        // The amount-and-side layout is taken only when both Debit and Credit are absent. A header
        // with Debit and Montant but no Credit is told that Credit is missing.
        montantEtSens_ = colonnes_[Debit] < 0 && colonnes_[Credit] < 0 && colonnes_[Montant] >= 0;
        std::vector<int> requises = {JournalCode, EcritureNum, EcritureDate, CompteNum, CompteLib, EcritureLib};
        if (montantEtSens_)
            requises.insert(requises.end(), {Montant, Sens});
        else
            requises.insert(requises.end(), {Debit, Credit});
        for (const int c : requises)
            if (colonnes_[c] < 0)
                defaut(1, nomsColonnes[c], QStringLiteral("la colonne manque à l'en-tête"));
        // After false, ligne must not be called: champ would use -1 as an index.
        return bilan.nombreDefauts == 0;
    }

    void ligne(qint64 numero, const QString& texte)
    {
        // Kept for the helpers below, which report faults without being given the line number.
        numero_ = numero;
        champs_.clear();
        qsizetype debut = 0;
        // The loop runs one place past the end so that the last field, which no separator follows,
        // is added too. Two separators in a row give an empty field.
        for (qsizetype i = 0; i <= texte.size(); ++i)
            if (i == texte.size() || texte[i] == separateur_) {
                // These are views into texte, valid only during this call. Whatever outlives the
                // line, such as the journal, the date text and the entry, is copied into a
                // QString.
                champs_.push_back(QStringView(texte).mid(debut, i - debut));
                debut = i + 1;
            }
        // Some programs end every line with one more separator.
        while (champs_.size() > size_t(largeur_) && champs_.back().trimmed().isEmpty())
            champs_.pop_back();
        if (champs_.size() != size_t(largeur_)) {
            // A line of the wrong width is left out altogether, as its fields could not be matched
            // to columns. It does not count in bilan.lignes and does not close the current entry.
            defaut(numero, QString(), QStringLiteral("%1 champs au lieu des %2 de l'en-tête").arg(qint64(champs_.size())).arg(largeur_));
            return;
        }
        ++bilan.lignes;
        const QString journal = champ(JournalCode).toString();
        const QString numeroEcr = champ(EcritureNum).toString();
        // The journal counts as well as the number, so number 1 in two journals makes two entries.
        // The old entry must be closed before the new one resets the totals.
        if (!courante_ || journal != journal_ || numeroEcr != ecriture_.numero) {
            terminerEcriture();
            commencerEcriture(journal, numeroEcr);
        } else if (const QStringView date = champ(EcritureDate); ecriture_.date.isValid() && date != dateTexte_) {
            // The date is compared as text with that of the entry's first line. If that first date
            // could not be read, the check is skipped, so one bad date is not reported again on
            // each line.
            defaut(numero, nomsColonnes[EcritureDate],
                   QStringLiteral("« %1 » n'est pas la date de l'écriture, « %2 » à la ligne %3")
                       .arg(data::msg::excerpt(date.toString()), dateTexte_)
                       .arg(ecriture_.premiereLigne));
        }
        FichierFec::Ligne l;
        l.compteNum = texteLu(CompteNum, longueurs_.compteNum, true);
        l.compteLib = texteLu(CompteLib, longueurs_.compteLib, false);
        // The amount keeps its sign on the side named: -20,00 with D is a debit of -20,00. An
        // unknown side goes through montantFaux because the amount then reaches neither total.
        if (montantEtSens_) {
            const Money m = montantLu(Montant);
            const QStringView sens = champ(Sens);
            if (sens.compare(u"D", Qt::CaseInsensitive) == 0 || sens == u"1" || sens == u"+1")
                l.debit = m;
            else if (sens.compare(u"C", Qt::CaseInsensitive) == 0 || sens == u"-1")
                l.credit = m;
            else
                montantFaux(nomsColonnes[Sens],
                            QStringLiteral("« %1 » n'est ni D (débit) ni C (crédit)").arg(data::msg::excerpt(sens.toString())));
        } else {
            l.debit = montantLu(Debit);
            l.credit = montantLu(Credit);
        }
        debit_ += l.debit;
        credit_ += l.credit;
        ecriture_.lignes.push_back(std::move(l));
    }

    void terminer()
    {
        // No later line closes the last entry, so it is done here. The test below then sees a file
        // with a header and nothing else.
        terminerEcriture();
        if (bilan.lignes == 0 && bilan.nombreDefauts == 0)
            defaut(0, QString(), QStringLiteral("le fichier ne contient aucune écriture"));
    }

private:
    void defaut(qint64 numero, const QString& colonne, const QString& texte)
    {
        if (bilan.defauts.size() < defautsMontres) {
            QString ou = numero > 0 ? QStringLiteral("Ligne %1").arg(numero) : QStringLiteral("Fichier");
            if (!colonne.isEmpty())
                ou += QStringLiteral(", ") + colonne;
            bilan.defauts << ou + QStringLiteral(" : ") + texte + QLatin1Char('.');
        }
        ++bilan.nombreDefauts;
    }

    // An entry with an amount that could not be read is not also told unbalanced.
    void montantFaux(const QString& colonne, const QString& texte)
    {
        defaut(numero_, colonne, texte);
        montantsFaux_ = true;
    }

    // Only for a column that entete found, and only while the current line's text exists.
    QStringView champ(int colonne) const { return champs_[size_t(colonnes_[colonne])].trimmed(); }

    // An account number the books cannot hold is a fault; a title or a label is cut to
    // what they hold, counted as the books count characters.
    QString texteLu(int colonne, int longueur, bool numero)
    {
        const QStringView texte = champ(colonne);
        if (numero && texte.isEmpty()) {
            defaut(numero_, nomsColonnes[colonne], QStringLiteral("le champ est vide"));
            return {};
        }
        // Counted in code points, not QChars: a character stored as a surrogate pair counts once,
        // and the cut below cannot split it.
        const QList<uint> caracteres = texte.toUcs4();
        if (caracteres.size() <= longueur)
            return texte.toString();
        if (numero) {
            defaut(numero_, nomsColonnes[colonne],
                   QStringLiteral("« %1 » compte %2 caractères, les livres n'en tiennent que %3")
                       .arg(data::msg::excerpt(texte.toString()))
                       .arg(caracteres.size())
                       .arg(longueur));
            // The overlong number may be returned whole, because the fault just noted keeps the
            // entry from being handed over.
            return texte.toString();
        }
        // A cut text is counted but is not a fault, so its entry still goes through.
        ++bilan.textesCoupes;
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(caracteres.constData()), longueur);
    }

    Money montantLu(int colonne)
    {
        const QStringView texte = champ(colonne);
        // An empty amount is zero, as on a line that fills only one of Debit and Credit.
        if (texte.isEmpty())
            return {};
        if (const std::optional<Money> m = FichierFec::montant(texte))
            return *m;
        montantFaux(nomsColonnes[colonne],
               QStringLiteral("« %1 » n'est pas un montant (comme 1234,56, au plus deux décimales et 99 999 999 999,99)")
                   .arg(data::msg::excerpt(texte.toString())));
        return {};
    }

    void commencerEcriture(const QString& journal, const QString& numero)
    {
        // Reads numero_ and champs_, so ligne must have set them for the entry's first line before
        // calling.
        courante_ = true;
        journal_ = journal;
        ecriture_ = {};
        ecriture_.premiereLigne = numero_;
        ecriture_.numero = numero;
        debit_ = credit_ = Money();
        montantsFaux_ = false;
        if (numero.isEmpty())
            defaut(numero_, nomsColonnes[EcritureNum], QStringLiteral("le champ est vide"));
        dateTexte_ = champ(EcritureDate).toString();
        if (const QStringView texte = champ(EcritureDate); texte.isEmpty())
            defaut(numero_, nomsColonnes[EcritureDate], QStringLiteral("le champ est vide"));
        else if (const std::optional<QDate> date = dateLue(texte))
            ecriture_.date = *date;
        else
            defaut(numero_, nomsColonnes[EcritureDate],
                   QStringLiteral("« %1 » n'est pas une date (AAAAMMJJ attendu)").arg(data::msg::excerpt(texte.toString())));
        // The entry's label comes from its first line; those of its other lines are not read.
        ecriture_.libelle = texteLu(EcritureLib, longueurs_.libelle, false);
    }

    void terminerEcriture()
    {
        // Nothing is open before the first usable line, nor at the end of a file without any.
        if (!courante_)
            return;
        courante_ = false;
        if (debit_ != credit_ && !montantsFaux_)
            defaut(ecriture_.premiereLigne, QStringLiteral("Debit et Credit"),
                   QStringLiteral("l'écriture %1 n'est pas équilibrée : débit %2, crédit %3")
                       .arg(data::msg::excerpt(ecriture_.numero), montantMessage(debit_), montantMessage(credit_)));
        ++bilan.ecritures;
        // An empty suite_ makes the reading a mere check, with the same counts and faults.
        if (bilan.nombreDefauts == 0 && suite_)
            suite_(ecriture_);
    }

    // Held by reference: the lengths and the function must outlive the reading, as lire's own
    // parameters do.
    const FichierFec::Longueurs& longueurs_;
    const FichierFec::Suite& suite_;
    QChar separateur_;
    int largeur_ = 0;
    std::array<int, nombreColonnes> colonnes_;
    bool montantEtSens_ = false;
    std::vector<QStringView> champs_;
    qint64 numero_ = 0;
    bool courante_ = false;
    QString journal_;
    QString dateTexte_;
    FichierFec::Ecriture ecriture_;
    Money debit_;
    Money credit_;
    bool montantsFaux_ = false;
};

} // namespace

FichierFec::Bilan FichierFec::lire(QIODevice& fichier, const Longueurs& longueurs, const Suite& suite,
                                   const Progression& progression)
{
    const qint64 total = fichier.size();
    const bool utf8 = estUtf8(fichier);
    // estUtf8 has read the file forward, so it must be one that can be rewound.
    fichier.seek(0);
    Lecture lecture(longueurs, suite);
    qint64 numero = 0;
    bool enteteLue = false;
    while (!fichier.atEnd()) {
        QByteArray octets = fichier.readLine();
        // The header and blank lines count too, so the numbers in the messages are the file's own
        // line numbers.
        ++numero;
        // Left in place, the byte order mark would stick to the first column's name, which would
        // then match none of those expected.
        if (numero == 1 && octets.startsWith("\xEF\xBB\xBF"))
            octets.remove(0, 3);
        while (octets.endsWith('\n') || octets.endsWith('\r'))
            octets.chop(1);
        const QString texte = utf8 ? QString::fromUtf8(octets) : latin9(octets);
        if (!enteteLue) {
            enteteLue = true;
            if (!lecture.entete(texte))
                return lecture.bilan;
        } else if (!texte.trimmed().isEmpty()) {
            lecture.ligne(numero, texte);
        }
        if (numero % lignesParProgression == 0 && progression && !progression(fichier.pos(), total)) {
            // Cancelling skips terminer, so the entry in progress is dropped, while those already
            // handed over stay with the caller.
            lecture.bilan.annule = true;
            return lecture.bilan;
        }
    }
    // Reached only when the file gave no line at all.
    if (!enteteLue) {
        lecture.bilan.defauts << QStringLiteral("Fichier : le fichier est vide.");
        lecture.bilan.nombreDefauts = 1;
        return lecture.bilan;
    }
    lecture.terminer();
    // The answer is ignored, as there is nothing left to cancel.
    if (progression)
        progression(total, total);
    return lecture.bilan;
}

std::optional<Money> FichierFec::montant(QStringView texte)
{
    texte = texte.trimmed();
    bool negatif = false;
    if (texte.startsWith(u'-') || texte.startsWith(u'+')) {
        negatif = texte.startsWith(u'-');
        texte = texte.mid(1);
    }
    // The decimal sign is the last comma or point, unless the same sign also comes earlier:
    // then they all part thousands ("1.234.567").
    const qsizetype dernier = std::max(texte.lastIndexOf(u','), texte.lastIndexOf(u'.'));
    qsizetype decimale = -1;
    // "1.234,56" has its only comma last, so the comma is the decimal sign. "1,234" is also taken
    // as having decimals, three of them, and is refused below rather than read as 1234.
    if (dernier >= 0 && texte.indexOf(texte[dernier]) == dernier)
        decimale = dernier;
    const QStringView entiere = decimale >= 0 ? texte.left(decimale) : texte;
    const QStringView decimales = decimale >= 0 ? texte.mid(decimale + 1) : QStringView();
    // ",50" and "12," are refused: a digit is required on both sides of a decimal sign.
    if (entiere.isEmpty() || (decimale >= 0 && (decimales.isEmpty() || decimales.size() > 2)))
        return std::nullopt;
    // Digits, in groups of three after the first when anything parts them.
    qint64 unites = 0;
    int chiffres = 0;
    int groupe = 0;
    bool groupes = false;
    for (qsizetype i = 0; i < entiere.size(); ++i) {
        const QChar c = entiere[i];
        // isDigit accepts the digits of other scripts too; the limit to ASCII makes the
        // subtraction of '0' valid.
        if (c.isDigit() && c.unicode() < 128) {
            // Eleven digits, leading zeros included, keep the product by 10000 below well within
            // 64 bits.
            if (++chiffres > 11)
                return std::nullopt;
            unites = unites * 10 + (c.unicode() - u'0');
            ++groupe;
        } else if (espace(c) || c == u'.' || c == u',') {
            // The first group has one to three digits and the later ones exactly three: "1 234
            // 567" passes, "1234 567" does not.
            if (groupe == 0 || groupe > 3 || (groupes && groupe != 3))
                return std::nullopt;
            groupes = true;
            groupe = 0;
        } else {
            return std::nullopt;
        }
    }
    // No separator follows the last group, so its length is checked here: "12 34" fails.
    if (groupe == 0 || (groupes && groupe != 3))
        return std::nullopt;
    unites *= 10000;
    // A missing decimal counts as 0. "1234,5" gives 12340000, then 5 times 1000, so 12345000
    // units.
    for (qsizetype i = 0; i < 2; ++i) {
        const QChar c = i < decimales.size() ? decimales[i] : QChar(u'0');
        if (!c.isDigit() || c.unicode() >= 128)
            return std::nullopt;
        unites += (c.unicode() - u'0') * (i == 0 ? 1000 : 100);
    }
    // Checked before the sign is applied, so the limit is the same for negative amounts.
    if (unites > Money::maximum().units())
        return std::nullopt;
    return Money::fromUnits(negatif ? -unites : unites);
}

// Meant for a result with faults: with none it gives a lone dash. For 25 faults it shows 20
// sentences, then "… et 5 autres défauts."
QString FichierFec::liste(const Bilan& bilan)
{
    QString texte = QStringLiteral("- ") + bilan.defauts.join(QStringLiteral("\n- "));
    if (bilan.nombreDefauts > bilan.defauts.size())
        texte += QStringLiteral("\n… et %1 autres défauts.").arg(bilan.nombreDefauts - bilan.defauts.size());
    return texte;
}
