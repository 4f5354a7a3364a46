#pragma once

#include "ui/Dialogs.h"

#include <QStringList>
#include <deque>

namespace ui {

// Dialogs that show nothing: they record each text and answer confirmations from a
// script, "OK" when the script is empty. Installed while it lives.
class ScriptedDialogs final : public Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void message(const QString& text) override;
    void error(const QString& text) override;
    bool confirm(const QString& text) override;

    // The next confirmations answer these, in order: true for "OK", false for "Annuler".
    void answer(std::initializer_list<bool> answers) { answers_.insert(answers_.end(), answers); }

    // Everything shown, each as "message: text", "error: text" or "confirm: text".
    QStringList shown;

private:
    std::deque<bool> answers_;
};

} // namespace ui
