#include "ImportFec.h"

#include "data/Connection.h"
#include "data/Error.h"
#include "data/TableInfo.h"
#include "data/Transaction.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

constexpr int actif = 1;
constexpr int passif = 2;
constexpr int charges = 3;
constexpr int produits = 4;

// Third parties by the start of their number, the longest start deciding: the ones the
// business is owed by are assets, the ones it owes liabilities.
const std::pair<const char*, int> tiers[] = {
    {"40", passif},   // fournisseurs
    {"409", actif},   // fournisseurs débiteurs : avances et acomptes versés
    {"41", actif},    // clients
    {"419", passif},  // clients créditeurs : avances et acomptes reçus
    {"42", passif},   // personnel
    {"43", passif},   // sécurité sociale et autres organismes sociaux
    {"44", passif},   // État : TVA collectée, impôts et taxes dus
    {"441", actif},   // État, subventions à recevoir
    {"4456", actif},  // TVA déductible, crédit de TVA
    {"45", passif},   // groupe et associés
    {"46", actif},    // débiteurs divers
    {"464", passif},  // dettes sur acquisitions de valeurs mobilières
    {"4686", passif}, // charges à payer
    {"47", actif},    // comptes d'attente, différences de conversion actif
    {"477", passif},  // différences de conversion passif
    {"48", actif},    // charges à répartir, charges constatées d'avance
    {"487", passif},  // produits constatés d'avance
    {"49", actif},    // dépréciations des comptes de tiers, déduites de l'actif
};

// The lines of the entries, each carrying its entry's number, date and label, written by
// blocks of one statement that writes each entry with its first line; the lines left
// over go by blocks of one.
class Ecrivain {
public:
    explicit Ecrivain(data::Connection& livres) : livres_(livres)
    {
        livres.forEachRow(QStringLiteral("select numcpte, intitulecpte from compte"), {},
                          [&](const std::vector<QVariant>& ligne) { auPlan_.insert(ligne[0].toString(), ligne[1].toString()); });
    }

    void ecriture(const FichierFec::Ecriture& e)
    {
        numero_ = ImportFec::numeroEcriture(e.numero, numero_);
        const QVariant libelle = e.libelle.isEmpty() ? QVariant() : QVariant(e.libelle);
        bool premiere = true;
        for (const FichierFec::Ligne& l : e.lignes) {
            if (!vus_.contains(l.compteNum))
                compte(l);
            attente_.insert(attente_.end(), {numero_, premiere ? 1 : 0, e.date, libelle, l.compteNum, l.debit.toDouble(),
                                             l.credit.toDouble()});
            premiere = false;
        }
        bilan.lignes += qint64(e.lignes.size());
        ++bilan.ecritures;
        if (attente_.size() >= size_t(lignesAttendues * valeursParLigne))
            ecrire(bloc_, lignesParBloc);
    }

    void terminer()
    {
        ecrire(bloc_, lignesParBloc);
        ecrire(seule_, 1);
    }

    ImportFec::Bilan bilan;

private:
    // The first time the file names an account: one the chart lacks is added; one it
    // holds keeps its type and takes the file's title, so that the books read as the
    // file does.
    void compte(const FichierFec::Ligne& l)
    {
        vus_.insert(l.compteNum);
        const QVariant intitule = l.compteLib.isEmpty() ? QVariant() : QVariant(l.compteLib);
        const auto auPlan = auPlan_.constFind(l.compteNum);
        if (auPlan == auPlan_.cend()) {
            livres_.execute(QStringLiteral("insert into compte values (?, ?, ?)"),
                            {l.compteNum, intitule, ImportFec::typeDuCompte(l.compteNum)});
            ++bilan.comptesAjoutes;
        } else if (!l.compteLib.isEmpty() && *auPlan != l.compteLib) {
            livres_.execute(QStringLiteral("update compte set intitulecpte = ? where numcpte = ?"), {intitule, l.compteNum});
            ++bilan.intitulesRepris;
        }
    }

    static constexpr int valeursParLigne = 7;
    // Lines written by one statement, rather than a turn of the engine for each.
    static constexpr int lignesParBloc = 16;
    // Lines waiting to be written, few enough that what waits stays small.
    static constexpr int lignesAttendues = 4096;

    static QString texteDuBloc(int lignes)
    {
        QStringList variables;
        QString corps;
        for (int i = 0; i < lignes; ++i) {
            variables << QStringLiteral("n%1 integer = ?, p%1 smallint = ?, d%1 date = ?, "
                                        "l%1 varchar(50) character set utf8 = ?, c%1 varchar(10) character set utf8 = ?, "
                                        "db%1 double precision = ?, cr%1 double precision = ?")
                             .arg(i);
            corps += QStringLiteral("if (p%1 = 1) then insert into ecriture values (:n%1, :d%1, :l%1); "
                                    "insert into mouvement values (:n%1, :c%1, :db%1, :cr%1); ")
                         .arg(i);
        }
        return QStringLiteral("execute block (%1) as begin %2end").arg(variables.join(QStringLiteral(", ")), corps);
    }

