#include "ui/Form.h"

#include "ui/PendingEdits.h"

#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QScreen>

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
void Form::FormCloseQuery(QObject*, bool&) {}
void Form::FormDestroy(QObject*) {}

void Form::setGeometryPx(int left, int top, int width, int height)
{
    move(left, top);
    setSizePx(width, height);
}

void Form::setKeptClearOf(QWidget* other)
{
    keptClearOf_ = other;
}

void Form::moveClear()
{
    if (!keptClearOf_ || !keptClearOf_->isVisible())
        return;
    constexpr int gapPx = 8;
    const QRect other = keptClearOf_->frameGeometry();
    // Where the window's frame stands: a window not shown yet has no frame.
    const QRect mine(pos(), frameGeometry().size());
    if (!mine.intersects(other))
        return;
    const QRect screen = keptClearOf_->screen()->availableGeometry();
    QPoint at = mine.topLeft();
    if (other.right() + gapPx + mine.width() <= screen.right())
        at.setX(other.right() + 1 + gapPx);
    else if (other.left() - gapPx - mine.width() >= screen.left())
        at.setX(other.left() - gapPx - mine.width());
    else
        at.setY(other.bottom() + 1 + gapPx);
    move(at);
}

void Form::setSizePx(int width, int height)
{
    constexpr int borderPx = 4;
    constexpr int captionPx = 19;
    // A window stated as 493 × 230 gets an inside of 485 × 203: 493 - 8 and 230 - 19 - 8.
    resize(width - 2 * borderPx, height - captionPx - 2 * borderPx);
}

QMenu* Form::addMenu(const QString& title)
{
    if (menuBar_)
        return menuBar_->addMenu(title);
    // Listed before the bar is made, because the bar is a direct child too and would be moved down
    // with the controls.
    const QList<QWidget*> controls = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("menuBar"));
    QMenu* menu = menuBar_->addMenu(title);
    const int heightPx = menuBar_->sizeHint().height();
    for (QWidget* control : controls)
        control->move(control->x(), control->y() + heightPx);
    resize(width(), height() + heightPx);
    menuBar_->setGeometry(0, 0, width(), heightPx);
    return menu;
}

// A window is no dialog: it has no default button that Enter would press instead. The
// keypad's Enter counts as Enter.
void Form::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && button && button->isEnabled()) {
        button->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Form::resizeEvent(QResizeEvent* event)
{
    // No layout holds the bar, so its width has to follow the window's by hand.
    if (menuBar_)
        menuBar_->resize(width(), menuBar_->height());
    QWidget::resizeEvent(event);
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
    if (visible) {
        ErrorGuard::run([this] { FormShow(this); });
        moveClear();
    }
    QWidget::setVisible(visible);
}

void Form::closeEvent(QCloseEvent* event)
{
    // A window does not hide over typing that its books refused: the user sees why first.
    bool canClose = true;
    if (!ErrorGuard::run([this, &canClose] { FormCloseQuery(this, canClose); }) || !canClose ||
        !PendingEdits::post(*this)) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

} // namespace ui
