#pragma once

#include "ui/Form.h"

namespace report {
class Band;
class Report;
} // namespace report

// The template's report form: never shown itself, it holds the report rp, which the
// program previews or prints.
class TR_ : public ui::Form {
    Q_OBJECT
public:
    explicit TR_(QObject* owner);

    report::Report* rp;
    report::Band* TitleBand1;
    report::Band* DetailBand1;
    report::Band* SummaryBand1;

    void FormCreate(QObject* sender) override;
    void FormDestroy(QObject* sender) override;
    void rpBeforePrint(report::Report& sender, bool& print);
};

extern TR_* R_;
