#pragma once

#include "ui/Form.h"

class QLabel;
class QPushButton;
class TC_;

namespace data {
class DataSource;
} // namespace data

namespace ui {
class DbEdit;
} // namespace ui

// A window: its controls placed in the constructor, in pixels as the layout gives them,
// each data-aware one bound to a field through a data source; its controllers made in
// FormCreate, and its data sources bound to their current datasets in FormShow. Its
// buttons call the actions of the application module. The template's, "Fiche", is the
// program's main window: it shows the books' character set and previews the report.
class TF_ : public ui::Form {
    Q_OBJECT
public:
    explicit TF_(QObject* owner);

    data::DataSource* ds;
    QLabel* Label1;
    ui::DbEdit* dbe_jeu;
    QPushButton* bc_apercu;
    TC_* fiche = nullptr;

    void FormCreate(QObject* sender) override;
    void FormShow(QObject* sender) override;
    void FormDestroy(QObject* sender) override;
    void bc_apercuClick();
};

extern TF_* F_;
