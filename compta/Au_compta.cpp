#include "Au_compta.h"

#include "Cu_compte.h"
#include "Cu_ecriture.h"
#include "Cu_mouvement.h"
#include "Fu_compte.h"
#include "Fu_demandeDate.h"
#include "Fu_ecriture.h"
#include "Fu_grandLivre.h"
#include "MiseAJourLivres.h"
#include "Scripts.h"
#include "TassementTotaux.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/StoredProc.h"
#include "data/Transaction.h"
#include "ui/Dialogs.h"

#include <QSysInfo>

TA_compta* A_compta = nullptr;

namespace {

const QString ecritureCorrecte = QStringLiteral("Ecriture correcte");
// The two totals and how far apart they are, so that the line to put right can be found.
const QString ecritureIncorrecte = QStringLiteral("Ecriture incorrecte : débit %1, crédit %2 : écart %3");

} // namespace

TA_compta::TA_compta(QObject* owner)
    : ui::DataModule(owner), db(new data::Connection(this)), ps_resultat(new data::StoredProc(this))
{
    db->setObjectName(QStringLiteral("db"));
    db->setAliasName(QStringLiteral("IBCompta"));
    db->setDatabaseName(QStringLiteral("maBase"));
    // Without any settings yet, the books are made on first start in the user's data folder,
    // with the main accounts of the general chart; books made otherwise keep their own.
    db->setDefaultSchema(Scripts::schema() + QLatin1Char('\n') + Scripts::planComptable());
    // Only the year-end and the import of an audit file keep the other desks from writing
    // for longer than a write waits.
    db->setReservedMessage(QStringLiteral(
        "Les travaux de fin d'exercice ou un import sont en cours sur un autre poste : réessayez dans un instant"));

    ps_resultat->setObjectName(QStringLiteral("ps_resultat"));
    ps_resultat->setDatabaseName(QStringLiteral("maBase"));
    ps_resultat->setProcName(QStringLiteral("RESULTAT"));
}

// The connection opens while the module is being made: the windows and reports made
// after it open their controllers' datasets on it at once.
void TA_compta::DataModuleCreate(QObject*)
{
    db->open();
    // The record of changes names the desk: a server knows it from the network, the
    // embedded engine only from the program.
    db->execute(QStringLiteral("select rdb$set_context('USER_SESSION', 'POSTE', ?) from rdb$database"),
                {QSysInfo::machineHostName()});
    MiseAJourLivres::appliquer(*db);
    // What was posted since the last start, folded into one row of totals per account
    // while the menu is already shown.
    tassement_ = std::make_unique<TassementTotaux>(db->aliasName());
}

TA_compta::~TA_compta() = default;

void TA_compta::DataModuleDestroy(QObject*)
{
    tassement_.reset();
    db->close();
}

void TA_compta::planComptes()
{
    F_compte->show();
}

void TA_compta::ecritures()
{
    // Entries another desk validated since are shown so.
    F_ecriture->ecriture->oublierValidations();
    F_ecriture->ecriture->rafraichir();
    // Accounts made in the chart since the last time are offered for the new lines.
    F_ecriture->mouvement->compte->rafraichir();
    F_ecriture->mouvement->synchroEcriture(F_ecriture->ds_ecriture);
    F_ecriture->mouvement->trier(QStringLiteral("credit"));
    F_ecriture->show();
}

void TA_compta::verifierEcriture()
{
    const TC_ecriture::Totaux t = F_ecriture->ecriture->totaux();
    if (t.debit == t.credit) {
        ui::Dialogs::current().message(ecritureCorrecte);
        return;
    }
    const Money ecart = t.debit > t.credit ? t.debit - t.credit : t.credit - t.debit;
    ui::Dialogs::current().message(ecritureIncorrecte.arg(t.debit.texte(), t.credit.texte(), ecart.texte()));
}

void TA_compta::extournerEcriture()
{
    // What is being typed is written first: the reversal is of the entry as the books hold it.
    data::Dataset* ecritures = F_ecriture->ecriture->ensembleCourant();
    ecritures->checkBrowseMode();
    TF_demandeDate demande(TF_demandeDate::Usage::Extourne, QDate::currentDate(), F_ecriture);
    if (demande.exec() != QDialog::Accepted)
        return;
    data::Transaction transaction(*db);
    F_ecriture->ecriture->extourner(demande.date(), *F_ecriture->mouvement);
    transaction.commit();
    // The window shows the new entry with its lines.
    F_ecriture->mouvement->ensembleCourant()->refresh();
}

void TA_compta::grandLivre()
{
    F_grandLivre->compte->utiliserSoldes();
    F_grandLivre->mouvement->utiliserAvecEcrCpte();
    F_grandLivre->mouvement->synchroCompte(F_grandLivre->ds_compte);
    // By the movement's own entry number: the engine then reads the account's movements in
    // the order of their index.
    F_grandLivre->mouvement->trier(QStringLiteral("mouvement.numEcr"));
    F_grandLivre->show();
}
