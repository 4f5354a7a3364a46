#pragma once

#include "ui/Form.h"

#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class TC_ecriture;
class TC_mouvement;

namespace data {
class DataLink;
class DataSource;
} // namespace data

namespace ui {
class DbCtrlGrid;
class DbEdit;
class DbLookupComboBox;
class DbNavigator;
} // namespace ui

// "Saisie des écritures": the journal entries, each with its movement lines (account,
// debit, credit), editable, the check that an entry balances, and its reversal. A
// validated entry is shown as it stands, with its validation day, its lines read only.
class TF_ecriture : public ui::Form {
    Q_OBJECT
public:
    explicit TF_ecriture(QObject* owner);
    ~TF_ecriture() override;

    QFrame* Panel1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    ui::DbEdit* dbe_numEcr;
    ui::DbEdit* dbe_dateEcr;
    ui::DbEdit* dbe_libelleEcr;
    ui::DbNavigator* nv_ecriture;
    QPushButton* bc_verifier;
    QPushButton* bc_extourner;
    QLabel* lb_validee;
    QFrame* Panel2;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    ui::DbCtrlGrid* DBCtrlGrid1;
    ui::DbLookupComboBox* lb_compteMvt;
    ui::DbEdit* dbe_debitMvt;
    ui::DbEdit* dbe_creditMvt;
    ui::DbNavigator* nv_mouvement;
    data::DataSource* ds_ecriture;
    data::DataSource* ds_mouvement;
    TC_ecriture* ecriture = nullptr;
    TC_mouvement* mouvement = nullptr;

    void FormCreate(QObject* sender) override;
    void FormShow(QObject* sender) override;
    void FormCloseQuery(QObject* sender, bool& canClose) override;
    void FormDestroy(QObject* sender) override;
    void bc_verifierClick();
    void bc_extournerClick();
    // Entries were validated: the window reads again which, and shows them so.
    void validationsChangees();

private:
    void montrerValidation();
    std::unique_ptr<data::DataLink> suiviEcriture_;
};

extern TF_ecriture* F_ecriture;
