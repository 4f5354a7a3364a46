/*
 * Builds the general ledger window and ties its fields to two data sources, one for the account
 * shown and one for the movements listed in the grid. The constructor leaves both sources without
 * a dataset: FormCreate makes the two data modules, FormShow hands their current datasets to the
 * sources, and FormDestroy frees the modules. FormShow dereferences the modules, so FormCreate
 * must have run first. The window copies no figures itself: a number typed and Enter only ask the
 * account module to move.
 */
#include "Fu_grandLivre.h"

#include "Cu_compte.h"
#include "Cu_mouvement.h"
#include "data/DataSource.h"
#include "ui/Controls.h"
#include "ui/DbCtrlGrid.h"
#include "ui/DbEdit.h"
#include "ui/DbNavigator.h"

#include <QLabel>
#include <QLineEdit>

TF_grandLivre* F_grandLivre = nullptr;

// The sources are made before the body runs, because the navigator, the fields and the grid are
// each given one of them as they are placed.
TF_grandLivre::TF_grandLivre(QObject* owner)
    : ui::Form(owner), ds_compte(new data::DataSource(this)), ds_mouvement(new data::DataSource(this))
{
    setObjectName(QStringLiteral("F_grandLivre"));
    ds_compte->setObjectName(QStringLiteral("ds_compte"));
    ds_mouvement->setObjectName(QStringLiteral("ds_mouvement"));
    setWindowTitle(QStringLiteral("Grand livre"));
    setGeometryPx(217, 186, 546, 335);

    Label1 = ui::placedLabel(this, "Label1", QStringLiteral("N° compte"), 16, 24);
    Label2 = ui::placedLabel(this, "Label2", QStringLiteral("Intitulé"), 16, 56);
    Label3 = ui::placedLabel(this, "Label3", QStringLiteral("Totaux"), 288, 248);
    Label4 = ui::placedLabel(this, "Label4", QStringLiteral("Solde"), 288, 272);
    Label5 = ui::placedLabel(this, "Label5", QStringLiteral("Compte"), 168, 102);

    // First in the tab order: the window opens ready for the number of the account to show.
    ed_compte = new QLineEdit(this);
    ed_compte->setObjectName(QStringLiteral("ed_compte"));
    ed_compte->setGeometry(216, 98, 81, 21);
    ed_compte->setMaxLength(10);  // as long as an account number may be
    connectAction(ed_compte, &QLineEdit::returnPressed, [this] { ed_compteReturn(); });

    nv_compte = new ui::DbNavigator(this);
    nv_compte->setObjectName(QStringLiteral("nv_compte"));
    // Only the four moves are shown, so the navigator offers no button to insert, change or delete
    // an account.
    nv_compte->setVisibleButtons(ui::DbNavigator::First | ui::DbNavigator::Prior | ui::DbNavigator::Next
                                 | ui::DbNavigator::Last);
    nv_compte->setDataSource(ds_compte);
    nv_compte->setGeometry(16, 96, 136, 25);
    dbe_numCpte = ui::placedDbEdit(this, "dbe_numCpte", ds_compte, QStringLiteral("NUMCPTE"), 80, 24, 121);
    dbe_intituleCpte = ui::placedDbEdit(this, "dbe_intituleCpte", ds_compte, QStringLiteral("INTITULECPTE"), 56, 56, 209);
    dbe_sommeDebit = ui::placedDbEdit(this, "dbe_sommeDebit", ds_compte, QStringLiteral("SOMMEDEBIT"), 328, 240, 81);
    dbe_sommeCredit = ui::placedDbEdit(this, "dbe_sommeCredit", ds_compte, QStringLiteral("SOMMECREDIT"), 416, 240, 81);

    DBCtrlGrid1 = new ui::DbCtrlGrid(this);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setGeometry(16, 128, 505, 105);
    DBCtrlGrid1->setRowCount(3);
    DBCtrlGrid1->setPanelSize(489, 35);
    DBCtrlGrid1->setDataSource(ds_mouvement);
    // Each row carries the address of the member that receives its edit, so a new column needs a
    // row here and a member. Positions count from the grid's panel: the last column ends at 400 +
    // 81 = 481, within the panel's 489.
    const struct {
        const char* name;
        const char* field;
        int left;
        int width;
        ui::DbEdit** edit;
    } colonnes[] = {
        {"dbe_numEcr", "NUMECR", 8, 49, &dbe_numEcr},
        {"dbe_dateEcr", "DATEECR", 64, 65, &dbe_dateEcr},
        {"dbe_libelleEcr", "LIBELLEECR", 136, 169, &dbe_libelleEcr},
        {"dbe_debit", "DEBIT", 312, 81, &dbe_debit},
        {"dbe_credit", "CREDIT", 400, 81, &dbe_credit},
    };
    for (const auto& c : colonnes) {
        *c.edit = DBCtrlGrid1->addEdit(QString::fromLatin1(c.field), c.left, 8, c.width, 21);
        (*c.edit)->setObjectName(QString::fromLatin1(c.name));
    }

    // Same left edges as the two totals above, 328 and 416, so that each balance stands under the
    // total of its side.
    dbe_soldeDebiteur = ui::placedDbEdit(this, "dbe_soldeDebiteur", ds_compte, QStringLiteral("SoldeDebiteur"), 328, 264, 81);
    dbe_soldeCrediteur =
        ui::placedDbEdit(this, "dbe_soldeCrediteur", ds_compte, QStringLiteral("SoldeCrediteur"), 416, 264, 81);
}

void TF_grandLivre::FormCreate(QObject*)
{
    compte = ui::DataModule::create<TC_compte>(this);
    mouvement = ui::DataModule::create<TC_mouvement>(this);
}

void TF_grandLivre::FormShow(QObject*)
{
    ds_compte->setDataset(compte->ensembleCourant());
    ds_mouvement->setDataset(mouvement->ensembleCourant());
}

void TF_grandLivre::ed_compteReturn()
{
    const QString numero = ed_compte->text().trimmed();
    if (numero.isEmpty())
        return;
    // Another number typed at once replaces this one.
    ed_compte->selectAll();
    // Called once the text is selected, so that the number is ready to be typed over even if the
    // move throws.
    compte->allerAuCompte(numero);
}

void TF_grandLivre::FormDestroy(QObject*)
{
    // The pointers are cleared after the release, so that none is left on a freed module.
    compte->free();
    compte = nullptr;
    mouvement->free();
    mouvement = nullptr;
}
