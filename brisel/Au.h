#pragma once

#include "ui/DataModule.h"

namespace data {
class Connection;
} // namespace data

// The application module: it owns the program's one database connection, open from
// its creation to its destruction, and carries the actions that the windows' buttons and
// menus call, so that every window reaches them. The template's one action previews its
// report.
class TA_ : public ui::DataModule {
    Q_OBJECT
public:
    explicit TA_(QObject* owner);

    data::Connection* db;

    void DataModuleCreate(QObject* sender) override;
    void DataModuleDestroy(QObject* sender) override;

    // Previews the report R_ on the books as they stand; returns once the preview is closed.
    void apercu();
};

extern TA_* A_;
