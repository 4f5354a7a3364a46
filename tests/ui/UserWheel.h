#pragma once

#include <QApplication>
#include <QPoint>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

namespace uitest {

// Turns the mouse wheel by notches (positive away from the user) over a control, as the
// desktop does: the event goes to the control's window, which hands it to the control
// under the point; a control may take the focus from it, or pass it on to what lies under it.
inline void turnWheel(QWidget& over, int notches, int eighthsPerEvent = 120)
{
    QWidget* window = over.window();
    const QPoint at = over.mapTo(window, over.rect().center());
    for (int turned = 0; turned < std::abs(notches) * 120; turned += eighthsPerEvent) {
        const int delta = notches > 0 ? eighthsPerEvent : -eighthsPerEvent;
        QWheelEvent wheel(QPointF(at), QPointF(window->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent as QTest sends its mouse events: sendEvent() would take the event for the
        // program's own, which goes to the control alone and gives no focus.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QApplication::instance()->notify(window->windowHandle(), &wheel);
    }
}

} // namespace uitest
