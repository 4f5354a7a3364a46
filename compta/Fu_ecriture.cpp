#include "Fu_ecriture.h"

#include "Au_compta.h"
#include "Cu_ecriture.h"
#include "Cu_mouvement.h"
#include "data/DataLink.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/Field.h"
#include "data/FrenchFormat.h"
#include "data/Table.h"
#include "ui/Controls.h"
#include "ui/DbCtrlGrid.h"
#include "ui/DbEdit.h"
#include "ui/DbLookupComboBox.h"
#include "ui/DbNavigator.h"
#include "ui/Dialogs.h"

#include <QLabel>
#include <QPushButton>

TF_ecriture* F_ecriture = nullptr;

namespace {

const QString ecritureDesequilibree = QStringLiteral("L'écriture n'est pas équilibrée : enregistrer quand même ?");

// Whatever happens to the entry shown, the window says again whether it is validated.
class SuiviEcriture : public data::DataLink {
public:
    explicit SuiviEcriture(std::function<void()> montrer) : montrer_(std::move(montrer)) {}

protected:
    void dataEvent(data::DataEvent, data::Field*) override { montrer_(); }

private:
    std::function<void()> montrer_;
};

} // namespace

TF_ecriture::TF_ecriture(QObject* owner)
    : ui::Form(owner), ds_ecriture(new data::DataSource(this)), ds_mouvement(new data::DataSource(this))
{
    setObjectName(QStringLiteral("F_ecriture"));
    ds_ecriture->setObjectName(QStringLiteral("ds_ecriture"));
    ds_mouvement->setObjectName(QStringLiteral("ds_mouvement"));
    setWindowTitle(QStringLiteral("Saisie des écritures"));
    setGeometryPx(292, 178, 523, 431);

    Panel1 = ui::placedPanel(this, "Panel1", 16, 8, 489, 129, QFrame::Raised);
    Label1 = ui::placedLabel(Panel1, "Label1", QStringLiteral("Numéro"), 16, 16);
    Label2 = ui::placedLabel(Panel1, "Label2", QStringLiteral("Date"), 16, 40);
    Label3 = ui::placedLabel(Panel1, "Label3", QStringLiteral("Libellé"), 16, 64);
    // The number comes from the books when the entry is made: it is shown, never typed.
    dbe_numEcr = ui::placedDbEdit(Panel1, "dbe_numEcr", ds_ecriture, QStringLiteral("NUMECR"), 64, 8, 97);
    dbe_numEcr->setReadOnly(true);
    dbe_numEcr->setTabStop(false);
    dbe_dateEcr = ui::placedDbEdit(Panel1, "dbe_dateEcr", ds_ecriture, QStringLiteral("DATEECR"), 64, 32, 97);
    dbe_libelleEcr = ui::placedDbEdit(Panel1, "dbe_libelleEcr", ds_ecriture, QStringLiteral("LIBELLEECR"), 64, 56, 313);
    nv_ecriture = new ui::DbNavigator(Panel1);
    nv_ecriture->setObjectName(QStringLiteral("nv_ecriture"));
    nv_ecriture->setDataSource(ds_ecriture);
    nv_ecriture->setGeometry(16, 96, 240, 25);
    bc_verifier = ui::placedButton(Panel1, "bc_verifier", QStringLiteral("Vérifier l'écriture"), 304, 96, 121);
    connectAction(bc_verifier, &QPushButton::clicked, [this] { bc_verifierClick(); });
    bc_extourner = ui::placedButton(Panel1, "bc_extourner", QStringLiteral("Extourner l'écriture"), 304, 28, 121);
    connectAction(bc_extourner, &QPushButton::clicked, [this] { bc_extournerClick(); });
    lb_validee = ui::placedLabel(Panel1, "lb_validee", QString(), 176, 12);
    lb_validee->hide();

    Panel2 = ui::placedPanel(this, "Panel2", 16, 144, 489, 249, QFrame::Raised);
    Label7 = ui::placedLabel(Panel2, "Label7", QStringLiteral("Compte"), 24, 4);
    Label8 = ui::placedLabel(Panel2, "Label8", QStringLiteral("Débit"), 312, 4);
    Label9 = ui::placedLabel(Panel2, "Label9", QStringLiteral("Crédit"), 422, 4);
    DBCtrlGrid1 = new ui::DbCtrlGrid(Panel2);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setGeometry(8, 19, 473, 190);
    DBCtrlGrid1->setRowCount(5);
    DBCtrlGrid1->setPanelSize(457, 38);
    DBCtrlGrid1->setDataSource(ds_mouvement);
    lb_compteMvt = DBCtrlGrid1->addLookupCombo(QStringLiteral("IntituleCompte"), 8, 8, 217, 21);
    lb_compteMvt->setObjectName(QStringLiteral("lb_compteMvt"));
    // Accounts of the chart may share a title: the number tells them apart.
    lb_compteMvt->setKeysShown(true);
    dbe_debitMvt = DBCtrlGrid1->addEdit(QStringLiteral("DEBIT"), 232, 8, 105, 21);
    dbe_debitMvt->setObjectName(QStringLiteral("dbe_debitMvt"));
    dbe_creditMvt = DBCtrlGrid1->addEdit(QStringLiteral("CREDIT"), 344, 8, 105, 21);
    dbe_creditMvt->setObjectName(QStringLiteral("dbe_creditMvt"));
    nv_mouvement = new ui::DbNavigator(Panel2);
    nv_mouvement->setObjectName(QStringLiteral("nv_mouvement"));
    nv_mouvement->setDataSource(ds_mouvement);
    nv_mouvement->setGeometry(8, 216, 240, 25);
    // The reversal is no step of typing an entry: the keys reach it after the lines.
    setTabOrder(nv_mouvement, bc_extourner);
}

