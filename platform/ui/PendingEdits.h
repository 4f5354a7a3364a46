#pragma once

#include <vector>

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

    // Before the program ends, for all it holds. A refused post is told once, with what
    // was typed and why it could not be written. Books out of reach (the connection lost,
    // the server not answering) will write nothing more in this run: the program ends
    // without those records. Any other refusal the user may put right, so the user is
    // asked whether to quit without saving. A failure that leaves nothing typed unwritten
    // is not told. Records left unwritten are cancelled, so that nothing tries them again
    // while the program ends. False when the user stays: the record stays in edit, as typed.
    static bool postBeforeQuitting(const std::vector<const QObject*>& holders);
};

} // namespace ui
