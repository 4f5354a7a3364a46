#pragma once

#include <functional>

namespace ui {

// Runs an action so that no error escapes it: the error's text goes to the standard
// error box and the program goes on, with what was written before the error kept.
class ErrorGuard {
public:
    // False when the action failed.
    static bool run(const std::function<void()>& action);
};

} // namespace ui
