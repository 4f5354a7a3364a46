/*
 * Holds the one process-wide pointer to the dialogs in use; it does not own them, so they must be
 * uninstalled before they are destroyed.
 */
#include "ui/Dialogs.h"

#include "ui/MessageBoxDialogs.h"

namespace ui {
namespace {

Dialogs* installed = nullptr;

} // namespace

Dialogs& Dialogs::current()
{
    static MessageBoxDialogs onScreen;
    return installed ? *installed : onScreen;
}

void Dialogs::install(Dialogs* dialogs)
{
    installed = dialogs;
}

} // namespace ui
