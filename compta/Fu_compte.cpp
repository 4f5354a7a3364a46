/*
 * Lays out the form that shows one account's number, title and type, and ties its widgets to the
 * account data. The constructor points the fields and the navigator at the single source ds, which
 * has no dataset yet. FormCreate then makes the TC_compte module, FormShow hands that module's
 * current dataset to ds, and FormDestroy releases the module. FormShow dereferences compte, so
 * FormCreate must have run before it.
 */
#include "Fu_compte.h"

#include "Cu_compte.h"
#include "data/DataSource.h"
#include "ui/Controls.h"
#include "ui/DbEdit.h"
#include "ui/DbNavigator.h"
#include "ui/DbRadioGroup.h"

#include <QLabel>

TF_compte* F_compte = nullptr;

TF_compte::TF_compte(QObject* owner) : ui::Form(owner), ds(new data::DataSource(this))
{
    setObjectName(QStringLiteral("F_compte"));
    ds->setObjectName(QStringLiteral("ds"));
    setWindowTitle(QStringLiteral("Plan de comptes"));
    setGeometryPx(478, 301, 278, 262);

    Label1 = ui::placedLabel(this, "Label1", QStringLiteral("N° de compte"), 16, 24);
    Label2 = ui::placedLabel(this, "Label2", QStringLiteral("Intitulé"), 16, 56);
    dbe_numCompte = ui::placedDbEdit(this, "dbe_numCompte", ds, QStringLiteral("NUMCPTE"), 88, 16, 121);
    dbe_intitule = ui::placedDbEdit(this, "dbe_intitule", ds, QStringLiteral("INTITULECPTE"), 56, 48, 121);

    DBRadioGroup1 = new ui::DbRadioGroup(this);
    DBRadioGroup1->setObjectName(QStringLiteral("DBRadioGroup1"));
    DBRadioGroup1->setTitle(QStringLiteral("Type de compte"));
    DBRadioGroup1->setItems({QStringLiteral("Actif"), QStringLiteral("Passif"), QStringLiteral("Charges"),
                             QStringLiteral("Produits")});
    // Values pair with the items above by position: "Charges", third in its list, stands for "3"
    // in TYPECPTE. Reordering one list alone would give stored accounts the wrong type.
    DBRadioGroup1->setValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    DBRadioGroup1->setDataSource(ds);
    DBRadioGroup1->setFieldName(QStringLiteral("TYPECPTE"));
    DBRadioGroup1->setGeometry(16, 80, 185, 105);

    nv_compte = new ui::DbNavigator(this);
    nv_compte->setObjectName(QStringLiteral("nv_compte"));
    nv_compte->setDataSource(ds);
    nv_compte->setGeometry(16, 194, 240, 25);
}

void TF_compte::FormCreate(QObject*)
{
    compte = ui::DataModule::create<TC_compte>(this);
}

void TF_compte::FormShow(QObject*)
{
    ds->setDataset(compte->ensembleCourant());
}

void TF_compte::FormDestroy(QObject*)
{
    compte->free();
    compte = nullptr;
}
