#pragma once

class QObject;

namespace ui {

// The records being edited in a window, a module or a whole program, left before the
// window hides or the program ends: what the user typed is posted, a new record holding
// nothing typed is cancelled. Masters go before their details, whose rows need them.
class PendingEdits {
public:
    // False when a post was refused: its error was shown and that record stays in edit,
    // so the caller does not go on.
    static bool post(const QObject& holder);
};

} // namespace ui
