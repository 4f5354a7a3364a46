/*
 * Lays out the window that edits departments and asks for the payroll of the one shown. The boxes
 * and the navigator share ds, which stays without a dataset until FormShow gives it the
 * controller's current set. The controller lives from FormCreate to FormDestroy.
 */
#include "Fu_service.h"

#include "Au_morvic.h"
#include "Cu_service.h"
#include "Fu_menu.h"
#include "data/DataSource.h"
#include "ui/Controls.h"
#include "ui/DbEdit.h"
#include "ui/DbNavigator.h"

#include <QLabel>
#include <QPushButton>

TF_service* F_service = nullptr;

TF_service::TF_service(QObject* owner) : ui::Form(owner), ds(new data::DataSource(this))
{
    setObjectName(QStringLiteral("F_service"));
    ds->setObjectName(QStringLiteral("ds"));
    setWindowTitle(QStringLiteral("Services"));
    setGeometryPx(353, 302, 384, 126);
    // Opened beside the menu, whose buttons stay in reach.
    setKeptClearOf(F_menu);

    lb_code = ui::placedLabel(this, "lb_code", QStringLiteral("Code"), 8, 16);
    lb_designation = ui::placedLabel(this, "lb_designation", QStringLiteral("Désignation"), 8, 40);
    dbe_code = ui::placedDbEdit(this, "dbe_code", ds, QStringLiteral("CODE"), 40, 8, 121);
    dbe_designation = ui::placedDbEdit(this, "dbe_designation", ds, QStringLiteral("DESIGNATION"), 72, 32, 297);
    nv_service = new ui::DbNavigator(this);
    nv_service->setObjectName(QStringLiteral("nv_service"));
    nv_service->setDataSource(ds);
    nv_service->setGeometry(8, 64, 240, 25);
    // As in the employees' window, a new record can be typed from the keys alone, here starting
    // from the code box.
    nv_service->setWindowKeys(dbe_code);
    // A code or a name no more characters than the books hold.
    for (ui::DbEdit* edit : {dbe_code, dbe_designation})
        edit->setTypingLimited(true);
    bc_masse = ui::placedButton(this, "bc_masse", QStringLiteral("masse salariale"), 264, 64, 105);
    connectAction(bc_masse, &QPushButton::clicked, [this] { bc_masseClick(); });
}

void TF_service::FormCreate(QObject*)
{
    service = ui::DataModule::create<TC_service>(this);
}

void TF_service::FormShow(QObject*)
{
    ds->setDataset(service->ensembleCourant());
}

void TF_service::FormDestroy(QObject*)
{
    service->free();
    service = nullptr;
}

void TF_service::bc_masseClick()
{
    // A_morvic comes back through F_service to this window's controller, so the payroll is that of
    // the record on which ds stands. With no department at all, masseSalariale throws before a
    // message is shown.
    A_morvic->masse();
}
