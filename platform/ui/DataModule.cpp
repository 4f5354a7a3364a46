#include "ui/DataModule.h"

#include "ui/ErrorGuard.h"

namespace ui {

DataModule::DataModule(QObject* owner) : QObject(owner) {}

void DataModule::DataModuleCreate(QObject*) {}
void DataModule::DataModuleDestroy(QObject*) {}

void DataModule::created()
{
    // The owner's children are still whole when it announces its end: the handler
    // then runs on a complete module.
    if (QObject* owner = parent())
        connect(owner, &QObject::destroyed, this, [this] { destroying(); });
    ErrorGuard::run([this] { DataModuleCreate(this); });
}

void DataModule::destroying()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    ErrorGuard::run([this] { DataModuleDestroy(this); });
}

void DataModule::free()
{
    destroying();
    delete this;
}

} // namespace ui
