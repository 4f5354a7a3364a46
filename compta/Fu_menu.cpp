/*
 * Lays out the main menu and turns each click into a call, mostly to one action of A_compta;
 * "Quitter" closes the window and the FEC import opens its own dialog. The constructor places the
 * panels, then their buttons through bouton(), which also connects each to its handler, then the
 * "Fichier" menu, and last the tab order, which needs the buttons to exist. The handlers use
 * A_compta without testing it, so it must be set before a click can arrive.
 */
#include "Fu_menu.h"

#include "Au_compta.h"
#include "Fu_importFec.h"
#include "ui/Controls.h"

#include <QMenu>
#include <QPushButton>

TF_menu* F_menu = nullptr;

TF_menu::TF_menu(QObject* owner) : ui::Form(owner)
{
    setObjectName(QStringLiteral("F_menu"));
    setWindowTitle(QStringLiteral("Menu général"));
    setGeometryPx(240, 197, 392, 340);

    Label1 = ui::placedLabel(this, "Label1", QStringLiteral("Opérations courantes"), 32, 8);
    Label2 = ui::placedLabel(this, "Label2", QStringLiteral("Travaux de fin d'exercice"), 224, 8);
    Panel1 = ui::placedPanel(this, "Panel1", 16, 24, 169, 249, QFrame::Sunken);
    Panel2 = ui::placedPanel(this, "Panel2", 200, 24, 169, 249, QFrame::Sunken);

    // The panel is the parent, so positions count from its corner. Each button sits 32 below the
    // one before: 16, 48, 80, down to 208 for the seventh.
    bc_planComptes = bouton(Panel1, "bc_planComptes", QStringLiteral("Plan de comptes"), 14, 16, 139, &TF_menu::bc_planComptesClick);
    bc_ecritures = bouton(Panel1, "bc_ecritures", QStringLiteral("Ecritures"), 14, 48, 139, &TF_menu::bc_ecrituresClick);
    bc_grandLivre = bouton(Panel1, "bc_grandLivre", QStringLiteral("Grand livre"), 14, 80, 139, &TF_menu::bc_grandLivreClick);
    bc_journal = bouton(Panel1, "bc_journal", QStringLiteral("Journal"), 14, 112, 139, &TF_menu::bc_journalClick);
    bc_balance = bouton(Panel1, "bc_balance", QStringLiteral("Balance"), 14, 144, 139, &TF_menu::bc_balanceClick);
    bc_compteResultat = bouton(Panel1, "bc_compteResultat", QStringLiteral("Compte de résultat"), 14, 176, 139,
                               &TF_menu::bc_compteResultatClick);
    bc_bilan = bouton(Panel1, "bc_bilan", QStringLiteral("Bilan"), 14, 208, 139, &TF_menu::bc_bilanClick);

    bc_feBalanceAv = bouton(Panel2, "bc_feBalanceAv", QStringLiteral("Balance avant résultat"), 14, 16, 139,
                            &TF_menu::bc_feBalanceAvClick);
    bc_feCompteResultat = bouton(Panel2, "bc_feCompteResultat", QStringLiteral("Compte de résultat"), 14, 48, 139,
                                 &TF_menu::bc_feCompteResultatClick);
    bc_feRegroupement = bouton(Panel2, "bc_feRegroupement", QStringLiteral("Ecritures de regroupement"), 14, 80, 139,
                               &TF_menu::bc_feRegroupementClick);
    bc_feBalanceAp = bouton(Panel2, "bc_feBalanceAp", QStringLiteral("Balance après résultat"), 14, 112, 139,
                            &TF_menu::bc_feBalanceApClick);
    bc_feBilan = bouton(Panel2, "bc_feBilan", QStringLiteral("Bilan"), 14, 144, 139, &TF_menu::bc_feBilanClick);
    bc_feReouverture = bouton(Panel2, "bc_feReouverture", QStringLiteral("Réouverture des comptes"), 14, 176, 139,
                              &TF_menu::bc_feReouvertureClick);

    // Its parent is the window, not a panel: the panels end at 24 + 249 = 273, and 280 puts it
    // just below them.
    bc_quitter = bouton(this, "bc_quitter", QStringLiteral("Quitter"), 144, 280, 99, &TF_menu::bc_quitterClick);

    // The bar goes above the panels once they are placed: the window grows by its height.
    QMenu* fichier = addMenu(QStringLiteral("&Fichier"));
    fichier->setObjectName(QStringLiteral("mn_fichier"));
    // The letter after "&" picks the item from the keyboard; I, E, V and M differ, so a new item
    // needs another letter.
    mn_importerFec = fichier->addAction(QStringLiteral("&Importer un FEC…"));
    mn_importerFec->setObjectName(QStringLiteral("mn_importerFec"));
    connectAction(mn_importerFec, &QAction::triggered, [this] { mn_importerFecClick(); });
    mn_exporterFec = fichier->addAction(QStringLiteral("&Exporter le FEC…"));
    mn_exporterFec->setObjectName(QStringLiteral("mn_exporterFec"));
    connectAction(mn_exporterFec, &QAction::triggered, [this] { mn_exporterFecClick(); });
    mn_validerEcritures = fichier->addAction(QStringLiteral("&Valider les écritures…"));
    mn_validerEcritures->setObjectName(QStringLiteral("mn_validerEcritures"));
    connectAction(mn_validerEcritures, &QAction::triggered, [this] { mn_validerEcrituresClick(); });
    fichier->addSeparator();
    mn_journalModifications = fichier->addAction(QStringLiteral("Journal des &modifications…"));
    mn_journalModifications->setObjectName(QStringLiteral("mn_journalModifications"));
    connectAction(mn_journalModifications, &QAction::triggered, [this] { mn_journalModificationsClick(); });

    // "Quitter" first, so that it has the focus when the menu is first shown, then each
    // panel in its own order.
    const QList<QWidget*> ordre = {bc_quitter,     bc_ecritures,        bc_planComptes,    bc_grandLivre,
                                   bc_journal,     bc_balance,          bc_compteResultat, bc_bilan,
                                   bc_feCompteResultat, bc_feBalanceAv, bc_feRegroupement, bc_feBalanceAp,
                                   bc_feBilan,     bc_feReouverture};
    // Each call links one widget to the next, so the chain is built from first to last: 14
    // widgets, 13 links. The list departs from the layout in two places: "Ecritures" comes before
    // "Plan de comptes", and the year-end "Compte de résultat" before "Balance avant résultat". A
    // button left out of it gets no chosen place in the order.
    for (qsizetype i = 1; i < ordre.size(); ++i)
        setTabOrder(ordre[i - 1], ordre[i]);
    // Asked for explicitly, since the tab order alone gives no widget the focus.
    bc_quitter->setFocus();
}

