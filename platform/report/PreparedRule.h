#pragma once

namespace report {

// A straight black line on a prepared page, in millimetres from the paper's top-left corner.
struct PreparedRule {
    double x1Mm = 0;
    double y1Mm = 0;
    double x2Mm = 0;
    double y2Mm = 0;
    double thicknessMm = 0.25;

    bool operator==(const PreparedRule&) const = default;
};

} // namespace report
