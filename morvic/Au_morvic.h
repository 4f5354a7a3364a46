#pragma once

#include "ui/DataModule.h"

namespace data {
class Connection;
} // namespace data

// The staff program's application module: it owns the one connection to the staff
// books, open from its creation to its destruction, and carries the actions that the
// windows' buttons call.
class TA_morvic : public ui::DataModule {
    Q_OBJECT
public:
    explicit TA_morvic(QObject* owner);

    data::Connection* db;

    void DataModuleCreate(QObject* sender) override;
    void DataModuleDestroy(QObject* sender) override;

    void employes();
    void services();
    void servicesEmployes();
    void listing();
    void statistiques();
    void trierParSalaire();
    void nonTrie();
    void masse();
    void activerSynchro();
    void annulerSynchro();
};

extern TA_morvic* A_morvic;
