#pragma once

namespace brisel {

// The program: makes A_, F_ (the main window) and R_, runs until "Fiche" closes, then
// destroys them in the reverse order. Needs the QApplication of the process; gives the
// exit code.
int run();

} // namespace brisel
