#pragma once

#include "ui/Form.h"

class QAction;
class QFrame;
class QLabel;
class QPushButton;

// The main window "Menu général": the everyday operations in one panel, the year-end
// work in the other, and "Quitter". Each button calls one action of A_compta. Above the
// panels, the menu "Fichier" offers the audit file, "Importer un FEC…" and
// "Exporter le FEC…", "Valider les écritures…".
class TF_menu : public ui::Form {
    Q_OBJECT
public:
    explicit TF_menu(QObject* owner);

    QLabel* Label1;
    QLabel* Label2;
    QFrame* Panel1;
    QFrame* Panel2;
    QPushButton* bc_planComptes;
    QPushButton* bc_ecritures;
    QPushButton* bc_grandLivre;
    QPushButton* bc_journal;
    QPushButton* bc_balance;
    QPushButton* bc_compteResultat;
    QPushButton* bc_bilan;
    QPushButton* bc_feBalanceAv;
    QPushButton* bc_feCompteResultat;
    QPushButton* bc_feRegroupement;
    QPushButton* bc_feBalanceAp;
    QPushButton* bc_feBilan;
    QPushButton* bc_feReouverture;
    QPushButton* bc_quitter;
    QAction* mn_importerFec;
    QAction* mn_exporterFec;
    QAction* mn_validerEcritures;
    QAction* mn_journalModifications;

    void bc_planComptesClick();
    void bc_ecrituresClick();
    void bc_grandLivreClick();
    void bc_journalClick();
    void bc_balanceClick();
    void bc_compteResultatClick();
    void bc_bilanClick();
    void bc_feBalanceAvClick();
    void bc_feCompteResultatClick();
    void bc_feRegroupementClick();
    void bc_feBalanceApClick();
    void bc_feBilanClick();
    void bc_feReouvertureClick();
    void bc_quitterClick();
    void mn_importerFecClick();
    void mn_exporterFecClick();
    void mn_validerEcrituresClick();
    void mn_journalModificationsClick();

private:
    QPushButton* bouton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                        void (TF_menu::*click)());
};

extern TF_menu* F_menu;
