#include "Brisel.h"

#include "Au.h"
#include "Fu.h"
#include "Ru.h"
#include "ui/Application.h"

namespace brisel {

int run()
{
    ui::Application application;
    // The template shows its window even when its database cannot be reached.
    application.create(A_, ui::Application::OnCreateError::GoOn);
    application.create(F_);
    application.create(R_);
    return application.run();
}

} // namespace brisel
