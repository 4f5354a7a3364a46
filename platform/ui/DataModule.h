#pragma once

#include <QObject>
#include <utility>

namespace ui {

// A non-visual module of components, created with an owner that frees it. Its creation
// and destruction handlers run when it is made and before it goes; an error in either
// is shown in the standard error box and the creation or destruction goes on.
class DataModule : public QObject {
    Q_OBJECT
public:
    // Makes a module of type T owned by owner and runs its creation handler.
    template <class T>
    static T* create(QObject* owner)
    {
        T* module = new T(owner);
        module->created();
        return module;
    }

    // Runs the destruction handler, then frees the module. An owner that goes frees its
    // modules the same way.
    void free();

    virtual void DataModuleCreate(QObject* sender);
    virtual void DataModuleDestroy(QObject* sender);

protected:
    explicit DataModule(QObject* owner);

private:
    void created();
    void destroying();

    bool destroyed_ = false;
};

} // namespace ui
