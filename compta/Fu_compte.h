#pragma once

#include "ui/Form.h"

class QLabel;
class TC_compte;

namespace data {
class DataSource;
} // namespace data

namespace ui {
class DbEdit;
class DbNavigator;
class DbRadioGroup;
} // namespace ui

// "Plan de comptes": the chart of accounts, one account at a time, editable.
class TF_compte : public ui::Form {
    Q_OBJECT
public:
    explicit TF_compte(QObject* owner);

    QLabel* Label1;
    QLabel* Label2;
    ui::DbEdit* dbe_numCompte;
    ui::DbEdit* dbe_intitule;
    ui::DbRadioGroup* DBRadioGroup1;
    ui::DbNavigator* nv_compte;
    data::DataSource* ds;
    TC_compte* compte = nullptr;

    void FormCreate(QObject* sender) override;
    void FormShow(QObject* sender) override;
    void FormDestroy(QObject* sender) override;
};

extern TF_compte* F_compte;
