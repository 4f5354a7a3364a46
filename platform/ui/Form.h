#pragma once

#include "ui/Component.h"
#include "ui/ErrorGuard.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <utility>

class QFont;
class QMenu;
class QMenuBar;

namespace ui {

// A window of the programs: a modeless top-level widget with the programs' look, made
// with an owner like a data module. Its handlers run guarded: FormCreate once it is
// made, FormShow each time it becomes visible, FormCloseQuery when the user closes it,
// FormDestroy before it goes. Closing it only hides it, so what it holds keeps its state;
// the application ends the program when its main window closes.
class Form : public QWidget, public Component {
    Q_OBJECT
public:
    // Makes a window of type T owned by owner, hidden, and runs its creation handler.
    template <class T>
    static T* create(QObject* owner)
    {
        return make<T>(owner);
    }

    virtual void FormCreate(QObject* sender);
    virtual void FormShow(QObject* sender);
    // Before the window closes and posts what was typed in it: canClose set to false, or an
    // error, keeps it open as it is.
    virtual void FormCloseQuery(QObject* sender, bool& canClose);
    virtual void FormDestroy(QObject* sender);

    // Places the window's frame at left, top of the screen and sizes it, in pixels as the
    // programs state them (see setSizePx).
    void setGeometryPx(int left, int top, int width, int height);
    // width × height is the window's outer size on the desktop the layouts were drawn on,
    // border and caption included: the inside, where the controls stand, is that less a
    // border of 4 pixels on each side and a caption of 19. The desktop's own frame goes
    // around that inside, so the controls keep the margins they were laid out with.
    void setSizePx(int width, int height);

    // Shown, the window moves beside other when it would cover it, so that other stays in
    // reach: to its right where the screen has room, else to its left, else below it.
    void setKeptClearOf(QWidget* other);
    // A menu in a bar across the top of the window. The bar comes with the first menu, once
    // the window's controls are placed: the window grows by the bar's height and the
    // controls move down with its inside, so that they keep their places under the bar.
    QMenu* addMenu(const QString& title);
    // Null until the first menu.
    QMenuBar* menuBar() const { return menuBar_; }

    // "MS Sans Serif" 8 points, the programs' font: Liberation Sans, metric-compatible with
    // Arial, at the 10 pixels that give the captions the widths the layouts leave them.
    static QFont classicFont();

    // Showing a hidden window runs FormShow first; showing a visible one only brings it
    // to the front.
    void setVisible(bool visible) override;

    // Runs handler, guarded, each time sender emits signal: a button's click or a menu
    // item's choice. An error ends the action, its text is shown and the program goes on.
    template <class Sender, class Signal>
    void connectAction(Sender* sender, Signal signal, std::function<void()> handler)
    {
        connect(sender, signal, this, [handler = std::move(handler)] { ErrorGuard::run(handler); });
    }

signals:
    // The window was closed, by the program or by its close box.
    void closed();

protected:
    explicit Form(QObject* owner);

    void closeEvent(QCloseEvent* event) override;
    // Enter presses the button that has the focus, as the space bar does.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Out from under the window to keep clear of, when it is shown.
    void moveClear();
    QMenuBar* menuBar_ = nullptr;
    QPointer<QWidget> keptClearOf_;

    void runCreation() override { FormCreate(this); }
    void runDestruction() override { FormDestroy(this); }
};

} // namespace ui
