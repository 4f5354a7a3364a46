#include "Brisel.h"

#include "Au.h"
#include "Fu.h"
#include "Ru.h"
#include "ui/Application.h"

namespace brisel {

int run()
{
    ui::Application application;
    // The order matters. The application module comes first: the controllers that the
    // windows and reports make in their creation handlers open their tables on its
    // connection. The first window made is the main window, whose closing ends the
    // program. Everything goes in the reverse order, so the connection closes last, once
    // nothing reads through it.
    // The template shows its window even when its database cannot be reached.
    application.create(A_, ui::Application::OnCreateError::GoOn);
    application.create(F_);
    application.create(R_);
    return application.run();
}

} // namespace brisel
