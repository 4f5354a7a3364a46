#pragma once

#include "ui/Form.h"

class TC_compte;

namespace report {
class Band;
class DataText;
class Expression;
class Label;
class Report;
class SystemDate;
} // namespace report

// The trial balance: each account with its debit and credit totals and its balance on
// the debit or the credit side, then the four column totals. The form is never shown;
// the actions balance and balanceApres prepare its balances and preview rp.
class TR_balance : public ui::Form {
    Q_OBJECT
public:
    explicit TR_balance(QObject* owner);

    report::Report* rp;
    report::Band* TitleBand1;
    report::Label* QRLabel1;
    report::SystemDate* rps_dateJour;
    report::Band* ColumnHeaderBand1;
    report::Label* QRLabel2;
    report::Label* QRLabel3;
    report::Label* QRLabel4;
    report::Label* QRLabel5;
    report::Label* QRLabel6;
    report::Label* QRLabel7;
    report::Band* DetailBand1;
    report::DataText* rpt_numCpte;
    report::DataText* rpt_intituleCpte;
    report::DataText* rpt_sommeDebit;
    report::DataText* rpt_sommeCredit;
    report::DataText* rpt_soldeDebiteur;
    report::DataText* rpt_soldeCrediteur;
    report::Band* SummaryBand1;
    report::Expression* rpc_totSommeDebit;
    report::Expression* rpc_totSommeCredit;
    report::Expression* rpc_totSoldeDebit;
    report::Expression* rpc_totSoldeCrediteur;

    // Made by FormCreate, freed by FormDestroy.
    TC_compte* compte = nullptr;

    void FormCreate(QObject* sender) override;
    void FormDestroy(QObject* sender) override;
    // Binds rp and its data texts to the accounts' current dataset.
    void rpBeforePrint(report::Report& sender, bool& print);
};

extern TR_balance* R_balance;
