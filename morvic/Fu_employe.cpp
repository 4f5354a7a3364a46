#include "Fu_employe.h"

#include "Au_morvic.h"
#include "Cu_employe.h"
#include "Cu_service.h"
#include "Fu_menu.h"
#include "data/DataSource.h"
#include "ui/Controls.h"
#include "ui/DbEdit.h"
#include "ui/DbLookupComboBox.h"
#include "ui/DbNavigator.h"

#include <QLabel>
#include <QPushButton>

TF_employe* F_employe = nullptr;

TF_employe::TF_employe(QObject* owner) : ui::Form(owner), ds(new data::DataSource(this))
{
    setObjectName(QStringLiteral("F_employe"));
    ds->setObjectName(QStringLiteral("ds"));
    setWindowTitle(QStringLiteral("Employés"));
    setGeometryPx(240, 344, 443, 200);
    // Opened beside the menu, whose buttons stay in reach.
    setKeptClearOf(F_menu);

    lb_matricule = ui::placedLabel(this, "lb_matricule", QStringLiteral("Matricule"), 8, 16);
    lb_nom = ui::placedLabel(this, "lb_nom", QStringLiteral("Nom"), 24, 40);
    lb_salaire = ui::placedLabel(this, "lb_salaire", QStringLiteral("Salaire"), 16, 64);
    lb_service = ui::placedLabel(this, "lb_service", QStringLiteral("Service"), 16, 96);
    lb_doubleSalaire = ui::placedLabel(this, "lb_doubleSalaire", QStringLiteral("* 2 -->"), 192, 64);

    dbe_matricule = ui::placedDbEdit(this, "dbe_matricule", ds, QStringLiteral("MATRICULE"), 56, 8, 121);
    dbe_nom = ui::placedDbEdit(this, "dbe_nom", ds, QStringLiteral("NOM"), 56, 32, 297);
    nv_employe = new ui::DbNavigator(this);
    nv_employe->setObjectName(QStringLiteral("nv_employe"));
    nv_employe->setDataSource(ds);
    nv_employe->setGeometry(8, 128, 240, 25);
    dbe_salaire = ui::placedDbEdit(this, "dbe_salaire", ds, QStringLiteral("SALAIRE"), 56, 56, 129);
    cb_service = new ui::DbLookupComboBox(this);
    cb_service->setObjectName(QStringLiteral("cb_service"));
    cb_service->setDataSource(ds);
    cb_service->setFieldName(QStringLiteral("DesignationService"));
    cb_service->setGeometry(56, 88, 145, 21);
    // Takes an employee out of any department; the departments follow by name.
    cb_service->setNoneEntry(QStringLiteral("(aucun)"));
    cb_service->setSortedByText(true);
    dbe_doubleSalaire = ui::placedDbEdit(this, "dbe_doubleSalaire", ds, QStringLiteral("DoubleSalaire"), 224, 56, 129);
    dbe_doubleSalaire->setReadOnly(true);

    bc_parSalaire = ui::placedButton(this, "bc_parSalaire", QStringLiteral("par salaire"), 344, 104, 75);
    connectAction(bc_parSalaire, &QPushButton::clicked, [this] { bc_parSalaireClick(); });
    bc_nonTrie = ui::placedButton(this, "bc_nonTrie", QStringLiteral("non trié"), 344, 136, 75);
    connectAction(bc_nonTrie, &QPushButton::clicked, [this] { bc_nonTrieClick(); });

    // A salary takes digits, a number or a name no more characters than the books hold.
    for (ui::DbEdit* edit : {dbe_matricule, dbe_nom, dbe_salaire})
        edit->setTypingLimited(true);
    // A new employee typed from the keys alone: Ctrl+N, the boxes from Tab to Tab, Ctrl+S.
    nv_employe->setWindowKeys(dbe_matricule);
    // Departments made since are offered, under their names as they stand now.
    nv_employe->beforeRefresh = [this] { employe->service->rafraichir(); };
}

void TF_employe::FormCreate(QObject*)
{
    employe = ui::DataModule::create<TC_employe>(this);
}

void TF_employe::FormShow(QObject*)
{
    // Done at showing rather than at creation, so that ds takes whichever dataset is the
    // controller's current one at that moment.
    ds->setDataset(employe->ensembleCourant());
}

void TF_employe::FormDestroy(QObject*)
{
    // Ends what FormCreate began; the pointer is cleared so that it does not keep the address of a
    // freed controller.
    employe->free();
    employe = nullptr;
}

void TF_employe::bc_parSalaireClick()
{
    A_morvic->trierParSalaire();
}

void TF_employe::bc_nonTrieClick()
{
    A_morvic->nonTrie();
}
