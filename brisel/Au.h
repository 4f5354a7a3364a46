#pragma once

#include "ui/DataModule.h"

namespace data {
class Connection;
} // namespace data

// The application module: it owns the program's one database connection, open from
// its creation to its destruction, and carries the actions that the windows' buttons
// call. The template has no action yet.
class TA_ : public ui::DataModule {
    Q_OBJECT
public:
    explicit TA_(QObject* owner);

    data::Connection* db;

    void DataModuleCreate(QObject* sender) override;
    void DataModuleDestroy(QObject* sender) override;
};

extern TA_* A_;
