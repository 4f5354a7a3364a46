#include "support/UserInput.h"

#include "ui/DbLookupComboBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace testsupport {

void press(ui::DbNavigator* navigator, ui::DbNavigator::Button which)
{
    QAbstractButton* b = navigator->button(which);
    ASSERT_TRUE(b->isEnabled()) << b->toolTip().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
}

void clickAt(QWidget* area, const QPoint& at)
{
    QWidget* target = area->childAt(at);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(area, at));
}

void type(QWidget* edit, const QString& text)
{
    edit->setFocus();
    QApplication::processEvents();
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->selectAll();
    // A character the keyboard has no key for (a narrow no-break space, an emoji) comes
    // as the text of a key event, as a compose key or an input method delivers it.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        if (text[i].unicode() >= 0x20 && text[i].unicode() < 0x80)
            QTest::keyClick(edit, text[i].toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        i += length - 1;
    }
}

void choose(ui::DbLookupComboBox* combo, const QString& text)
{
    combo->setFocus();
    QApplication::processEvents();
    combo->showPopup();
    combo->hidePopup();
    const int at = combo->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    // A list that shows no entry yet drops down at the first key: the keys then go to the
    // list, and Enter takes the entry they reached.
    QTest::keyClick(combo, Qt::Key_Home);
    QWidget* list = combo->view()->isVisible() ? combo->view() : nullptr;
    for (int i = 0; i < at; ++i)
        QTest::keyClick(list ? list : combo, Qt::Key_Down);
    if (list)
        QTest::keyClick(list, Qt::Key_Return);
}

void typeAtFocus(const QString& text)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClicks(focus, text);
    if (qobject_cast<QAbstractItemView*>(focus))
        QTest::keyClick(focus, Qt::Key_Return);
}

} // namespace testsupport
