#include "support/UserInput.h"

#include "ui/DbLookupComboBox.h"

#include <QAbstractButton>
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

void type(QWidget* edit, const QString& text)
{
    edit->setFocus();
    QApplication::processEvents();
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->selectAll();
    QTest::keyClicks(edit, text);
}

void choose(ui::DbLookupComboBox* combo, const QString& text)
{
    combo->setFocus();
    QApplication::processEvents();
    combo->showPopup();
    combo->hidePopup();
    const int at = combo->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < at; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
}

} // namespace testsupport
