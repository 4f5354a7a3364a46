#pragma once

#include "ui/Form.h"

class TC_mouvement;

namespace report {
class Band;
class DataText;
class Label;
class Report;
} // namespace report

// The general journal: every entry in number order, its date on a line of its own, its
// lines (debits first, then credits), then its number and label over a rule. The form is
// never shown; the action journal prepares its movements and previews rp.
class TR_journal : public ui::Form {
    Q_OBJECT
public:
    explicit TR_journal(QObject* owner);

    // Entry by entry, the debit lines (no credit) before the credit lines. Named by the
    // movements' own columns, the order is read from their index on (numEcr, credit): the
    // first page does not wait for the engine to sort the whole journal.
    inline static const QString ordre = QStringLiteral("mouvement.numEcr;mouvement.credit");

    report::Report* rp;
    report::Band* TitleBand1;
    report::Label* QRLabel1;
    report::Band* enteteEcr;
    report::DataText* rpt_dateEcr;
    report::Band* detailMvt;
    report::DataText* rpt_numCpte;
    report::DataText* rpt_intituleCpte;
    report::DataText* rpt_debit;
    report::DataText* rpt_credit;
    report::Band* piedEcr;
    report::DataText* rpt_numEcr;
    report::DataText* rpt_libelleEcr;

    // Made by FormCreate, freed by FormDestroy.
    TC_mouvement* mouvement = nullptr;

    void FormCreate(QObject* sender) override;
    void FormDestroy(QObject* sender) override;
    // Binds rp and its data texts to the movements' current dataset.
    void rpBeforePrint(report::Report& sender, bool& print);
};

extern TR_journal* R_journal;
