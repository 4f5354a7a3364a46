#pragma once

class QWidget;

namespace testsupport {

// Checks a program's window as it lays itself out, shown in the programs' font: each
// label's text ends before the control beside it and inside the window, and each
// button's caption fits its button.
void expectCaptionsWhole(QWidget& window);

// Checks the captions as above; then that each control stands inside the window, and the
// inside ends on the right and at the bottom a few pixels at most beyond the margins the
// controls keep on the left and at the top.
void expectLaidOut(QWidget& window);

} // namespace testsupport
