#pragma once

#include "ui/Component.h"

#include <QObject>

namespace ui {

// A non-visual module of components, created with an owner that frees it. Its creation
// and destruction handlers run when it is made and before it goes; an error in either
// is shown in the standard error box and the creation or destruction goes on.
class DataModule : public QObject, public Component {
    Q_OBJECT
public:
    // Makes a module of type T owned by owner and runs its creation handler.
    template <class T>
    static T* create(QObject* owner)
    {
        return make<T>(owner);
    }

    virtual void DataModuleCreate(QObject* sender);
    virtual void DataModuleDestroy(QObject* sender);

protected:
    explicit DataModule(QObject* owner);

private:
    void runCreation() override { DataModuleCreate(this); }
    void runDestruction() override { DataModuleDestroy(this); }
};

} // namespace ui
