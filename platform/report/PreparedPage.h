#pragma once

#include "report/PreparedRule.h"
#include "report/PreparedText.h"

#include <vector>

namespace report {

// What one page of a laid-out report shows.
struct PreparedPage {
    std::vector<PreparedText> texts;
    std::vector<PreparedRule> rules;

    bool operator==(const PreparedPage&) const = default;
};

} // namespace report
