#pragma once

#include "ui/Form.h"

class QLabel;
class QPushButton;
class TC_employe;

namespace data {
class DataSource;
} // namespace data

namespace ui {
class DbEdit;
class DbLookupComboBox;
class DbNavigator;
} // namespace ui

// "Employés": the employees one at a time, editable, with their department chosen by its
// name, their doubled salary, and two orders.
class TF_employe : public ui::Form {
    Q_OBJECT
public:
    explicit TF_employe(QObject* owner);

    QLabel* lb_matricule;
    QLabel* lb_nom;
    QLabel* lb_salaire;
    QLabel* lb_service;
    QLabel* lb_doubleSalaire;
    ui::DbEdit* dbe_matricule;
    ui::DbEdit* dbe_nom;
    ui::DbEdit* dbe_salaire;
    ui::DbEdit* dbe_doubleSalaire;
    ui::DbLookupComboBox* cb_service;
    ui::DbNavigator* nv_employe;
    QPushButton* bc_parSalaire;
    QPushButton* bc_nonTrie;
    data::DataSource* ds;
    TC_employe* employe = nullptr;

    void FormCreate(QObject* sender) override;
    void FormShow(QObject* sender) override;
    void FormDestroy(QObject* sender) override;
    void bc_parSalaireClick();
    void bc_nonTrieClick();
};

extern TF_employe* F_employe;
