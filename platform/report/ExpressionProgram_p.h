#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace report {

class Report;

// A parsed expression of a report, evaluated on the record its report's dataset stands
// on, with the running sums it keeps.
class ExpressionProgram {
public:
    // Throws data::Error on a syntax error or an unknown function.
    ExpressionProgram(const QString& text, const Report& report);

    QVariant value() const;
    void restart();
    // Adds the current record to the running sums.
    void accumulate();
    static bool isWhole(const QVariant& v);

private:
    using Eval = std::function<QVariant()>;
    class Parser;
    // Exact: integers as integers, amounts as counts of ten-thousandths.
    struct Sum {
        qint64 whole = 0;
        qint64 tenThousandths = 0;
        bool isReal = false;
        void add(const QVariant& v);
        QVariant value() const;
    };

    Eval parse();

    QString text_;
    const Report& report_;
    Eval root_;
    std::vector<Sum> sums_;
    std::vector<Eval> sumArguments_;
};

} // namespace report
