#pragma once

#include "ui/Component.h"
#include "ui/Form.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class QTranslator;

namespace ui {

// The program's application object. It makes the program's modules, windows and report
// forms in the order the program gives, owns them, runs the event loop until the main
// window (the first window made) closes, then destroys them in the reverse order, so
// the windows free their controllers before the application module closes the
// connection. It needs the QApplication of the process, and is the only application
// object while it lives.
//
// The session's end (SIGTERM) or an interrupt (SIGINT) closes the main window as its
// close box does, so that the program still destroys what it made; one that comes
// during start-up ends the program before its loop.
class Application : public QObject {
    Q_OBJECT
public:
    // What start-up does when the creation handler of what it makes fails, after the
    // error was shown.
    enum class OnCreateError {
        GoOn,        // start-up goes on with the next one
        EndProgram,  // start-up stops and the program ends with exit code 1, its main window never shown
    };

    Application();
    // Destroys what is still there, last made first.
    ~Application() override;

    // Makes a T, a data module or a form, owned by the application. reference, the
    // program's instance (A_compta, F_menu), points at it before its creation handler
    // runs and is cleared when it is destroyed, so it must outlive the application.
    // Once start-up has ended the program, makes nothing and returns null.
    template <class T>
    T* create(T*& reference, OnCreateError onError = OnCreateError::GoOn)
    {
        if (ending_)
            return nullptr;
        T* made = Component::make<T>(this, &reference);
        Form* window = nullptr;
        if constexpr (std::is_base_of_v<Form, T>)
            window = made;
        adopt(*made, *made, window, [&reference] { reference = nullptr; }, onError);
        return made;
    }

    Form* mainWindow() const { return mainWindow_; }

    // Shows the main window and runs the event loop until it closes, by the program or
    // by its close box, then destroys everything, last made first. Gives the program's
    // exit code: 0, or 1 when start-up ended the program. Without a window it ends at once.
    int run();

protected:
    // Before the main window closes, every module and window leaves the record it edits
    // (see PendingEdits::postBeforeQuitting): the program stays only when the user, told
    // that a record was refused, chooses to stay and put it right.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Made {
        QPointer<QObject> object;
        Component* component;
        std::function<void()> forget;
    };
    class EndOnSignals;

    void adopt(Component& component, QObject& object, Form* window, std::function<void()> forget,
               OnCreateError onError);
    void endRequested();
    void destroyAll();

    std::vector<Made> made_;
    QPointer<Form> mainWindow_;
    bool ending_ = false;
    bool endRequested_ = false;
    std::unique_ptr<EndOnSignals> endOnSignals_;
    std::unique_ptr<QTranslator> translator_;
};

} // namespace ui
