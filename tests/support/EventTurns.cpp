/*
 * Chains the steps through zero-delay timers, so the loop the program starts runs one step per
 * turn.
 */
#include "support/EventTurns.h"

#include "support/EndWatch.h"

#include <QObject>
#include <QTimer>

namespace testsupport {

int runInTurns(const std::function<int()>& program, const std::function<QWidget*()>& mainWindow,
               const char* windowName, const std::vector<std::function<void()>>& steps)
{
    // Timers tied to context die with it, so a turn still pending when program returns never
    // touches these locals.
    QObject context;
    size_t next = 0;
    std::function<void()> turn = [&] {
        if (next == steps.size())
            return;
        steps[next++]();
        QTimer::singleShot(0, &context, [&turn] { turn(); });
    };
    QTimer::singleShot(0, &context, [&] {
        if (QWidget* window = mainWindow())
            new EndWatch(*window, windowName);
        turn();
    });
    return program();
}

} // namespace testsupport
