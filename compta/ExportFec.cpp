#include "ExportFec.h"

#include "Money.h"

#include "data/Connection.h"
#include "data/Error.h"
#include "data/Messages.h"

#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <vector>

const QString ExportFec::codeJournal = QStringLiteral("JG");
const QString ExportFec::libelleJournal = QStringLiteral("Journal général");

namespace {

// The legal fields, in their legal order.
const QStringList champs = {
    QStringLiteral("JournalCode"),  QStringLiteral("JournalLib"),  QStringLiteral("EcritureNum"),
    QStringLiteral("EcritureDate"), QStringLiteral("CompteNum"),   QStringLiteral("CompteLib"),
    QStringLiteral("CompAuxNum"),   QStringLiteral("CompAuxLib"),  QStringLiteral("PieceRef"),
    QStringLiteral("PieceDate"),    QStringLiteral("EcritureLib"), QStringLiteral("Debit"),
    QStringLiteral("Credit"),       QStringLiteral("EcritureLet"), QStringLiteral("DateLet"),
    QStringLiteral("ValidDate"),    QStringLiteral("Montantdevise"), QStringLiteral("Idevise"),
};

// Every movement of the books with its entry and its account, entry by entry, the debit
// lines of an entry before its credit lines as the journal prints them, and the day it
// was validated, if it was; the closing entries are left out.
const QString mouvements = QStringLiteral(
    "select e.numecr, e.dateecr, e.libelleecr, m.numcpte, c.numcpte, c.intitulecpte, m.debit, m.credit, "
    "v.datevalidation "
    "from ecriture e join mouvement m on m.numecr = e.numecr "
    "left join compte c on c.numcpte = m.numcpte "
    "left join validation v on v.numecr = e.numecr "
    "where not exists (select 1 from regroupement r where r.numecr = e.numecr) "
    "order by e.numecr, m.credit, m.numcpte, m.debit");

// Beyond these, nothing keeps the other problems but their count.
constexpr int problemesGardes = 1000;

// What a text holds that a field of the file cannot hold; empty when nothing.
QString defautDeTexte(const QString& texte)
{
    for (const QChar c : texte) {
        if (c == u'\t')
            return QStringLiteral("une tabulation");
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return QStringLiteral("un saut de ligne");
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("un caractère de contrôle");
    }
    return {};
}

// A text as a message can show it, its control characters made visible.
QString lisible(const QString& texte)
{
    QString vu = data::msg::excerpt(texte);
    for (QChar& c : vu)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u'¶';
    return vu;
}

bool vide(const QVariant& texte)
{
    return texte.isNull() || texte.toString().trimmed().isEmpty();
}

// Rounded to the cent, halves away from zero, as the printed reports round amounts.
qint64 centimes(Money montant)
{
    const qint64 unites = montant.units();
    const qint64 arrondi = ((unites < 0 ? -unites : unites) + 50) / 100;
    return unites < 0 ? -arrondi : arrondi;
}

// The cents of one side of an entry: each amount rounded as the reports round it, then,
// when those cents do not add up to the side's total rounded alike, the cents missing or
// over go one each to the lines the rounding moved most the other way, the first of them
// when several were moved alike. Each line stays within a cent of its amount, and an
// entry that balances to the ten-thousandth balances in the file, whose amounts have two
// decimals.
std::vector<qint64> centimesDuCote(const std::vector<Money>& montants)
{
    std::vector<qint64> arrondis;
    Money total;
    qint64 somme = 0;
    for (const Money m : montants) {
        arrondis.push_back(centimes(m));
        total += m;
        somme += arrondis.back();
    }
    const qint64 ecart = centimes(total) - somme;
    if (ecart == 0)
        return arrondis;
    // What the rounding took off each line, in ten-thousandths: a line rounded down the
    // most takes a missing cent first, a line rounded up the most gives one back first.
    const auto reste = [&](size_t i) { return montants[i].units() - arrondis[i] * 100; };
    std::vector<size_t> ordre(montants.size());
    for (size_t i = 0; i < ordre.size(); ++i)
        ordre[i] = i;
    std::stable_sort(ordre.begin(), ordre.end(),
                     [&](size_t a, size_t b) { return ecart > 0 ? reste(a) > reste(b) : reste(a) < reste(b); });
    const qint64 pas = ecart > 0 ? 1 : -1;
    for (qint64 n = 0; n < ecart * pas; ++n)
        arrondis[ordre[size_t(n)]] += pas;
    return arrondis;
}

// "1234,50", "-20,00": a decimal comma, two decimals, no thousands separator.
QString montantFec(qint64 centimes)
{
    const qint64 valeur = centimes < 0 ? -centimes : centimes;
    return (centimes < 0 ? QStringLiteral("-") : QString()) + QString::number(valeur / 100) + QLatin1Char(',')
           + QStringLiteral("%1").arg(valeur % 100, 2, 10, QLatin1Char('0'));
}

// An amount as the books hold it, to the ten-thousandth, for a message.
QString montantExact(Money montant)
{
    const qint64 unites = montant.units();
    const qint64 valeur = unites < 0 ? -unites : unites;
    QString decimales = QStringLiteral("%1").arg(valeur % 10000, 4, 10, QLatin1Char('0'));
    while (decimales.size() > 2 && decimales.endsWith(u'0'))
        decimales.chop(1);
    return (unites < 0 ? QStringLiteral("-") : QString()) + QString::number(valeur / 10000) + QLatin1Char(',') + decimales;
}

QString dateFec(const QDate& date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// The movements read in order, turned into the file's lines one entry at a time, once the
// entry is known to balance. Everything the file cannot say is noted; from the first
// problem on, nothing more is written, but the reading goes on so that the user learns
// every problem at once.
class Lecture {
public:
    explicit Lecture(QSaveFile& fichier) : fichier_(fichier) {}

    void mouvement(const std::vector<QVariant>& ligne)
    {
        const int numEcr = ligne[0].toInt();
        if (lignes_.empty() || numEcr != numEcr_) {
            terminerEcriture();
            commencerEcriture(numEcr, ligne[1], ligne[2], ligne[8]);
        }
        const QString numCpte = ligne[3].toString();
        lignes_.push_back({compteFec(numCpte, ligne[4], ligne[5]), ligne[5].toString(), Money::fromValue(ligne[6]),
                           Money::fromValue(ligne[7])});
    }

    ExportFec::Contenu terminer()
    {
        terminerEcriture();
        return contenu_;
    }

private:
    struct Ligne {
        QString compteNum;
        QString compteLib;
        Money debit;
        Money credit;
    };

    void probleme(const QString& texte)
    {
        if (contenu_.problemes.size() < problemesGardes)
            contenu_.problemes << texte;
        ++contenu_.nombreProblemes;
    }

    void commencerEcriture(int numEcr, const QVariant& date, const QVariant& libelle, const QVariant& validation)
    {
        numEcr_ = numEcr;
        date_ = date.toDate();
        // An entry not validated gives its own date, as the file had it before validations.
        validation_ = validation.isNull() ? date_ : validation.toDate();
        libelle_ = libelle.toString();
        if (!date_.isValid())
            probleme(QStringLiteral("L'écriture %1 n'a pas de date.").arg(numEcr));
        if (vide(libelle))
            probleme(QStringLiteral("L'écriture %1 n'a pas de libellé.").arg(numEcr));
        else if (const QString defaut = defautDeTexte(libelle_); !defaut.isEmpty())
            probleme(QStringLiteral("Le libellé de l'écriture %1 contient %2.").arg(numEcr).arg(defaut));
    }

    // The account's number as the file writes it, checked with its title the first time
    // the account comes: the file wants three digits of the general chart first, so a
    // shorter number is completed with zeros (12 becomes 120).
    QString compteFec(const QString& numCpte, const QVariant& auPlan, const QVariant& intitule)
    {
        const QString numero = numCpte.leftJustified(3, u'0');
        if (comptesVus_.contains(numCpte))
            return numero;
        comptesVus_.insert(numCpte);
        static const QRegularExpression troisChiffres(QStringLiteral("^[0-9]{3}"));
        if (const QString defaut = defautDeTexte(numCpte); !defaut.isEmpty()) {
            probleme(QStringLiteral("Le numéro du compte « %1 » (écriture %2) contient %3.")
                         .arg(lisible(numCpte)).arg(numEcr_).arg(defaut));
            return numero;
        }
        if (!troisChiffres.match(numero).hasMatch())
            probleme(QStringLiteral("Le numéro du compte %1 (écriture %2) ne commence pas par trois chiffres du plan "
                                    "comptable général, comme le FEC le demande.")
                         .arg(lisible(numCpte)).arg(numEcr_));
        const QString autre = numerosFec_.value(numero);
        if (!autre.isEmpty())
            probleme(QStringLiteral("Les comptes %1 et %2 s'écriraient tous deux %3 dans le FEC.")
                         .arg(autre, numCpte, numero));
        numerosFec_.insert(numero, numCpte);
        if (auPlan.isNull())
            probleme(QStringLiteral("Le compte %1 (écriture %2) n'est pas au plan de comptes : le FEC demande son intitulé.")
                         .arg(numCpte).arg(numEcr_));
        else if (vide(intitule))
            probleme(QStringLiteral("Le compte %1 (écriture %2) n'a pas d'intitulé.").arg(numCpte).arg(numEcr_));
        else if (const QString defaut = defautDeTexte(intitule.toString()); !defaut.isEmpty())
            probleme(QStringLiteral("L'intitulé du compte %1 contient %2.").arg(numCpte, defaut));
        return numero;
    }

    void terminerEcriture()
    {
        if (lignes_.empty())
            return;
        Money debit, credit;
        for (const Ligne& l : lignes_) {
            debit += l.debit;
            credit += l.credit;
        }
        if (debit != credit)
            probleme(QStringLiteral("L'écriture %1 n'est pas équilibrée : débit %2, crédit %3.")
                         .arg(numEcr_).arg(montantExact(debit), montantExact(credit)));
        if (contenu_.problemes.isEmpty())
            ecrire();
        lignes_.clear();
    }

    void ecrire()
    {
        std::vector<Money> debits, credits;
        for (const Ligne& l : lignes_) {
            debits.push_back(l.debit);
            credits.push_back(l.credit);
        }
        const std::vector<qint64> debitCentimes = centimesDuCote(debits);
        const std::vector<qint64> creditCentimes = centimesDuCote(credits);
        const QString numero = QString::number(numEcr_);
        const QString date = dateFec(date_);
        QString texte;
        for (size_t i = 0; i < lignes_.size(); ++i) {
            const Ligne& l = lignes_[i];
            const QStringList champsDeLaLigne = {
                ExportFec::codeJournal, ExportFec::libelleJournal, numero, date, l.compteNum, l.compteLib, {}, {},
                numero, date, libelle_, montantFec(debitCentimes[i]), montantFec(creditCentimes[i]), {}, {}, dateFec(validation_),
                {}, {}};
            texte += champsDeLaLigne.join(u'\t') + QStringLiteral("\r\n");
        }
        fichier_.write(texte.toUtf8());
        ++contenu_.ecritures;
        contenu_.lignes += int(lignes_.size());
    }

    QSaveFile& fichier_;
    int numEcr_ = 0;
    QDate date_;
    QDate validation_;
    QString libelle_;
    std::vector<Ligne> lignes_;
    QSet<QString> comptesVus_;
    QHash<QString, QString> numerosFec_;  // the number in the file, the account's own number
    ExportFec::Contenu contenu_;
};

} // namespace

QString ExportFec::chiffresSiren(const QString& siren)
{
    QString chiffres = siren;
    chiffres.remove(u' ').remove(QChar(0x00A0)).remove(QChar(0x202F));
    return chiffres;
}

void ExportFec::verifierSiren(const QString& siren)
{
    static const QRegularExpression neufChiffres(QStringLiteral("^[0-9]{9}$"));
    const QString chiffres = chiffresSiren(siren);
    if (!neufChiffres.match(chiffres).hasMatch())
        throw data::Error(QStringLiteral("Le SIREN « %1 » doit compter neuf chiffres.").arg(lisible(siren)));
    // From the right, every second digit doubled, its digits added: a valid SIREN's sum
    // is a multiple of ten.
    int somme = 0;
    for (int rang = 0; rang < 9; ++rang) {
        int chiffre = chiffres.at(8 - rang).digitValue();
        if (rang % 2 == 1)
            chiffre = chiffre * 2 > 9 ? chiffre * 2 - 9 : chiffre * 2;
        somme += chiffre;
    }
    if (somme % 10 != 0)
        throw data::Error(
            QStringLiteral("Le SIREN %1 n'est pas valide : son dernier chiffre n'est pas sa clé de contrôle.").arg(chiffres));
}

QString ExportFec::nomFichier(const QString& siren, const QDate& cloture)
{
    return chiffresSiren(siren) + QStringLiteral("FEC") + dateFec(cloture) + QStringLiteral(".txt");
}

ExportFec::Contenu ExportFec::essayer(data::Connection& livres, const QString& chemin)
{
    QSaveFile fichier(chemin);
    const auto nonEcrit = [&] {
        return data::Error(QStringLiteral("Le fichier %1 n'a pu être écrit : %2").arg(chemin, fichier.errorString()));
    };
    if (!fichier.open(QIODevice::WriteOnly))
        throw nonEcrit();
    fichier.write((champs.join(u'\t') + QStringLiteral("\r\n")).toUtf8());
    Lecture lecture(fichier);
    livres.forEachRow(mouvements, {}, [&](const std::vector<QVariant>& ligne) { lecture.mouvement(ligne); });
    const Contenu contenu = lecture.terminer();
    if (contenu.problemes.isEmpty() && !fichier.commit())
        throw nonEcrit();
    return contenu;
}

ExportFec::Contenu ExportFec::ecrire(data::Connection& livres, const QString& chemin)
{
    const Contenu contenu = essayer(livres, chemin);
    if (!contenu.problemes.isEmpty())
        throw data::Error(QStringLiteral("Le FEC n'a pas été écrit :\n") + liste(contenu));
    return contenu;
}

QString ExportFec::liste(const Contenu& contenu, int montres)
{
    const QStringList vus = contenu.problemes.mid(0, montres);
    QString texte = QStringLiteral("- ") + vus.join(QStringLiteral("\n- "));
    if (contenu.nombreProblemes > vus.size())
        texte += QStringLiteral("\n… et %1 autres problèmes.").arg(contenu.nombreProblemes - vus.size());
    return texte;
}
