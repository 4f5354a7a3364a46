#include "SaisiesPersonnel.h"

#include "support/PannesSaisie.h"

namespace {

class PannesPersonnel : public testsupport::PannesSaisie {
protected:
    PannesPersonnel() : testsupport::PannesSaisie(programmePersonnel()) {}
};

// Each posting of the employee and department windows: a new employee, one changed or
// deleted, a new department.
TEST_F(PannesPersonnel, AFailureAtAnyStepOfAPostingLeavesTheStaffAsBeforeAndTheRecordToPostAgain)
{
    for (const testsupport::Saisie& saisie : programme.saisies) {
        SCOPED_TRACE(saisie.nom);
        chaquePasEnPanne(saisie);
    }
}

// Only the employee's postings: the department's are the same steps on another table.
TEST_F(PannesPersonnel, AProgramKilledWhilePostingLeavesTheStaffAsBeforeOrAsAfter)
{
    for (const char* nom : {"employe", "modification de l'employe", "suppression de l'employe"}) {
        SCOPED_TRACE(nom);
        tueApresChaquePas(programme.saisie(QString::fromUtf8(nom)), QStringLiteral(PERSONNEL_INTERROMPU));
    }
}

TEST_F(PannesPersonnel, TheProgramStartedTwiceOnItsBooksSaysTheyAreOpenElsewhere)
{
    deuxFoisLeProgramme(QStringLiteral(PERSONNEL_INTERROMPU));
}

} // namespace
