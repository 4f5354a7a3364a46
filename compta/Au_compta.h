#pragma once

#include "ui/DataModule.h"

#include <QDate>

#include <memory>

namespace data {
class Connection;
class StoredProc;
} // namespace data

class TassementTotaux;

// The accounting program's application module: it owns the one connection to the
// books, open from its creation to its destruction, and carries the actions that the
// menu's buttons and the entry window call. Window actions are in this unit; the
// report actions in Au_comptaEtats.cpp; the year-end work and the audit file in
// Au_comptaFinExercice.cpp.
class TA_compta : public ui::DataModule {
    Q_OBJECT
public:
    explicit TA_compta(QObject* owner);
    ~TA_compta() override;

    data::Connection* db;
    data::StoredProc* ps_resultat;

    void DataModuleCreate(QObject* sender) override;
    void DataModuleDestroy(QObject* sender) override;

    void planComptes();
    void ecritures();
    void verifierEcriture();
    void extournerEcriture();
    void grandLivre();
    void journal();
    void balance();
    void compteResultat();
    void bilan();
    void bilanFinal();
    void regroupement();
    void balanceApres();
    void reouverture();
    void exporterFec();
    void validerEcritures();
    // Asks a period, then previews the record of changes made in it.
    void journalModifications();
    // Previews the record of changes made from the first day to the last, both included;
    // says so when there is none.
    void journalModifications(const QDate& du, const QDate& au);

    // The fold of the totals begun at start-up, going on in the background; null once the
    // connection has closed.
    TassementTotaux* tassement() const { return tassement_.get(); }

private:
    std::unique_ptr<TassementTotaux> tassement_;
};

extern TA_compta* A_compta;
