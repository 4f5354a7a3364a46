#pragma once

#include <QString>

namespace ui {

// Every message box and confirmation the programs show goes through the installed
// dialogs, so tests can answer them and read their texts without a person.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A plain notice with an OK button.
    virtual void message(const QString& text) = 0;
    // The standard error box.
    virtual void error(const QString& text) = 0;
    // "Confirmation" with the buttons "OK" and "Annuler"; true for "OK".
    virtual bool confirm(const QString& text) = 0;

    // The dialogs in use; message boxes on screen unless others were installed.
    static Dialogs& current();
    // Installs dialogs for the life of the process or until replaced; null puts the screen ones back.
    static void install(Dialogs* dialogs);
};

} // namespace ui
