#pragma once

#include "ui/Form.h"

class QPushButton;

// The main window "Menu": one button per window or report, and "Quitter". Each button
// calls one action of A_morvic.
class TF_menu : public ui::Form {
    Q_OBJECT
public:
    explicit TF_menu(QObject* owner);

    QPushButton* bc_service;
    QPushButton* bc_employe;
    QPushButton* bc_morvic;
    QPushButton* bc_listing;
    QPushButton* bc_stats;
    QPushButton* bc_quitter;

    void bc_serviceClick();
    void bc_employeClick();
    void bc_morvicClick();
    void bc_listingClick();
    void bc_statsClick();
    void bc_quitterClick();
};

extern TF_menu* F_menu;
