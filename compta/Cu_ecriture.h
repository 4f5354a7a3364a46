#pragma once

#include "Cu_controleur.h"
#include "Money.h"

#include <QDate>
#include <QStringList>

class TC_mouvement;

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

    // The day the current entry was validated; null while it is open. Read once per entry
    // shown, until oublierValidations().
    QDate dateValidation();
    void oublierValidations();
    // Why the current entry's lines may no longer change, in French; empty while it is open.
    QString refusMouvements();

    // Validates, in the transaction under way, every entry dated up to the day given that
    // has movements and balances; from then on the books take no entry dated that day or
    // before. Gives how many were validated.
    int valider(const QDate& jusquau);
    // The entries dated up to the day given that are not validated and cannot be, each with
    // why, in French ("L'écriture 5 du 03/01/2026 n'est pas équilibrée : …").
    QStringList nonValidables(const QDate& jusquau);

    // A new entry dated as given, with the current entry's accounts and amounts on the
    // other side, written through mouvement, labelled "Extourne de l'écriture N", made
    // current. Gives its number.
    int extourner(const QDate& date, TC_mouvement& mouvement);

private:
    // The message, completed with the entry's number and validation day, when it is validated.
    QString refus(const QString& message);
    int numeroValidation_ = -1;
    QDate dateValidation_;
};
