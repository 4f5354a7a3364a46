#pragma once

#include "report/PreparedPages.h"

#include <QString>
#include <QStringList>

namespace reporttest {

// Where a text was placed: its page (from 1) and its box in millimetres.
struct Placed {
    int page = 0;
    const report::PreparedText* text = nullptr;
};

// Each text of the pages as "page:text", in the order laid out.
QStringList trail(const report::PreparedPages& pages);
// The n-th (from 0) text equal to text; a null text when there is none.
Placed find(const report::PreparedPages& pages, const QString& text, int n = 0);

} // namespace reporttest
