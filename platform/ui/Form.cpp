#include "ui/Form.h"

#include "ui/PendingEdits.h"

#include <QCloseEvent>
#include <QFont>
#include <QPalette>

namespace ui {

// A window has no parent widget, which would make it a part of another window: its
// owner frees it through Component instead.
Form::Form(QObject*)
{
    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::Button));
    setPalette(background);
    setFont(classicFont());
}

void Form::FormCreate(QObject*) {}
void Form::FormShow(QObject*) {}
void Form::FormDestroy(QObject*) {}

void Form::setGeometryPx(int left, int top, int width, int height)
{
    move(left, top);
    setSizePx(width, height);
}

void Form::setSizePx(int width, int height)
{
    constexpr int borderPx = 4;
    constexpr int captionPx = 19;
    resize(width - 2 * borderPx, height - captionPx - 2 * borderPx);
}

QFont Form::classicFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(10);
    return font;
}

void Form::setVisible(bool visible)
{
    if (visible && isVisible()) {
        raise();
        activateWindow();
        return;
    }
    if (visible)
        ErrorGuard::run([this] { FormShow(this); });
    QWidget::setVisible(visible);
}

void Form::closeEvent(QCloseEvent* event)
{
    // A window does not hide over typing that its books refused: the user sees why first.
    if (!PendingEdits::post(*this)) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

} // namespace ui