TF_ecriture::~TF_ecriture() = default;

void TF_ecriture::FormCreate(QObject*)
{
    ecriture = ui::DataModule::create<TC_ecriture>(this);
    mouvement = ui::DataModule::create<TC_mouvement>(this);
    // The lines shown are those of the entry shown.
    mouvement->tb->lockedRows = [this] { return ecriture->refusMouvements(); };
    suiviEcriture_ = std::make_unique<SuiviEcriture>([this] { montrerValidation(); });
    suiviEcriture_->setDataSource(ds_ecriture);
    // The lines' fields go by the window's captions and column headings.
    mouvement->tbNUMECR->setDisplayLabel(Label1->text());
    mouvement->tbNUMCPTE->setDisplayLabel(Label7->text());
    mouvement->tbDEBIT->setDisplayLabel(Label8->text());
    mouvement->tbCREDIT->setDisplayLabel(Label9->text());
    mouvement->tbIntituleCompte->setDisplayLabel(QStringLiteral("Intitulé du compte"));
}

// The datasets are asked for here, not in FormCreate, so that a showing takes whatever the modules
// hold as current at that moment. Both modules must exist by then.
void TF_ecriture::FormShow(QObject*)
{
    ds_ecriture->setDataset(ecriture->ensembleCourant());
    ds_mouvement->setDataset(mouvement->ensembleCourant());
}

// An entry may stay unbalanced, but a line typed that leaves it so is posted only once the
// user says so; otherwise the window stays open with the line as typed, to put right.
void TF_ecriture::FormCloseQuery(QObject*, bool& canClose)
{
    if (mouvement->ligneDesequilibre())
        canClose = ui::Dialogs::current().confirm(ecritureDesequilibree);
}

void TF_ecriture::FormDestroy(QObject*)
{
    suiviEcriture_.reset();
    mouvement->tb->lockedRows = nullptr;
    ecriture->free();
    ecriture = nullptr;
    mouvement->free();
    mouvement = nullptr;
}

// The form passes neither the entry nor its lines: verifierEcriture takes no argument and has to
// find the entry by itself.
void TF_ecriture::bc_verifierClick()
{
    A_compta->verifierEcriture();
}

void TF_ecriture::bc_extournerClick()
{
    A_compta->extournerEcriture();
}

void TF_ecriture::validationsChangees()
{
    if (!ecriture)
        return;
    ecriture->oublierValidations();
    // The lines too: the entry staying current, they would not be read again with it.
    for (data::Dataset* d : {ecriture->ensembleCourant(), mouvement->ensembleCourant()})
        if (d->isActive())
            d->refresh();
}

void TF_ecriture::montrerValidation()
{
    const QDate validee = ecriture ? ecriture->dateValidation() : QDate();
    lb_validee->setText(validee.isNull() ? QString()
                                         : QStringLiteral("Validée le %1").arg(data::FrenchFormat::formatDate(validee)));
    lb_validee->adjustSize();
    lb_validee->setVisible(!validee.isNull());
}
