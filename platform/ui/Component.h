#pragma once

class QObject;

namespace ui {

// The life that data modules and windows share. Each is made in two steps, the object
// and then its creation handler, so the handler runs on a whole object of the derived
// class. Its destruction handler runs once, before the object goes, whether it is freed
// or its owner goes. An error in either handler is shown in the standard error box and
// the creation or destruction goes on.
class Component {
public:
    virtual ~Component() = default;

    // Makes a T, a data module or a window, owned by owner; points reference, when
    // given, at it before its creation handler runs, so the handler can already be
    // reached under the program's instance name.
    template <class T>
    static T* make(QObject* owner, T** reference = nullptr)
    {
        T* made = new T(owner);
        if (reference)
            *reference = made;
        static_cast<Component*>(made)->begin(*made, owner);
        return made;
    }

    // Runs the destruction handler, then frees the object. An owner that goes frees
    // what it owns the same way.
    void free();

    // The creation handler ended in an error.
    bool creationFailed() const { return creationFailed_; }

private:
    virtual void runCreation() = 0;
    virtual void runDestruction() = 0;

    void begin(QObject& self, QObject* owner);
    void destroying();

    bool creationFailed_ = false;
    bool destroyed_ = false;
};

} // namespace ui
