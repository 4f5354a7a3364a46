// The result and the year-end actions of the application module, and the audit file.
// Each action runs all its writes in one transaction: the books change wholly or not at
// all, whatever fails or stops on the way.

#include "Au_compta.h"

#include "ArchiveExercice.h"
#include "Cu_compte.h"
#include "Cu_ecriture.h"
#include "Cu_mouvement.h"
#include "ExerciceComptable.h"
#include "ExportFec.h"
#include "Fu_demandeDate.h"
#include "Fu_ecriture.h"
#include "Fu_exportFec.h"
#include "Fu_menu.h"
#include "Regroupements.h"
#include "TotauxComptes.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Error.h"
#include "data/Field.h"
#include "data/FrenchFormat.h"
#include "data/Query.h"
#include "data/StoredProc.h"
#include "data/Transaction.h"
#include "ui/Dialogs.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

const QString numCompteResultat = QStringLiteral("12");
const QString questionCompteResultat =
    QStringLiteral("Le compte 12, qui reçoit le résultat, n'est pas au plan de comptes : aucun état ne montrerait le "
                   "résultat. Le créer (« Résultat de l'exercice », Passif) et continuer ?");
const QString questionSansFec =
    QStringLiteral("Le FEC de l'exercice ne peut être écrit :\n%1\nRouvrir quand même ? L'archive gardera la sauvegarde "
                   "des livres et cette liste, sans le FEC.");
const QString reouvertureFaite =
    QStringLiteral("Réouverture faite. L'exercice clos est archivé dans %1 : son FEC et une sauvegarde des livres.");
const QString reouvertureFaiteSansFec = QStringLiteral(
    "Réouverture faite. L'exercice clos est archivé dans %1 : une sauvegarde des livres, et dans %2 ce que son FEC ne "
    "pouvait décrire.");

// Beyond these, the entries left open are only counted.
constexpr int restantesMontrees = 20;

// The entries that cannot be validated, one a line, each with why.
QString enListe(const QStringList& motifs)
{
    QString texte = QStringLiteral("- ") + motifs.mid(0, restantesMontrees).join(QStringLiteral("\n- "));
    if (motifs.size() > restantesMontrees)
        texte += QStringLiteral("\n… et %1 autres.").arg(motifs.size() - restantesMontrees);
    return texte;
}

QString nombre(qsizetype n, const QString& nom)
{
    return QString::number(n) + QLatin1Char(' ') + nom + (n > 1 ? QStringLiteral("s") : QString());
}

// A controller of the action's own, owned by the module and freed when the action ends,
// on an error too.
struct Liberer {
    void operator()(ui::Component* controleur) const { controleur->free(); }
};
template <class T>
using Temporaire = std::unique_ptr<T, Liberer>;

template <class T>
Temporaire<T> creer(QObject* owner)
{
    return Temporaire<T>(ui::DataModule::create<T>(owner));
}

enum class Cote { Debit, Credit };

void ecrireMouvement(TC_mouvement& mouvement, int numEcr, const QString& numCpte, Money montant, Cote cote)
{
    mouvement.ajouterMouvement(numEcr, numCpte, cote == Cote::Debit ? montant : Money(),
                               cote == Cote::Credit ? montant : Money());
}

// Each row of the current balances, in their order; an account without any movement
// has no balance, which counts as zero.
void pourChaqueSolde(TC_compte& compte, const std::function<void(const QString& numCpte, Money solde)>& faire)
{
    data::Dataset* soldes = compte.ensembleCourant();
    for (soldes->first(); !soldes->eof(); soldes->next()) {
        faire(soldes->fieldByName(QStringLiteral("NUMCPTE")).asString(),
              Money::fromValue(soldes->fieldByName(QStringLiteral("Solde")).value()));
    }
}

// The balances of the accounts that movements name but the chart does not hold (the
// result account "12" when nobody added it), read before anything is written for them.
std::vector<std::pair<QString, Money>> soldesHorsPlan()
{
    data::Query horsPlan;
    horsPlan.setDatabaseName(QStringLiteral("maBase"));
    horsPlan.setSql({QStringLiteral("select t.numCpte, sum(t.debit) / 10000e0 as sommeDebit, sum(t.credit) / 10000e0 as sommeCredit "
                                    "from totalcompte t"),
                     QStringLiteral("where not exists (select 1 from compte c where c.numCpte = t.numCpte)"),
                     QStringLiteral("group by t.numCpte having sum(t.mouvements) > 0")});
    horsPlan.open();
    std::vector<std::pair<QString, Money>> soldes;
    for (; !horsPlan.eof(); horsPlan.next()) {
        soldes.emplace_back(horsPlan.fieldByName(QStringLiteral("NUMCPTE")).asString(),
                            TC_compte::solde(Money::fromValue(horsPlan.fieldByName(QStringLiteral("SOMMEDEBIT")).value()),
                                             Money::fromValue(horsPlan.fieldByName(QStringLiteral("SOMMECREDIT")).value())));
    }
    return soldes;
}

