/*
 * Installs itself on construction and writes each call into one list, so the order of different
 * kinds of boxes can be checked too.
 */
#include "ui/ScriptedDialogs.h"

namespace ui {

ScriptedDialogs::ScriptedDialogs()
{
    Dialogs::install(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // When other dialogs were installed in the meantime they stay: only its own installation is
    // undone.
    if (&Dialogs::current() == this)
        Dialogs::install(nullptr);
}

void ScriptedDialogs::message(const QString& text)
{
    shown << QStringLiteral("message: ") + text;
}

void ScriptedDialogs::error(const QString& text)
{
    shown << QStringLiteral("error: ") + text;
}

bool ScriptedDialogs::confirm(const QString& text)
{
    shown << QStringLiteral("confirm: ") + text;
    if (answers_.empty())
        return true;
    const bool ok = answers_.front();
    answers_.pop_front();
    return ok;
}

} // namespace ui
