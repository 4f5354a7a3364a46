/*
 * Supplies empty default handlers, so a derived module overrides only those it needs.
 */
#include "ui/DataModule.h"

namespace ui {

DataModule::DataModule(QObject* owner) : QObject(owner) {}

void DataModule::DataModuleCreate(QObject*) {}
void DataModule::DataModuleDestroy(QObject*) {}

} // namespace ui
