/*
 * Creates the menu, the application module, the windows and the listing, then runs the event loop.
 */
#include "Morvic.h"

#include "Au_morvic.h"
#include "Fu_employe.h"
#include "Fu_menu.h"
#include "Fu_morvic.h"
#include "Fu_service.h"
#include "Fu_stats.h"
#include "Ru_listing.h"
#include "ui/Application.h"

namespace morvic {

int run()
{
    ui::Application application;
    application.create(F_menu);
    // Comes before the windows whose FormCreate opens tables; without the connection they would
    // have nothing to read.
    application.create(A_morvic, ui::Application::OnCreateError::EndProgram);
    application.create(F_employe);
    application.create(F_service);
    application.create(F_morvic);
    application.create(R_listing);
    application.create(F_stats);
    return application.run();
}

} // namespace morvic
