#pragma once

#include "ui/Form.h"

class TC_;

namespace report {
class Band;
class DataText;
class Label;
class Report;
} // namespace report

// A report form: never shown itself, it holds the report rp, which an action of the
// application module previews or prints. Its bands and printed items are placed in the
// constructor, in millimetres; its controller is made in FormCreate, and rp with its
// printed fields bound to the controller's current dataset before each print. The
// template's prints the books' character set under a title.
class TR_ : public ui::Form {
    Q_OBJECT
public:
    explicit TR_(QObject* owner);

    report::Report* rp;
    report::Band* TitleBand1;
    report::Band* DetailBand1;
    report::Band* SummaryBand1;
    report::Label* QRLabel1;
    report::DataText* rpt_jeu;
    TC_* fiche = nullptr;

    void FormCreate(QObject* sender) override;
    void FormDestroy(QObject* sender) override;
    void rpBeforePrint(report::Report& sender, bool& print);
};

extern TR_* R_;
