#pragma once

#include "ui/Form.h"

class TC_compte;

namespace report {
class Band;
class DataText;
class Expression;
class Label;
class Report;
} // namespace report

// What the income statement and the balance sheet share: the accounts of two types,
// ordered by type, each type under its heading and followed by its total, each account
// with its balance counted positive on its natural side (AffSolde). Never shown itself.
class TR_etatParType : public ui::Form {
    Q_OBJECT
public:
    report::Report* rp;
    report::Band* enteteEtat;
    report::Label* QRLabel1;
    report::Band* enteteTypeCompte;
    report::Expression* rpc_libTypeCpte;
    report::Band* DetailBand1;
    report::DataText* rpt_numCpte;
    report::DataText* rpt_intituleCpte;
    report::DataText* rpt_AffSolde;
    report::Band* piedTypeCompte;
    report::Expression* rpc_sommeGroupe;

    // Made by FormCreate, freed by FormDestroy.
    TC_compte* compte = nullptr;

    void FormCreate(QObject* sender) override;
    void FormDestroy(QObject* sender) override;
    // Binds rp and its data texts to the accounts' current dataset.
    void rpBeforePrint(report::Report& sender, bool& print);

protected:
    // titre is printed at the top; libelleType names the group of the current account,
    // as an expression on its type: "IF(typeCpte=1,'Actif','Passif')".
    TR_etatParType(QObject* owner, const QString& titre, const QString& libelleType);
};