// One closing entry: every account of the type cleared on the given side, whatever the
// sign of its balance, and account 12 taking the exact total on the other side, so that
// the entry balances. Gives the entry's number.
int regrouper(TC_ecriture& ecriture, TC_compte& compte, TC_mouvement& mouvement, const QString& libelle, int type,
              Cote coteCompte, const QDate& cloture)
{
    const int numEcr = ecriture.ajouterEcriture(libelle, cloture);
    compte.filtrer(QStringLiteral("typeCpte=%1").arg(type));
    Money total;
    pourChaqueSolde(compte, [&](const QString& numCpte, Money solde) {
        // Credited by its debit balance, debited by its credit balance.
        const Money montant = coteCompte == Cote::Credit ? -solde : solde;
        total += montant;
        ecrireMouvement(mouvement, numEcr, numCpte, montant, coteCompte);
    });
    ecrireMouvement(mouvement, numEcr, numCompteResultat, total, coteCompte == Cote::Credit ? Cote::Debit : Cote::Credit);
    return numEcr;
}

// Irreversible year-end work asks first; unless the user agrees, it says it was cancelled.
bool accepte(const QString& question, const QString& annulation)
{
    ui::Dialogs& dialogs = ui::Dialogs::current();
    if (dialogs.confirm(question))
        return true;
    dialogs.message(annulation);
    return false;
}

// The dialog of the closing date, answered; unless the user clicks "OK" in it, says the
// work was cancelled.
bool repondu(TF_exportFec& demande, const QString& annulation)
{
    if (demande.exec() == QDialog::Accepted)
        return true;
    ui::Dialogs::current().message(annulation);
    return false;
}

// The year-end reads the balances, archives the year and writes its entries on one view
// of the books, which no other desk changes meanwhile: it begins once their writes under
// way have committed, and those that come while it works wait, then are refused.
const data::Engine::TransactionOptions finExercice{
    data::Engine::TransactionMode::Write, data::Engine::Isolation::Snapshot,
    {QStringLiteral("COMPTE"), QStringLiteral("ECRITURE"), QStringLiteral("MOUVEMENT"), QStringLiteral("TOTALCOMPTE"),
     QStringLiteral("REGROUPEMENT"), QStringLiteral("VALIDATION"), QStringLiteral("VALIDATIONLIVRES"),
     QStringLiteral("PURGEEXERCICE")}};

// A validation reads the entries and writes their validation on one view of the books, no
// other desk posting meanwhile: a movement slipped in would unbalance an entry once checked.
const data::Engine::TransactionOptions validation{
    data::Engine::TransactionMode::Write, data::Engine::Isolation::Snapshot,
    {QStringLiteral("ECRITURE"), QStringLiteral("MOUVEMENT"), QStringLiteral("VALIDATION"),
     QStringLiteral("VALIDATIONLIVRES")}};

// The entry window, open or not, shows the entries just validated as they now are.
void ecrituresValidees()
{
    if (F_ecriture)
        F_ecriture->validationsChangees();
}

// The year-end work itself, with controllers of its own on the balances of that view.
void travailler(TA_compta& module, const std::function<void(TC_ecriture&, TC_compte&, TC_mouvement&)>& travail)
{
    auto ecriture = creer<TC_ecriture>(&module);
    auto compte = creer<TC_compte>(&module);
    auto mouvement = creer<TC_mouvement>(&module);
    compte->utiliserSoldes();
    travail(*ecriture, *compte, *mouvement);
}

// The result's account must be in the chart for the balances, and so the reports, to
// show it.
bool auPlan(data::Connection& livres, const QString& numCpte)
{
    return livres.execute(QStringLiteral("select count(*) from compte where numcpte = ?"), {numCpte})[0].toInt() > 0;
}

