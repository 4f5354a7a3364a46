#pragma once

#include "ui/Dialogs.h"

namespace ui {

// Dialogs shown on screen as modal message boxes, in French.
class MessageBoxDialogs final : public Dialogs {
public:
    void message(const QString& text) override;
    void error(const QString& text) override;
    bool confirm(const QString& text) override;
};

} // namespace ui
