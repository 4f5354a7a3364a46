#pragma once

namespace morvic {

// Starts the staff program: makes its main window, its application module, its windows
// and its listing in that order, runs until the main window closes, then destroys them
// in the reverse order. Gives the exit code: 1 when the staff books could not be opened
// at start.
int run();

} // namespace morvic
