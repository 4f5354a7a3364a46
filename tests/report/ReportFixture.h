#pragma once

#include "report/PreparedPages.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace report {
class PreviewDialog;
} // namespace report

namespace reporttest {

// Where a text was placed: its page (from 1) and the text as placed, with its box in
// millimetres.
struct Placed {
    int page = 0;
    std::shared_ptr<const report::PreparedText> text;
};

// Each text of the pages as "page:text", in the order laid out.
QStringList trail(const report::PreparedPages& pages);
// The n-th (from 0) text equal to text; a null text when there is none.
Placed find(const report::PreparedPages& pages, const QString& text, int n = 0);

// Each line of a page, top to bottom: its texts left to right, a left-aligned one as
// "left edge:text", a right-aligned one as "text:right edge", the edges in millimetres
// from the left margin of 10 mm, to one decimal.
QStringList lines(const report::PreparedPage& page);

// Runs a report action, takes the pages of the modal preview it opens, runs during on
// that preview, and closes it as the user does; the action must return only then.
report::PreparedPages previewed(const std::function<void()>& action,
                                const std::function<void(report::PreviewDialog&)>& during = {});

} // namespace reporttest
