#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace testsupport {

// Ends the event loop with exit code 99 should it go on once the window it watches has
// closed: the end is asked for before the window hides, so a loop that does end never
// runs what is posted then.
class EndWatch : public QObject {
public:
    EndWatch(QWidget& window, const char* windowName) : QObject(&window), windowName_(windowName)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            QTimer::singleShot(0, this, [name = windowName_] {
                ADD_FAILURE() << "the event loop went on after " << name << " closed";
                QCoreApplication::exit(99);
            });
        }
        return false;
    }

private:
    const char* windowName_;
};

} // namespace testsupport
