#pragma once

#include "ui/DbNavigator.h"

#include <QString>

class QPoint;
class QWidget;

namespace ui {
class DbLookupComboBox;
} // namespace ui

// What a user does to a window's controls, with the mouse and the keyboard.
namespace testsupport {

// Clicks a navigator's button; it must be enabled.
void press(ui::DbNavigator* navigator, ui::DbNavigator::Button which);
// Clicks at a point of an area, on the control that stands there.
void clickAt(QWidget* area, const QPoint& at);
// Types into an edit: the focus, what it holds selected, then the keys.
void type(QWidget* edit, const QString& text);
// Picks an item of a lookup list by its text, with the keyboard.
void choose(ui::DbLookupComboBox* combo, const QString& text);
// Types where the focus is, as the keyboard does: into an edit as it stands, into a list
// that dropped down the start of an entry's text, then Enter, which takes that entry.
void typeAtFocus(const QString& text);

} // namespace testsupport
