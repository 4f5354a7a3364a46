#pragma once

#include "report/PreparedPages.h"

#include <functional>
#include <memory>

namespace report {

class Report;

// Lays a report out over its dataset: runs the before-print handler, walks the records
// once from the first, and places the bands on pages. A band never splits: one that does
// not fit below the last goes to the top of the next page.
class Layout {
public:
    explicit Layout(Report& report);
    ~Layout();

    // Told the number (from 1) of each page as soon as it is complete.
    std::function<void(int pageNumber, const PreparedPage& page)> pageDone;

    // No pages when the handler cancels the run, or when the dataset is empty and the
    // report is not printed when empty. Errors of the data or the expressions stop it.
    PreparedPages run();

    // The same run a page at a time, for a preview that shows the first page while the
    // next ones are laid out: the first call runs the before-print handler and opens the
    // dataset; each lays out up to the end of one more page. False, with nothing done,
    // once the report is complete. After an error the run is over.
    bool nextPage();
    bool complete() const;
    // The pages complete so far.
    const PreparedPages& pages() const;

private:
    class Run;

    Report& report_;
    std::unique_ptr<Run> run_;
    PreparedPages out_;
    bool complete_ = false;
};

} // namespace report