// The reopening in one transaction: the archive first, then the new year's entry, dated
// the day after the closing, and the purge of the year. Gives the archive; without a
// folder, and with nothing written, when the books hold what the audit file cannot say
// and sansFec refuses to archive them so.
ArchiveExercice::Archive rouvrir(TA_compta& module, const QString& siren, const QDate& cloture,
                                 ArchiveExercice::SansFec sansFec)
{
    data::Connection& db = *module.db;
    data::Transaction transaction(db, finExercice);
    // The archive holds the year exactly as the reopening carries and deletes it.
    ArchiveExercice::Archive archive;
    try {
        archive = ArchiveExercice::ecrire(db, siren, cloture, sansFec);
    } catch (const data::Error& e) {
        throw data::Error(QStringLiteral("La réouverture n'a rien supprimé : l'archive de l'exercice n'a pu être écrite.\n")
                          + e.message());
    }
    if (archive.dossier.isEmpty())
        return archive;
    try {
        // The year is noted as archived: only then do its validated entries give way to the purge.
        db.execute(QStringLiteral("insert into purgeexercice values (?, current_timestamp, current_user, ?)"),
                   {cloture, archive.dossier});
        travailler(module, [&](TC_ecriture& ecriture, TC_compte& compte, TC_mouvement& mouvement) {
            // The new year begins the day after the closing.
            const int numEcr = ecriture.ajouterEcriture(ExerciceComptable::libelleReouverture, cloture.addDays(1));
            // Each balance carried on its own side; a zero balance carries nothing.
            const auto reporter = [&](const QString& numCpte, Money solde) {
                if (solde < Money())
                    ecrireMouvement(mouvement, numEcr, numCpte, -solde, Cote::Debit);
                else if (solde > Money())
                    ecrireMouvement(mouvement, numEcr, numCpte, solde, Cote::Credit);
            };
            // Balances on accounts missing from the chart are carried as
            // well: the purge that follows would otherwise lose them.
            const auto horsPlan = soldesHorsPlan();
            pourChaqueSolde(compte, reporter);
            for (const auto& [numCpte, solde] : horsPlan)
                reporter(numCpte, solde);
            TotauxComptes::purger(db, [&] { mouvement.supprimerAnterieurs(numEcr); });
            ecriture.supprimerAnterieurs(numEcr);
        });
        transaction.commit();
    } catch (...) {
        // The year stays in the books: no archive says it was closed.
        QDir(archive.dossier).removeRecursively();
        throw;
    }
    // The year's rows of totals are folded, and the deleted rows cleared away by reading
    // each table through once, here, where the user waits for the year-end work, rather
    // than at the next balance or window.
    TotauxComptes::tasser(db);
    for (const char* table : {"mouvement", "ecriture", "totalcompte"})
        db.execute(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
    return archive;
}

} // namespace

void TA_compta::bilan()
{
    // The provisional result is written, read by the balance sheet and removed in one
    // transaction: no other user of the books ever sees entry 0, and it is undone with
    // the transaction when anything fails or the program stops while the preview shows.
    // The result and the balances come from one view of the books.
    data::Transaction transaction(*db, {data::Engine::TransactionMode::Write, data::Engine::Isolation::Snapshot});
    ps_resultat->execProc();
    const data::Param& res = ps_resultat->paramByName(QStringLiteral("RES"));
    const Money resultat = Money::fromValue(res.value());
    {
        auto ecriture = creer<TC_ecriture>(this);
        ecriture->ajouterIntermediaire(resultat);
        bilanFinal();
        ecriture->supprimerIntermediaire();
    }
    transaction.commit();
}

void TA_compta::regroupement()
{
    const QString annulation = QStringLiteral("Regroupement annulé");
    if (!accepte(QStringLiteral("Le regroupement est irréversible, continuer ?"), annulation))
        return;
    // The closing entries are dated the closing date, in the year they close.
    TF_exportFec demande(TF_exportFec::Usage::Regroupement, *db, F_menu);
    if (!repondu(demande, annulation))
        return;
    const bool creerCompteResultat = !auPlan(*db, numCompteResultat);
    if (creerCompteResultat && !accepte(questionCompteResultat, annulation))
        return;
    const QDate cloture = demande.dateCloture();
    data::Transaction transaction(*db, finExercice);
    if (creerCompteResultat)
        db->execute(QStringLiteral("insert into compte select ?, ?, 2 from rdb$database "
                                   "where not exists (select 1 from compte where numcpte = ?)"),
                    {numCompteResultat, QStringLiteral("Résultat de l'exercice"), numCompteResultat});
    travailler(*this, [&](TC_ecriture& ecriture, TC_compte& compte, TC_mouvement& mouvement) {
        // The year is closed on entries that all balance: each of them is validated with
        // the closing entries, which are dated its last day.
        const QStringList restantes = ecriture.nonValidables(cloture);
        if (!restantes.isEmpty())
            throw data::Error(QStringLiteral("Regroupement impossible : les écritures datées jusqu'au %1 doivent toutes "
                                             "pouvoir être validées, et celles-ci ne le peuvent pas :\n%2")
                                  .arg(data::FrenchFormat::formatDate(cloture), enListe(restantes)));
        const int charges =
            regrouper(ecriture, compte, mouvement, Regroupements::libelleCharges, 3, Cote::Credit, cloture);
        const int produits =
            regrouper(ecriture, compte, mouvement, Regroupements::libelleProduits, 4, Cote::Debit, cloture);
        // Marked as closing entries, for the audit file to leave them out.
        Regroupements::noter(*db, charges);
        Regroupements::noter(*db, produits);
        // Once the closing entries are written: from then on no entry goes into the year.
        ecriture.valider(cloture);
    });
    transaction.commit();
    ecrituresValidees();
}

