/*
 * Helpers that turn prepared pages into forms a test can compare, and that fetch the pages out of
 * a modal preview. The text helpers walk pages and texts in their stored order, while lines()
 * regroups one page by height. previewed() works from inside the dialog's own event loop, because
 * the action under test blocks until the dialog closes.
 */
#include "report/ReportFixture.h"

#include "report/PreviewDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace reporttest {

QStringList trail(const report::PreparedPages& pages)
{
    QStringList seen;
    for (int p = 0; p < pages.pageCount(); ++p)
        for (const report::PreparedText& t : pages.pageAt(p).texts)
            seen << QString::number(p + 1) + u':' + t.text;
    return seen;
}

// n drops only on a match, as the comparison comes first: n = 1 skips one equal text and returns
// the second. The text is copied, so the result outlives pages.
Placed find(const report::PreparedPages& pages, const QString& text, int n)
{
    for (int p = 0; p < pages.pageCount(); ++p)
        for (const report::PreparedText& t : pages.pageAt(p).texts)
            if (t.text == text && n-- == 0)
                return {p + 1, std::make_shared<const report::PreparedText>(t)};
    return {};
}

QStringList lines(const report::PreparedPage& page)
{
    const auto edge = [](double pageMm) { return QString::number(pageMm - 10, 'f', 1); };
    // Keyed by the exact height, so the map yields lines top to bottom, and texts differing even
    // slightly in yMm fall on separate lines.
    std::map<double, std::vector<const report::PreparedText*>> byLine;
    for (const report::PreparedText& t : page.texts)
        byLine[t.yMm].push_back(&t);
    QStringList result;
    for (auto& [y, texts] : byLine) {
        std::sort(texts.begin(), texts.end(), [](auto* a, auto* b) { return a->xMm < b->xMm; });
        QStringList line;
        for (const report::PreparedText* t : texts)
            line << (t->alignment == Qt::AlignRight ? t->text + u':' + edge(t->xMm + t->widthMm)
                                                     : edge(t->xMm) + u':' + t->text);
        result << line.join(QStringLiteral(" | "));
    }
    return result;
}

report::PreparedPages previewed(const std::function<void()>& action,
                                const std::function<void(report::PreviewDialog&)>& during)
{
    report::PreparedPages pages;
    bool seen = false;
    QObject waiting;  // an action that ends without a preview leaves no timer behind
    // Queued before the action starts, since nothing after action() runs while the preview is
    // open.
    QTimer::singleShot(0, &waiting, [&] {
        auto* dialog = qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog) << "no preview";
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Prévisualisation d'impression"));
        EXPECT_TRUE(dialog->isModal());
        pages = dialog->pages();
        if (during)
            during(*dialog);
        // Comes last: this click closes the preview and lets action() return.
        dialog->findChild<QAbstractButton*>(QStringLiteral("bc_fermer"))->click();
    });
    action();
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    return pages;
}

} // namespace reporttest
