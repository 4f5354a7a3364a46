#include "ui/Component.h"

#include "ui/ErrorGuard.h"

#include <QObject>

namespace ui {

void Component::begin(QObject& self, QObject* owner)
{
    // The owner's children are still whole when it announces its end: the handler
    // then runs on a complete object. A window has no parent object of its own, so
    // the owner's end frees it as well as running its handler.
    if (owner)
        QObject::connect(owner, &QObject::destroyed, &self, [this] { free(); });
    creationFailed_ = !ErrorGuard::run([this] { runCreation(); });
}

void Component::destroying()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    ErrorGuard::run([this] { runDestruction(); });
}

void Component::free()
{
    destroying();
    delete this;
}

} // namespace ui
