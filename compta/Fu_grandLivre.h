#pragma once

#include "ui/Form.h"

class QLabel;
class QLineEdit;
class TC_compte;
class TC_mouvement;

namespace data {
class DataSource;
} // namespace data

namespace ui {
class DbCtrlGrid;
class DbEdit;
class DbNavigator;
} // namespace ui

// "Grand livre": the general ledger, one account at a time with its totals, its balance
// and the list of its movements; read-only. An account number typed in "Compte" and Enter
// go to that account.
class TF_grandLivre : public ui::Form {
    Q_OBJECT
public:
    explicit TF_grandLivre(QObject* owner);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLineEdit* ed_compte;
    ui::DbNavigator* nv_compte;
    ui::DbEdit* dbe_numCpte;
    ui::DbEdit* dbe_intituleCpte;
    ui::DbEdit* dbe_sommeDebit;
    ui::DbEdit* dbe_sommeCredit;
    ui::DbCtrlGrid* DBCtrlGrid1;
    ui::DbEdit* dbe_numEcr;
    ui::DbEdit* dbe_dateEcr;
    ui::DbEdit* dbe_libelleEcr;
    ui::DbEdit* dbe_debit;
    ui::DbEdit* dbe_credit;
    ui::DbEdit* dbe_soldeDebiteur;
    ui::DbEdit* dbe_soldeCrediteur;
    data::DataSource* ds_compte;
    data::DataSource* ds_mouvement;
    TC_compte* compte = nullptr;
    TC_mouvement* mouvement = nullptr;

    void FormCreate(QObject* sender) override;
    void FormShow(QObject* sender) override;
    void FormDestroy(QObject* sender) override;
    void ed_compteReturn();
};

extern TF_grandLivre* F_grandLivre;
