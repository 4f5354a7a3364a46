/*
 * Builds the whole program on one local ui::Application, which then keeps control until run()
 * returns its exit code.
 */
#include "Compta.h"

#include "Au_compta.h"
#include "Fu_compte.h"
#include "Fu_ecriture.h"
#include "Fu_grandLivre.h"
#include "Fu_menu.h"
#include "Ru_balance.h"
#include "Ru_bilan.h"
#include "Ru_compteResultat.h"
#include "Ru_journal.h"
#include "Ru_journalModifications.h"
#include "ui/Application.h"

namespace compta {

int run()
{
    ui::Application application;
    application.create(F_menu);
    // Comes after the menu and before the other windows and the reports, and is the one creation
    // that asks for an error to end the program.
    application.create(A_compta, ui::Application::OnCreateError::EndProgram);
    application.create(F_compte);
    application.create(F_ecriture);
    application.create(F_grandLivre);
    application.create(R_journal);
    application.create(R_balance);
    application.create(R_compteResultat);
    application.create(R_bilan);
    application.create(R_journalModifications);
    return application.run();
}

} // namespace compta
