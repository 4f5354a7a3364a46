#pragma once

namespace compta {

// Starts the accounting program: makes its main window, its application module, its
// windows and its report forms in that order, runs until the main window closes, then
// destroys them in the reverse order. Gives the exit code: 1 when the books could not
// be opened at start.
int run();

} // namespace compta
