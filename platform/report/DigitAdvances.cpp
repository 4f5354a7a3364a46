#include "report/DigitAdvances_p.h"

#include <algorithm>

namespace report {

namespace {

bool digitsAlone(const QString& text)
{
    return !text.isEmpty()
        && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

int valueOf(QChar digit) { return digit.unicode() - u'0'; }

QString digitText(int d) { return QString(QChar(u'0' + d)); }

} // namespace

std::optional<double> DigitAdvances::advance(const QFontMetricsF& metrics, const QString& text)
{
    if (state_ == State::ShapingAlways || !digitsAlone(text))
        return std::nullopt;
    if (state_ == State::Shaping) {
        if (++shaped_ <= shapedFirst)
            return std::nullopt;
        state_ = sumsHold(metrics) ? State::Summing : State::ShapingAlways;
        if (state_ == State::ShapingAlways)
            return std::nullopt;
    }
    return sum(text);
}

// Advances are whole sixty-fourths of a unit: their sums are exact, in any order.
double DigitAdvances::sum(const QString& digits) const
{
    int previous = valueOf(digits.at(0));
    double total = digit_[previous];
    for (qsizetype i = 1; i < digits.size(); ++i) {
        const int d = valueOf(digits.at(i));
        total += pair_[previous][d] + digit_[d];
        previous = d;
    }
    return total;
}

bool DigitAdvances::sumsHold(const QFontMetricsF& metrics)
{
    for (int a = 0; a < 10; ++a)
        digit_[a] = metrics.horizontalAdvance(digitText(a));
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b)
            pair_[a][b] = metrics.horizontalAdvance(digitText(a) + digitText(b)) - digit_[a] - digit_[b];
    // A pair that moves its second digit too, or a digit changed by those around it, shows in
    // three digits.
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b)
            for (int c = 0; c < 10; ++c) {
                const QString three = digitText(a) + digitText(b) + digitText(c);
                if (sum(three) != metrics.horizontalAdvance(three))
                    return false;
            }
    return true;
}

} // namespace report
