#include "MiseAJourLivres.h"

#include "Regroupements.h"
#include "Scripts.h"

#include "data/Connection.h"
#include "data/Error.h"
#include "data/SchemaChange.h"
#include "data/Transaction.h"

#include <QRegularExpression>

#include <optional>

const int MiseAJourLivres::version = 4;

namespace {

// What the layout has gained since the first books, in the schema's order, so that what a
// step uses is made before it.
const QString ajouts = QStringLiteral(
    "index\\s+ix_mouvement_compte_ecriture|"
    "index\\s+ix_ecriture_numecr_desc|global\\s+temporary\\s+table\\s+totalpurge|table\\s+totalcompte|"
    "index\\s+ix_totalcompte_numcpte|table\\s+regroupement|table\\s+versionlivres|exception\\s+e_tassement_instantane|"
    "function\\s+dixmilliemes|"
    "trigger\\s+mouvement_totaux|procedure\\s+(tasser_totaux|resultat|sommedebitecr|sommecreditecr)|"
    "table\\s+(validation|validationlivres|purgeexercice|journalmodif)|index\\s+ix_journalmodif_moment|"
    "exception\\s+e_(ecriture_validee|mouvement_valide|periode_validee|validation_definitive|validation_impossible|"
    "journal_inalterable)|sequence\\s+gen_journalmodif|function\\s+(date_fr|montant_fr|purge_en_cours)|"
    "trigger\\s+(ecriture_validee|mouvement_valide|validation_definitive|validationlivres_definitive|compte_journal|"
    "ecriture_journal|mouvement_journal|validationlivres_journal|purgeexercice_journal|journalmodif_inalterable)|"
    "procedure\\s+(valider_ecritures|noter_modification)|role\\s+saisie");

bool existe(data::Connection& livres, const QString& comptage, const QString& nom)
{
    return livres.execute(comptage, {nom})[0].toInt() > 0;
}

bool tableExiste(data::Connection& livres, const QString& nom)
{
    return existe(livres, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = ?"), nom);
}

// The table, index, sequence or role a statement creates, or nothing for code (trigger,
// procedure, function, exception), which is made again each time.
struct Creation {
    QString systeme;  // the system table that lists it
    QString colonne;
    QString nom;
};

std::optional<Creation> objetCree(const QString& instruction)
{
    static const QRegularExpression forme(
        QStringLiteral("^create\\s+(descending\\s+)?(global\\s+temporary\\s+)?(table|index|sequence|role)\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = forme.match(instruction);
    if (!m.hasMatch())
        return std::nullopt;
    const QString nom = m.captured(4).toUpper();
    const QString genre = m.captured(3).toLower();
    if (genre == QLatin1String("table"))
        return Creation{QStringLiteral("rdb$relations"), QStringLiteral("rdb$relation_name"), nom};
    if (genre == QLatin1String("sequence"))
        return Creation{QStringLiteral("rdb$generators"), QStringLiteral("rdb$generator_name"), nom};
    if (genre == QLatin1String("role"))
        return Creation{QStringLiteral("rdb$roles"), QStringLiteral("rdb$role_name"), nom};
    return Creation{QStringLiteral("rdb$indices"), QStringLiteral("rdb$index_name"), nom};
}

bool objetExiste(data::Connection& livres, const Creation& objet)
{
    return existe(livres, QStringLiteral("select count(*) from %1 where %2 = ?").arg(objet.systeme, objet.colonne),
                  objet.nom);
}

// Makes a table or an index the books lack, and the code again as the schema has it.
// Another desk starting at the same moment may make the same object: its work counts.
void faire(data::Connection& livres, const QString& instruction)
{
    const std::optional<Creation> objet = objetCree(instruction);
    if (objet && objetExiste(livres, *objet))
        return;
    const QString creation = QStringLiteral("create");
    const QString texte = objet ? instruction : QStringLiteral("create or alter") + instruction.mid(creation.size());
    data::makeSchemaObject(livres, texte, [&] { return objet && objetExiste(livres, *objet); });
}

int versionDes(data::Connection& livres)
{
    if (!tableExiste(livres, QStringLiteral("VERSIONLIVRES")))
        return 0;
    return livres.execute(QStringLiteral("select coalesce(max(version), 0) from versionlivres"))[0].toInt();
}

// The totals of every account, counted again from its movements when the books had none,
// the closing entries marked, and the layout written: at once for every desk.
void terminer(data::Connection& livres, int ancienne)
{
    data::Transaction transaction(livres, {data::Engine::TransactionMode::Write, data::Engine::Isolation::Snapshot,
                                           {QStringLiteral("MOUVEMENT"), QStringLiteral("ECRITURE"),
                                            QStringLiteral("TOTALCOMPTE"), QStringLiteral("REGROUPEMENT"),
                                            QStringLiteral("VERSIONLIVRES")}});
    // Another desk may have finished meanwhile.
    if (versionDes(livres) >= MiseAJourLivres::version)
        return;
    // Books that kept their totals keep them: only the code around them has changed.
    if (ancienne < 1) {
        livres.execute(QStringLiteral("delete from totalcompte"));
        livres.execute(QStringLiteral("insert into totalcompte select numcpte, sum(dixmilliemes(debit)), "
                                      "sum(dixmilliemes(credit)), count(*) from mouvement group by numcpte"));
    }
    // The closing entries written before they were marked: those with a closing entry's
    // label whose movements are on account 12 and on accounts of the type it clears.
    livres.execute(QStringLiteral("insert into regroupement (numecr) select e.numecr from ecriture e "
                                  "where e.libelleecr in (:charges, :produits) "
                                  "and not exists (select 1 from regroupement r where r.numecr = e.numecr) "
                                  "and not exists (select 1 from mouvement m left join compte c on c.numcpte = m.numcpte "
                                  "where m.numecr = e.numecr and m.numcpte <> '12' "
                                  "and c.typecpte is distinct from iif(e.libelleecr = :charges2, 3, 4))"),
                   {Regroupements::libelleCharges, Regroupements::libelleProduits, Regroupements::libelleCharges});
    livres.execute(QStringLiteral("delete from versionlivres"));
    livres.execute(QStringLiteral("insert into versionlivres values (?)"), {MiseAJourLivres::version});
    transaction.commit();
}

} // namespace

void MiseAJourLivres::appliquer(data::Connection& livres)
{
    const int ancienne = versionDes(livres);
    if (ancienne >= version)
        return;
    for (const QString& instruction : Scripts::creations(ajouts))
        faire(livres, instruction);
    // A right granted again is no error: each desk may grant them all.
    for (const QString& droit : Scripts::droits())
        data::makeSchemaObject(livres, droit, [] { return false; });
    // Desks starting together wait their turn for the totals: each reservation waits for
    // the desk before it, which soon finishes, and then finds the books up to date.
    for (int essai = 1;; ++essai) {
        try {
            terminer(livres, ancienne);
            return;
        } catch (const data::Error& e) {
            if (e.kind() != data::Error::Kind::Reserved || essai == 6)
                throw;
        }
    }
}
