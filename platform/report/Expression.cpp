/*
 * Turns an expression's value into printed text. value(), restart() and accumulate() go through
 * program(), which parses on first use and again after a change of text. The sums live in the
 * parsed form, so replacing it starts them from zero.
 */
#include "report/Expression.h"

#include "report/ExpressionProgram_p.h"

#include "data/FrenchFormat.h"
#include "data/MaskFormatter.h"
#include "data/Values.h"

#include <QDate>

namespace report {

Expression::Expression(Band& band, const QString& name, const QString& expression)
    : PrintItem(band, name), expression(expression)
{
}

Expression::~Expression() = default;

ExpressionProgram& Expression::program() const
{
    // Parsed again when the text changed since, keeping no sum of the old text.
    if (!program_ || parsedText_ != expression) {
        // If parsing throws, both members keep their old values and the next call tries again.
        program_ = std::make_unique<ExpressionProgram>(expression, report());
        parsedText_ = expression;
    }
    return *program_;
}

QVariant Expression::value() const { return program().value(); }

QString Expression::text() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    if (data::Values::isNumber(v)) {
        if (!mask.isEmpty())
            return data::MaskFormatter::format(mask, v.toDouble());
        if (ExpressionProgram::isWhole(v))
            return QString::number(v.toLongLong());
        return data::FrenchFormat::formatDecimal(v.toDouble());
    }
    if (v.typeId() == QMetaType::QDate)
        return data::FrenchFormat::formatDate(v.toDate());
    return v.toString();
}

void Expression::afterPrint()
{
    if (resetAfterPrint)
        restart();
}

void Expression::restart() { program().restart(); }

// Layout calls this before it prints the detail band, so a sum shown there includes the current
// record.
void Expression::accumulate() { program().accumulate(); }

} // namespace report