    // Writes the waiting lines by statements of lignes lines, as many as there are whole.
    void ecrire(std::unique_ptr<data::Engine::Statement>& bloc, int lignes)
    {
        data::Engine::Transaction& t = livres_.scopedTransaction()->engineTransaction();
        const size_t parBloc = size_t(lignes * valeursParLigne);
        size_t ecrites = 0;
        std::vector<QVariant> valeurs;
        for (; attente_.size() - ecrites >= parBloc; ecrites += parBloc) {
            // Prepared on the attachment: Connection::execute would read the block's own
            // ":variables" as parameters.
            if (!bloc)
                bloc = livres_.attachment().prepare(t, texteDuBloc(lignes));
            valeurs.assign(attente_.begin() + qsizetype(ecrites), attente_.begin() + qsizetype(ecrites + parBloc));
            bloc->execute(t, valeurs);
        }
        attente_.erase(attente_.begin(), attente_.begin() + qsizetype(ecrites));
    }

    data::Connection& livres_;
    std::unique_ptr<data::Engine::Statement> bloc_;
    std::unique_ptr<data::Engine::Statement> seule_;
    std::vector<QVariant> attente_;
    QHash<QString, QString> auPlan_;  // the chart before the import: number, title
    QSet<QString> vus_;
    int numero_ = 0;
};

int longueur(data::Connection& livres, const QString& table, const QString& colonne)
{
    return livres.tableInfo(table).column(colonne)->size;
}

} // namespace

int ImportFec::typeDuCompte(const QString& numero)
{
    switch (numero.isEmpty() ? u' ' : numero.at(0).unicode()) {
    case u'1': return passif;
    case u'2':
    case u'3':
    case u'5': return actif;
    case u'6': return charges;
    case u'7': return produits;
    case u'4': {
        int type = passif;
        qsizetype plusLong = 0;
        for (const auto& [debut, typeTiers] : tiers) {
            const QLatin1String d(debut);
            if (numero.startsWith(d) && d.size() > plusLong) {
                type = typeTiers;
                plusLong = d.size();
            }
        }
        return type;
    }
    // Special and analytical accounts (classes 8, 9, 0) and the rest: on the credit
    // side, as the balances read any type that is neither an asset nor a charge.
    default: return passif;
    }
}

int ImportFec::numeroEcriture(const QString& numeroFichier, int precedent)
{
    bool entier = false;
    const qlonglong n = numeroFichier.toLongLong(&entier);
    const bool chiffres = entier && !numeroFichier.isEmpty()
                          && std::all_of(numeroFichier.begin(), numeroFichier.end(), [](QChar c) { return c.isDigit(); });
    if (chiffres && n > precedent && n <= std::numeric_limits<int>::max())
        return int(n);
    if (precedent == std::numeric_limits<int>::max())
        throw data::Error(QStringLiteral("Le FEC compte plus d'écritures que les livres ne peuvent en numéroter."));
    return precedent + 1;
}

ImportFec::Bilan ImportFec::importer(data::Connection& livres, const QString& chemin, const FichierFec::Progression& progression)
{
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        throw data::Error(QStringLiteral("Le fichier %1 n'a pu être lu : %2").arg(chemin, fichier.errorString()));
    const FichierFec::Longueurs longueurs{longueur(livres, QStringLiteral("COMPTE"), QStringLiteral("NUMCPTE")),
                                          longueur(livres, QStringLiteral("COMPTE"), QStringLiteral("INTITULECPTE")),
                                          longueur(livres, QStringLiteral("ECRITURE"), QStringLiteral("LIBELLEECR"))};
    ImportFec::Bilan bilan;
    {
        // No other desk writes an entry or an account until the books are whole; one view
        // of them, on which they are still without any entry.
        data::Transaction transaction(livres, {data::Engine::TransactionMode::Write, data::Engine::Isolation::Snapshot,
                                               {QStringLiteral("COMPTE"), QStringLiteral("ECRITURE"),
                                                QStringLiteral("MOUVEMENT"), QStringLiteral("TOTALCOMPTE")}});
        if (livres.execute(QStringLiteral("select count(*) from rdb$database where exists (select 1 from ecriture)"))
                .at(0)
                .toInt()
            > 0)
            throw data::Error(QStringLiteral("Les livres ont déjà des écritures : un FEC ne s'importe que dans des livres "
                                             "sans écriture."));
        Ecrivain ecrivain(livres);
        const FichierFec::Bilan lu =
            FichierFec::lire(fichier, longueurs, [&](const FichierFec::Ecriture& e) { ecrivain.ecriture(e); }, progression);
        if (lu.annule) {
            bilan.annule = true;
            return bilan;
        }
        if (lu.nombreDefauts > 0)
            throw data::Error(QStringLiteral("Le FEC n'a pas été importé, rien n'a été écrit :\n") + FichierFec::liste(lu));
        ecrivain.terminer();
        // The books had no movement: each account's totals are those of the lines just
        // written, one row an account rather than the row a line each of them wrote.
        livres.execute(QStringLiteral("delete from totalcompte"));
        livres.execute(QStringLiteral("insert into totalcompte select numcpte, sum(dixmilliemes(debit)), "
                                      "sum(dixmilliemes(credit)), count(*) from mouvement group by numcpte"));
        transaction.commit();
        bilan = ecrivain.bilan;
        bilan.textesCoupes = lu.textesCoupes;
    }
    return bilan;
}
