#pragma once

#include "ui/Form.h"

class QLabel;
class QPushButton;
class TC_employe;
class TC_service;

namespace data {
class DataSource;
} // namespace data

namespace ui {
class DbCtrlGrid;
class DbEdit;
class DbNavigator;
} // namespace ui

// "Services et employés": a department, and under it those of its employees who earn
// more than 5000; the link can be released and restored.
class TF_morvic : public ui::Form {
    Q_OBJECT
public:
    explicit TF_morvic(QObject* owner);

    QLabel* lb_code;
    QLabel* lb_designation;
    ui::DbEdit* dbe_code;
    ui::DbEdit* dbe_designation;
    ui::DbNavigator* nv_service;
    ui::DbCtrlGrid* dbgr_employes;
    ui::DbEdit* dbe_matricule;
    ui::DbEdit* dbe_nom;
    ui::DbEdit* dbe_salaire;
    ui::DbNavigator* nv_employe;
    QPushButton* bc_activerSynchro;
    QPushButton* bc_annulerSynchro;
    data::DataSource* ds_service;
    data::DataSource* ds_employe;
    TC_service* service = nullptr;
    TC_employe* employe = nullptr;

    void FormCreate(QObject* sender) override;
    void FormShow(QObject* sender) override;
    void FormDestroy(QObject* sender) override;
    void bc_activerSynchroClick();
    void bc_annulerSynchroClick();
};

extern TF_morvic* F_morvic;
