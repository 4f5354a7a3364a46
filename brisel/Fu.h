#pragma once

#include "ui/Form.h"

namespace data {
class DataSource;
} // namespace data

// The template's window, empty but for a data source, and its main window.
class TF_ : public ui::Form {
    Q_OBJECT
public:
    explicit TF_(QObject* owner);

    data::DataSource* ds;

    void FormCreate(QObject* sender) override;
    void FormShow(QObject* sender) override;
    void FormDestroy(QObject* sender) override;
};

extern TF_* F_;
