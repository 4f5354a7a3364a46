#include "Au_morvic.h"

#include "Cu_employe.h"
#include "Cu_service.h"
#include "Fu_employe.h"
#include "Fu_morvic.h"
#include "Fu_service.h"
#include "Fu_stats.h"
#include "MiseAJourPersonnel.h"
#include "Ru_listing.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "report/Report.h"
#include "ui/Dialogs.h"

#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>

TA_morvic* A_morvic = nullptr;

namespace {

QString schemaScript()
{
    QFile script(QStringLiteral(":/morvic/schema.sql"));
    script.open(QIODevice::ReadOnly);
    return QString::fromUtf8(script.readAll());
}

} // namespace

TA_morvic::TA_morvic(QObject* owner) : ui::DataModule(owner), db(new data::Connection(this))
{
    setObjectName(QStringLiteral("A_morvic"));
    db->setObjectName(QStringLiteral("db"));
    db->setAliasName(QStringLiteral("IBmorvic"));
    db->setDatabaseName(QStringLiteral("personnel"));
    // Without any settings yet, the staff books are made on first start in the user's data folder.
    db->setDefaultSchema(schemaScript());
}

// The connection opens while the module is being made: the windows and the listing made
// after it open their controllers' tables on it at once, on books brought up to date first.
void TA_morvic::DataModuleCreate(QObject*)
{
    db->open();
    MiseAJourPersonnel::appliquer(*db, schemaScript());
}

void TA_morvic::DataModuleDestroy(QObject*)
{
    db->close();
}

void TA_morvic::employes()
{
    // Departments made since the last time are offered in the list.
    F_employe->employe->service->rafraichir();
    F_employe->show();
}

void TA_morvic::services()
{
    F_service->show();
}

void TA_morvic::servicesEmployes()
{
    F_morvic->employe->utiliserSupp5000();
    F_morvic->employe->synchroService(F_morvic->ds_service);
    F_morvic->service->lectureSeule(true);
    F_morvic->show();
}

void TA_morvic::listing()
{
    // Every department's name as it stands now, those made since start-up too, before the
    // employees are read with them.
    R_listing->employe->service->rafraichir();
    R_listing->employe->trier(QStringLiteral("nom"));
    R_listing->rp->preview();
}

void TA_morvic::statistiques()
{
    TC_service* service = ui::DataModule::create<TC_service>(this);
    const auto liberer = qScopeGuard([service] { service->free(); });
    data::Dataset* services = service->ensembleCourant();
    const int nombre = services->recordCount();
    // Kept wider than a salary: the payroll of many departments may pass 2^31.
    qint64 total = 0;
    services->first();
    while (!services->eof()) {
        total += service->masseSalariale();
        services->next();
    }
    F_stats->ed_nbServices->setText(QString::number(nombre));
    F_stats->ed_totalSalaire->setText(QString::number(total));
    F_stats->show();
}

void TA_morvic::trierParSalaire()
{
    F_employe->employe->trier(QStringLiteral("salaire"));
}

void TA_morvic::nonTrie()
{
    F_employe->employe->annulerTri();
}

void TA_morvic::masse()
{
    ui::Dialogs::current().message(QString::number(F_service->service->masseSalariale()));
}

void TA_morvic::activerSynchro()
{
    F_morvic->employe->synchroService(F_morvic->ds_service);
}

void TA_morvic::annulerSynchro()
{
    F_morvic->employe->annulerSynchro();
}
