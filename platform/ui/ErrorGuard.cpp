/*
 * Turns an action's exception into an error box and a false result: a data::Error shows its
 * message(), another std::exception its what() read as UTF-8.
 */
#include "ui/ErrorGuard.h"

#include "data/Error.h"
#include "ui/Dialogs.h"

#include <QString>
#include <exception>

namespace ui {

bool ErrorGuard::run(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const data::Error& e) {
        Dialogs::current().error(e.message());
    } catch (const std::exception& e) {
        Dialogs::current().error(QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace ui
