#include "report/ReportFixture.h"

namespace reporttest {

QStringList trail(const report::PreparedPages& pages)
{
    QStringList seen;
    for (size_t p = 0; p < pages.pages.size(); ++p)
        for (const report::PreparedText& t : pages.pages[p].texts)
            seen << QString::number(p + 1) + u':' + t.text;
    return seen;
}

Placed find(const report::PreparedPages& pages, const QString& text, int n)
{
    for (size_t p = 0; p < pages.pages.size(); ++p)
        for (const report::PreparedText& t : pages.pages[p].texts)
            if (t.text == text && n-- == 0)
                return {int(p + 1), &t};
    return {};
}

} // namespace reporttest
