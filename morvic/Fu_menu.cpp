/*
 * Builds the main window as a column of buttons and forwards the clicks to the application module,
 * except for "Quitter", which closes the window. A_morvic is created after this window, so the
 * click handlers may use it but the constructor may not.
 */
#include "Fu_menu.h"

#include "Au_morvic.h"
#include "ui/Controls.h"

#include <QPushButton>

TF_menu* F_menu = nullptr;

TF_menu::TF_menu(QObject* owner) : ui::Form(owner)
{
    setObjectName(QStringLiteral("F_menu"));
    setWindowTitle(QStringLiteral("Menu"));
    setGeometryPx(456, 198, 139, 247);

    // Made one under the other, in the order Tab walks them.
    const auto bouton = [this](const char* name, const QString& caption, int top, void (TF_menu::*click)()) {
        QPushButton* button = ui::placedButton(this, name, caption, 8, top, 113);
        // click is captured by value because the parameter is gone by the time the button is
        // pressed.
        connectAction(button, &QPushButton::clicked, [this, click] { (this->*click)(); });
        return button;
    };
    bc_service = bouton("bc_service", QStringLiteral("Services"), 8, &TF_menu::bc_serviceClick);
    bc_employe = bouton("bc_employe", QStringLiteral("Employés"), 40, &TF_menu::bc_employeClick);
    bc_morvic = bouton("bc_morvic", QStringLiteral("Employés et services"), 72, &TF_menu::bc_morvicClick);
    bc_listing = bouton("bc_listing", QStringLiteral("Listing"), 104, &TF_menu::bc_listingClick);
    bc_stats = bouton("bc_stats", QStringLiteral("Statistiques"), 136, &TF_menu::bc_statsClick);
    // A step of 48 instead of 32 sets this button apart from the five above it.
    bc_quitter = bouton("bc_quitter", QStringLiteral("Quitter"), 184, &TF_menu::bc_quitterClick);
    bc_service->setFocus();
}

void TF_menu::bc_serviceClick() { A_morvic->services(); }
void TF_menu::bc_employeClick() { A_morvic->employes(); }
void TF_menu::bc_morvicClick() { A_morvic->servicesEmployes(); }
void TF_menu::bc_listingClick() { A_morvic->listing(); }
void TF_menu::bc_statsClick() { A_morvic->statistiques(); }
// The program runs until this window closes, so this is also how it ends.
void TF_menu::bc_quitterClick() { close(); }
