#pragma once

#include <QFontMetricsF>
#include <QString>
#include <optional>

namespace report {

// The advance of a text of digits alone (an entry's or an account's number), added up from
// the advances of its digits and what each two side by side add to them: the same, to the
// last bit, as the metrics shaping the text whole, for a font whose digits kern by pairs at
// most. A report prints each such number once, so shaping them is most of its measuring.
// The sums are made only once many numbers have been shaped (a short report does not pay
// for them), and used only when every three digits shape as their sums say; else numbers
// keep being shaped.
class DigitAdvances {
public:
    // In the units of the metrics; nothing when the text is not digits alone or its digits
    // are to be shaped.
    std::optional<double> advance(const QFontMetricsF& metrics, const QString& text);

    // Numbers measured before the sums are made.
    static constexpr int shapedFirst = 2048;

private:
    double sum(const QString& digits) const;
    bool sumsHold(const QFontMetricsF& metrics);

    enum class State { Shaping, Summing, ShapingAlways };
    State state_ = State::Shaping;
    int shaped_ = 0;
    double digit_[10]{};
    double pair_[10][10]{};
};

} // namespace report
