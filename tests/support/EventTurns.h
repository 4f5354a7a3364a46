#pragma once

#include <QWidget>

#include <functional>
#include <vector>

namespace testsupport {

// Runs a program as its main() does, with each step in a turn of its own of the event
// loop once it runs; the main window, when start-up made one, is watched so that a loop
// going on after it closed fails the test. Gives the program's exit code.
int runInTurns(const std::function<int()>& program, const std::function<QWidget*()>& mainWindow,
               const char* windowName, const std::vector<std::function<void()>>& steps);

} // namespace testsupport
