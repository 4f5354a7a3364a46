/*
 * Shows departments above and employees below through two data sources: ds_service feeds the upper
 * boxes and their navigator, ds_employe the grid and its own. The constructor only lays out the
 * controls; FormCreate makes the two controllers, FormShow attaches their current sets to the
 * sources, and FormDestroy frees them. The synchro buttons go through A_morvic, which comes back
 * to this window's employe and ds_service to restore or release the link.
 */
#include "Fu_morvic.h"

#include "Au_morvic.h"
#include "Cu_employe.h"
#include "Cu_service.h"
#include "Fu_menu.h"
#include "data/DataSource.h"
#include "ui/Controls.h"
#include "ui/DbCtrlGrid.h"
#include "ui/DbEdit.h"
#include "ui/DbNavigator.h"

#include <QLabel>
#include <QPushButton>

TF_morvic* F_morvic = nullptr;

TF_morvic::TF_morvic(QObject* owner)
    : ui::Form(owner), ds_service(new data::DataSource(this)), ds_employe(new data::DataSource(this))
{
    setObjectName(QStringLiteral("F_morvic"));
    ds_service->setObjectName(QStringLiteral("ds_service"));
    ds_employe->setObjectName(QStringLiteral("ds_employe"));
    setWindowTitle(QStringLiteral("Services et employés"));
    setGeometryPx(237, 146, 389, 329);
    // Opened beside the menu, whose buttons stay in reach.
    setKeptClearOf(F_menu);

    lb_code = ui::placedLabel(this, "lb_code", QStringLiteral("Code"), 8, 16);
    lb_designation = ui::placedLabel(this, "lb_designation", QStringLiteral("Désignation"), 8, 40);
    dbe_code = ui::placedDbEdit(this, "dbe_code", ds_service, QStringLiteral("CODE"), 40, 8, 121);
    dbe_designation = ui::placedDbEdit(this, "dbe_designation", ds_service, QStringLiteral("DESIGNATION"), 72, 32, 297);
    nv_service = new ui::DbNavigator(this);
    nv_service->setObjectName(QStringLiteral("nv_service"));
    nv_service->setDataSource(ds_service);
    nv_service->setGeometry(8, 64, 240, 25);

    dbgr_employes = new ui::DbCtrlGrid(this);
    dbgr_employes->setObjectName(QStringLiteral("dbgr_employes"));
    dbgr_employes->setGeometry(8, 104, 361, 113);
    // Three panels of 37 pixels take 111 of the grid's 113 in height; the last box of a panel ends
    // at 256 + 81 = 337, inside its width of 345.
    dbgr_employes->setRowCount(3);
    dbgr_employes->setPanelSize(345, 37);
    dbgr_employes->setDataSource(ds_employe);
    dbe_matricule = dbgr_employes->addEdit(QStringLiteral("MATRICULE"), 8, 8, 65, 21);
    dbe_matricule->setObjectName(QStringLiteral("dbe_matricule"));
    dbe_nom = dbgr_employes->addEdit(QStringLiteral("NOM"), 80, 8, 169, 21);
    dbe_nom->setObjectName(QStringLiteral("dbe_nom"));
    dbe_salaire = dbgr_employes->addEdit(QStringLiteral("SALAIRE"), 256, 8, 81, 21);
    dbe_salaire->setObjectName(QStringLiteral("dbe_salaire"));

    nv_employe = new ui::DbNavigator(this);
    nv_employe->setObjectName(QStringLiteral("nv_employe"));
    nv_employe->setDataSource(ds_employe);
    // Insert is masked out of the full set, so the other buttons stay as allButtons() gives them.
    nv_employe->setVisibleButtons(ui::DbNavigator::allButtons() & ~ui::DbNavigator::Buttons(ui::DbNavigator::Insert));
    nv_employe->setGeometry(8, 224, 234, 25);

    bc_activerSynchro = ui::placedButton(this, "bc_activerSynchro", QStringLiteral("activer synchro"), 8, 264, 105);
    connectAction(bc_activerSynchro, &QPushButton::clicked, [this] { bc_activerSynchroClick(); });
    bc_annulerSynchro = ui::placedButton(this, "bc_annulerSynchro", QStringLiteral("annuler synchro"), 120, 264, 105);
    connectAction(bc_annulerSynchro, &QPushButton::clicked, [this] { bc_annulerSynchroClick(); });

    // The employees' navigator comes before their grid, as the user reaches them.
    setTabOrder(nv_service, nv_employe);
    // Each call puts its second widget after its first, so the chain is built from front to back.
    // Without it Qt would follow the order of creation, and the grid is made before this
    // navigator.
    setTabOrder(nv_employe, dbgr_employes);
    setTabOrder(dbgr_employes, bc_activerSynchro);
}

void TF_morvic::FormCreate(QObject*)
{
    service = ui::DataModule::create<TC_service>(this);
    // This controller makes a department controller of its own for the lookup names, distinct from
    // the service made above, which is the one the user moves through.
    employe = ui::DataModule::create<TC_employe>(this);
}

void TF_morvic::FormShow(QObject*)
{
    // The sets are asked for here and not in FormCreate, because A_morvic->servicesEmployes picks
    // the query of salaries above 5000 and links it to ds_service just before calling show().
    ds_service->setDataset(service->ensembleCourant());
    ds_employe->setDataset(employe->ensembleCourant());
}

void TF_morvic::FormDestroy(QObject*)
{
    service->free();
    service = nullptr;
    employe->free();
    employe = nullptr;
}

void TF_morvic::bc_activerSynchroClick()
{
    // The action reaches the controller through the global F_morvic, not through this object, so
    // F_morvic must point to this window.
    A_morvic->activerSynchro();
}

void TF_morvic::bc_annulerSynchroClick()
{
    A_morvic->annulerSynchro();
}