// Creates a button and connects it in one step, so that none is placed without its handler. A new
// button needs a member, a handler of this signature, a call here and a place in the tab order.
QPushButton* TF_menu::bouton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                             void (TF_menu::*click)())
{
    QPushButton* button = ui::placedButton(parent, name, caption, left, top, width);
    // The member pointer is captured by value, because the parameter is gone by the time a click
    // comes.
    connectAction(button, &QPushButton::clicked, [this, click] { (this->*click)(); });
    return button;
}

void TF_menu::bc_planComptesClick() { A_compta->planComptes(); }
void TF_menu::bc_ecrituresClick() { A_compta->ecritures(); }
void TF_menu::bc_grandLivreClick() { A_compta->grandLivre(); }
void TF_menu::bc_journalClick() { A_compta->journal(); }
void TF_menu::bc_balanceClick() { A_compta->balance(); }
void TF_menu::bc_compteResultatClick() { A_compta->compteResultat(); }
void TF_menu::bc_bilanClick() { A_compta->bilan(); }
// The balance before the result is the everyday balance, the same action as bc_balanceClick; a
// change to that action shows in both panels. The one after the result has its own,
// balanceApres().
void TF_menu::bc_feBalanceAvClick() { A_compta->balance(); }
// Shared with the everyday panel as well, whereas the year-end "Bilan" calls bilanFinal() and not
// bilan().
void TF_menu::bc_feCompteResultatClick() { A_compta->compteResultat(); }
void TF_menu::bc_feRegroupementClick() { A_compta->regroupement(); }
void TF_menu::bc_feBalanceApClick() { A_compta->balanceApres(); }
void TF_menu::bc_feBilanClick() { A_compta->bilanFinal(); }
void TF_menu::bc_feReouvertureClick() { A_compta->reouverture(); }
// Goes through the window's close event, which can still refuse, rather than ending the
// application directly.
void TF_menu::bc_quitterClick() { close(); }
void TF_menu::mn_importerFecClick()
{
    // The dialog lives on the stack and exec() returns only once it is closed. It keeps a
    // reference to the connection, so db must be set and outlast it. The result is not used, as
    // the dialog reports the outcome itself.
    TF_importFec demande(*A_compta->db, this);
    demande.exec();
}

void TF_menu::mn_exporterFecClick() { A_compta->exporterFec(); }
void TF_menu::mn_journalModificationsClick() { A_compta->journalModifications(); }

void TF_menu::mn_validerEcrituresClick() { A_compta->validerEcritures(); }
