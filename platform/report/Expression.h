#pragma once

#include "report/PrintItem.h"

#include <QVariant>
#include <memory>

namespace report {

class ExpressionProgram;

// A value the report computes from the fields of the records printed so far:
// "SUM(SOMMEDEBIT)", "IF(typeCpte=3,'Charges','Produits')", comparisons, and, or, not,
// + - * /. Function and field names are read without regard to case; a null counts as 0
// in a sum. A number prints through the mask when there is one.
class Expression : public PrintItem {
    Q_OBJECT
public:
    Expression(Band& band, const QString& name, const QString& expression = {});
    ~Expression() override;

    QString text() const override;
    // A group total starts again from zero once printed.
    void afterPrint() override;

    // The value for the current record; throws data::Error on a syntax error or an unknown field.
    QVariant value() const;
    // Starts the sums again from zero, at the start of each run.
    void restart();
    // Adds the current record to the sums; the report calls it after each detail it prints.
    void accumulate();

    QString expression;
    QString mask;
    bool resetAfterPrint = false;

private:
    ExpressionProgram& program() const;

    mutable std::unique_ptr<ExpressionProgram> program_;
    mutable QString parsedText_;
};

} // namespace report
