/*
 * Shows a window and checks, with GoogleTest expectations, that its texts are readable and its
 * controls well placed. expectCaptionsWhole() measures label texts and button captions with the
 * font metrics and compares them with the room they have. expectLaidOut() runs it first, then
 * checks the window's direct children and the margins around them. Most checks let the test go on,
 * so one run can report several misplaced controls.
 */
#include "support/WindowLayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace testsupport {
namespace {

std::string nameOf(const QWidget* w)
{
    return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName()).toStdString();
}

// w must be a descendant of window, as mapTo() requires.
QRect placeIn(const QWidget& window, const QWidget* w)
{
    return QRect(w->mapTo(&window, QPoint(0, 0)), w->size());
}

// The room the text of a plain label takes, in the window: the text's own width from where
// the label shows it.
QRect textOf(const QWidget& window, const QLabel* label)
{
    // The width is that of the text, not of the label: a text 120 pixels wide in a label 80 wide,
    // starting at x = 10, covers 10 to 129, so a control at x = 100 is found to collide.
    const QRect inside = label->contentsRect();
    const int width = label->fontMetrics().horizontalAdvance(label->text());
    return QRect(label->mapTo(&window, inside.topLeft()), QSize(width, label->fontMetrics().height()));
}

// The style tells how much of the button is left for its contents, once frame or indicator is
// taken off.
void expectCaptionFits(const QAbstractButton* button, QStyle::SubElement contents)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect inside = button->style()->subElementRect(contents, &option, button);
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), inside.width())
        << nameOf(button) << ": " << button->text().toStdString();
}

} // namespace

void expectCaptionsWhole(QWidget& window)
{
    SCOPED_TRACE(window.windowTitle().toStdString());
    window.show();
    QApplication::processEvents();
    // The widths measured below depend on the font. QFontInfo gives the family really in use, not
    // the one asked for.
    EXPECT_EQ(QFontInfo(window.font()).family(), QStringLiteral("Liberation Sans"));

    const QList<QWidget*> all = window.findChildren<QWidget*>();
    std::vector<QWidget*> shown;
    std::copy_if(all.begin(), all.end(), std::back_inserter(shown), [&](QWidget* w) { return w->isVisibleTo(&window); });

    for (QWidget* w : shown) {
        // Comparing the meta-object leaves out QLabel subclasses that declare their own.
        if (auto* label = qobject_cast<QLabel*>(w); label && label->metaObject() == &QLabel::staticMetaObject
                                                    && !label->text().isEmpty()) {
            const QRect text = textOf(window, label);
            EXPECT_TRUE(window.rect().contains(text)) << nameOf(label) << ": " << label->text().toStdString();
            for (QWidget* other : shown) {
                // A parent necessarily overlaps the label it holds, and so would a child of the
                // label.
                if (other == label || other->isAncestorOf(label) || label->isAncestorOf(other))
                    continue;
                EXPECT_FALSE(placeIn(window, other).intersects(text))
                    << nameOf(label) << " \"" << label->text().toStdString() << "\" runs into " << nameOf(other);
            }
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            expectCaptionFits(button, QStyle::SE_PushButtonContents);
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            expectCaptionFits(radio, QStyle::SE_RadioButtonContents);
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            expectCaptionFits(box, QStyle::SE_CheckBoxContents);
        }
    }

}

void expectLaidOut(QWidget& window)
{
    // Must come first: it shows the window and processes its events, so the geometry read below is
    // settled.
    expectCaptionsWhole(window);
    SCOPED_TRACE(window.windowTitle().toStdString());
    // The controls as the layout placed them, under the menu bar when there is one.
    const QMenuBar* bar = window.findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    const int barHeight = bar && bar->isVisibleTo(&window) ? bar->height() : 0;
    QRect controls;
    for (QWidget* w : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A child that is a window of its own, such as a dialog, has its geometry in screen
        // coordinates.
        if (w == bar || !w->isVisibleTo(&window) || w->isWindow())
            continue;
        EXPECT_TRUE(window.rect().contains(w->geometry())) << nameOf(w);
        // Moved up by the bar's height, so the top margin is counted from below the menu bar.
        controls |= w->geometry().translated(0, -barHeight);
    }
    ASSERT_FALSE(controls.isEmpty());
    const int leftOrTop = std::max(controls.left(), controls.top());
    // right() is the last pixel inside, hence the 1. In a window 400 wide with a larger margin of
    // 10, controls ending at 385 leave 14, within 22; ending at 370 they leave 29 and fail.
    EXPECT_LE(window.width() - 1 - controls.right(), leftOrTop + 12);
    EXPECT_LE(window.height() - barHeight - 1 - controls.bottom(), leftOrTop + 12);
}

} // namespace testsupport
