#pragma once

#include "ui/Form.h"

class QLabel;
class QPushButton;
class TC_service;

namespace data {
class DataSource;
} // namespace data

namespace ui {
class DbEdit;
class DbNavigator;
} // namespace ui

// "Services": the departments one at a time, editable, and the payroll of the one shown.
class TF_service : public ui::Form {
    Q_OBJECT
public:
    explicit TF_service(QObject* owner);

    QLabel* lb_code;
    QLabel* lb_designation;
    ui::DbEdit* dbe_code;
    ui::DbEdit* dbe_designation;
    ui::DbNavigator* nv_service;
    QPushButton* bc_masse;
    data::DataSource* ds;
    TC_service* service = nullptr;

    void FormCreate(QObject* sender) override;
    void FormShow(QObject* sender) override;
    void FormDestroy(QObject* sender) override;
    void bc_masseClick();
};

extern TF_service* F_service;
