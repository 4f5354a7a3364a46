#pragma once

#include "Cu_controleur.h"
#include "Money.h"

namespace data {
class Field;
}

// The chart of accounts, and the balances of every account: the table COMPTE, and
// the query rq_soldes with each account's debit and credit totals and its balances.
class TC_compte : public TC_controleur {
    Q_OBJECT
public:
    explicit TC_compte(QObject* owner);

    // An account's balance from its totals: credit less debit, positive for a credit balance.
    static Money solde(Money debit, Money credit);

    data::Field* tbNUMCPTE;
    data::Field* tbINTITULECPTE;
    data::Field* tbTYPECPTE;

    data::Query* rq_soldes;
    data::Field* rq_soldesNUMCPTE;
    data::Field* rq_soldesINTITULECPTE;
    data::Field* rq_soldesTYPECPTE;
    data::Field* rq_soldesSOMMEDEBIT;
    data::Field* rq_soldesSOMMECREDIT;
    data::Field* rq_soldesSolde;
    data::Field* rq_soldesSoldeDebiteur;
    data::Field* rq_soldesSoldeCrediteur;
    data::Field* rq_soldesAffSolde;

    void DataModuleCreate(QObject* sender) override;

    // Makes the balances current, read afresh.
    void utiliserSoldes();
    // Makes the account numCpte the current record of the current dataset; a number the
    // chart does not hold is an error, and the current record stays.
    void allerAuCompte(const QString& numCpte);
    void rq_soldesCalcFields(data::Dataset& dataset);
};