void TA_compta::reouverture()
{
    const QString annulation = QStringLiteral("Réouverture annulée");
    if (!accepte(QStringLiteral("La réouverture est irréversible, continuer ?"), annulation))
        return;
    // The year is archived before anything of it is deleted: without its archive, it stays.
    TF_exportFec demande(TF_exportFec::Usage::Archive, *db, F_menu);
    if (!repondu(demande, annulation))
        return;
    ArchiveExercice::Archive archive =
        rouvrir(*this, demande.siren(), demande.dateCloture(), ArchiveExercice::SansFec::Refuser);
    // Books the audit file cannot describe are reopened once the user has read what it
    // cannot say, without holding the other desks off meanwhile: the archive then keeps
    // the backup, which holds them whole, and that list beside it.
    if (archive.dossier.isEmpty()) {
        if (!accepte(questionSansFec.arg(ExportFec::liste(archive.fec)), annulation))
            return;
        archive = rouvrir(*this, demande.siren(), demande.dateCloture(), ArchiveExercice::SansFec::Archiver);
    }
    ui::Dialogs::current().message(archive.fec.problemes.isEmpty()
                                       ? reouvertureFaite.arg(archive.dossier)
                                       : reouvertureFaiteSansFec.arg(archive.dossier, ArchiveExercice::nomProblemes));
}

void TA_compta::exporterFec()
{
    TF_exportFec demande(TF_exportFec::Usage::Export, *db, F_menu);
    if (demande.exec() != QDialog::Accepted)
        return;
    ui::Dialogs& dialogs = ui::Dialogs::current();
    const QString chemin = QDir(demande.dossier()).filePath(ExportFec::nomFichier(demande.siren(), demande.dateCloture()));
    if (QFileInfo::exists(chemin) && !dialogs.confirm(QStringLiteral("Le fichier %1 existe déjà : le remplacer ?").arg(chemin)))
        return;
    const ExportFec::Contenu contenu = ExportFec::ecrire(*db, chemin);
    dialogs.message(QStringLiteral("FEC écrit dans %1 : %2, %3.")
                        .arg(chemin, nombre(contenu.ecritures, QStringLiteral("écriture")),
                             nombre(contenu.lignes, QStringLiteral("ligne"))));
}

void TA_compta::validerEcritures()
{
    const QDate cloture = ExerciceComptable::clotureProposee(*db);
    TF_demandeDate demande(TF_demandeDate::Usage::Validation, std::min(cloture, QDate::currentDate()), F_menu);
    if (demande.exec() != QDialog::Accepted)
        return;
    const QDate jusquau = demande.date();
    const QString jour = data::FrenchFormat::formatDate(jusquau);
    if (!accepte(QStringLiteral("La validation est définitive : les écritures validées ne pourront plus être modifiées "
                                "ni supprimées, et aucune écriture ne pourra plus être datée du %1 ni d'avant. Valider ?")
                     .arg(jour),
                 QStringLiteral("Validation annulée")))
        return;
    auto ecriture = creer<TC_ecriture>(this);
    data::Transaction transaction(*db, validation);
    const int validees = ecriture->valider(jusquau);
    const QStringList restantes = ecriture->nonValidables(jusquau);
    transaction.commit();
    ecrituresValidees();
    QString texte = validees == 0 ? QStringLiteral("Aucune écriture validée jusqu'au %1.").arg(jour)
                                  : QStringLiteral("%1 jusqu'au %2.")
                                        .arg(nombre(validees, QStringLiteral("écriture")) +
                                                 (validees > 1 ? QStringLiteral(" validées") : QStringLiteral(" validée")),
                                             jour);
    if (!restantes.isEmpty())
        texte += QStringLiteral("\nRestent ouvertes, à corriger puis valider :\n") + enListe(restantes);
    ui::Dialogs::current().message(texte);
}
