#pragma once

#include "Cu_controleur.h"
#include "Money.h"

#include <QDate>

namespace data {
class Field;
class StoredProc;
} // namespace data

// The journal entries: numbered by the database as soon as they are made, checked
// for balance, and the provisional result entry (number 0) of the year end.
class TC_ecriture : public TC_controleur {
    Q_OBJECT
public:
    explicit TC_ecriture(QObject* owner);

    data::Field* tbNUMECR;
    data::Field* tbDATEECR;
    data::Field* tbLIBELLEECR;
    data::StoredProc* ps_idNouvelleEcr;
    data::Query* qr_intermediaire;
    data::Query* qr_suppReouverture;

    void DataModuleCreate(QObject* sender) override;
    void DataModuleDestroy(QObject* sender) override;
    void tbAfterInsert(data::Dataset& dataset);
    void tbBeforeDelete(data::Dataset& dataset);

    // The current entry's debit and credit totals, as the books hold them.
    struct Totaux {
        Money debit;
        Money credit;
    };
    Totaux totaux();
    // True when the current entry's debits equal its credits.
    bool verifier();
    void ajouterIntermediaire(Money montant);
    void supprimerIntermediaire();
    int ajouterEcriture(const QString& libelle, const QDate& date);
    void supprimerAnterieurs(int numEcr);
};
