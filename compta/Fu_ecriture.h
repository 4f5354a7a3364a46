#pragma once

#include "ui/Form.h"

class QFrame;
class QLabel;
class QPushButton;
class TC_ecriture;
class TC_mouvement;

namespace data {
class DataSource;
} // namespace data

namespace ui {
class DbCtrlGrid;
class DbEdit;
class DbLookupComboBox;
class DbNavigator;
} // namespace ui

// "Saisie des écritures": the journal entries, each with its movement lines (account,
// debit, credit), editable, and the check that an entry balances.
class TF_ecriture : public ui::Form {
    Q_OBJECT
public:
    explicit TF_ecriture(QObject* owner);

    QFrame* Panel1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    ui::DbEdit* dbe_numEcr;
    ui::DbEdit* dbe_dateEcr;
    ui::DbEdit* dbe_libelleEcr;
    ui::DbNavigator* nv_ecriture;
    QPushButton* bc_verifier;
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
};

extern TF_ecriture* F_ecriture;
