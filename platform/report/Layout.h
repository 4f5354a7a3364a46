#pragma once

#include "report/PreparedPages.h"

#include <functional>

namespace report {

class Report;

// Lays a report out over its dataset: runs the before-print handler, walks the records
// once from the first, and places the bands on pages. A band never splits: one that does
// not fit below the last goes to the top of the next page.
class Layout {
public:
    explicit Layout(Report& report);

    // Told the number (from 1) of each page as soon as it is complete.
    std::function<void(int pageNumber, const PreparedPage& page)> pageDone;

    // No pages when the handler cancels the run, or when the dataset is empty and the
    // report is not printed when empty. Errors of the data or the expressions stop it.
    PreparedPages run();

private:
    Report& report_;
};

} // namespace report
