#include "SaisiesCompta.h"

#include "support/PannesSaisie.h"

namespace {

class PannesSaisie : public testsupport::PannesSaisie {
protected:
    PannesSaisie() : testsupport::PannesSaisie(programmeCompta()) {}
};

// Each posting of the entry and chart windows: an entry with its drawn number, a line
// of it with its account's totals, a line changed or deleted, an account.
TEST_F(PannesSaisie, AFailureAtAnyStepOfAPostingLeavesTheBooksAsBeforeAndTheRecordToPostAgain)
{
    for (const testsupport::Saisie& saisie : programme.saisies) {
        SCOPED_TRACE(saisie.nom);
        chaquePasEnPanne(saisie);
    }
}

TEST_F(PannesSaisie, AProgramKilledWhilePostingLeavesTheBooksAsBeforeOrAsAfter)
{
    for (const testsupport::Saisie& saisie : programme.saisies) {
        SCOPED_TRACE(saisie.nom);
        tueApresChaquePas(saisie, QStringLiteral(SAISIE_INTERROMPUE));
    }
}

} // namespace
