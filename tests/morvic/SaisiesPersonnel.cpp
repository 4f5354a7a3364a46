/*
 * Describes the staff program to the fault tests: the books to start from, how to start and stop
 * its module, and the postings to try with the rows each one removes and adds. fait() fills that
 * description and programmePersonnel() hands out the single copy. A posting opens its dataset,
 * finds or appends a record and types into it, but does not post, which is left to the caller.
 */
#include "SaisiesPersonnel.h"

#include "Au_morvic.h"
#include "Cu_employe.h"
#include "Cu_service.h"

#include "data/Connection.h"
#include "data/Field.h"
#include "data/Table.h"

#include <stdexcept>

namespace {

using data::Dataset;
using testsupport::taper;

// The controller is made for owner and the reference points into it, so the dataset may be used
// only while owner lives.
Dataset& employes(QObject& owner)
{
    return *ui::DataModule::create<TC_employe>(&owner)->ensembleCourant();
}

// Leaves t on the employee with this number. It throws when there is none, so that an edit or a
// deletion cannot fall on another row.
void employe(Dataset& t, const QString& matricule)
{
    for (t.first(); !t.eof(); t.next())
        if (t.fieldByName(QStringLiteral("MATRICULE")).asString() == matricule)
            return;
    throw std::runtime_error("no employee " + matricule.toStdString());
}

testsupport::Programme fait()
{
    using testsupport::Saisie;
    testsupport::Programme p;
    p.schema = QStringLiteral("morvic/schema.sql");
    p.alias = QStringLiteral("IBmorvic");
    // The departments come first, as the employees refer to their codes.
    p.exemple = {
        QStringLiteral("insert into service values ('INF', 'Informatique')"),
        QStringLiteral("insert into service values ('CPT', 'Comptabilité')"),
        QStringLiteral("insert into employe values ('001', 'Martin', 5000, 'INF')"),
        QStringLiteral("insert into employe values ('002', 'Durand', 7000, 'CPT')"),
    };
    // Each row starts with the name of its table, so rows of both tables can be told apart in one
    // list, as in "employe|001|Martin|5000|INF".
    p.dump = {
        QStringLiteral("select 'employe', matricule, nom, salaire, codesce from employe"),
        QStringLiteral("select 'service', code, designation from service"),
    };
    p.demarrer = [](std::shared_ptr<data::Engine> engine) {
        A_morvic = ui::DataModule::create<TA_morvic>(nullptr);
        if (A_morvic->creationFailed())
            return false;
        // The module opens its own connection when made. It is closed before the engine is
        // replaced, then opened again so that what follows goes through the engine given.
        A_morvic->db->close();
        A_morvic->db->setEngine(std::move(engine));
        A_morvic->db->open();
        return true;
    };
    // Also serves after a start that returned false, as A_morvic is still set then. A second call
    // does nothing.
    p.arreter = [] {
        if (A_morvic) {
            A_morvic->free();
            A_morvic = nullptr;
        }
    };
    // The two row lists give what the posting takes away and what it puts in: the change to 001
    // removes its line at 5000 in INF and adds the one at 5200 in CPT. The kill test looks
    // postings up by these names, so both must change together.
    p.saisies = {
        Saisie{"employe", employes,
               [](Dataset& t) {
                   t.append();
                   taper(t, "MATRICULE", QStringLiteral("003"));
                   taper(t, "NOM", QStringLiteral("Petit"));
                   taper(t, "SALAIRE", QStringLiteral("4500"));
                   taper(t, "CODESCE", QStringLiteral("INF"));
               },
               false, 2, {}, {QStringLiteral("employe|003|Petit|4500|INF")}, {}},
        Saisie{"modification de l'employe", employes,
               [](Dataset& t) {
                   employe(t, QStringLiteral("001"));
                   t.edit();
                   taper(t, "SALAIRE", QStringLiteral("5200"));
                   taper(t, "CODESCE", QStringLiteral("CPT"));
               },
               false, 2, {QStringLiteral("employe|001|Martin|5000|INF")}, {QStringLiteral("employe|001|Martin|5200|CPT")}, {}},
        Saisie{"suppression de l'employe", employes, [](Dataset& t) { employe(t, QStringLiteral("002")); }, true, 2,
               {QStringLiteral("employe|002|Durand|7000|CPT")}, {}, {}},
        Saisie{"service",
               [](QObject& owner) -> Dataset& { return *ui::DataModule::create<TC_service>(&owner)->ensembleCourant(); },
               [](Dataset& t) {
                   t.append();
                   taper(t, "CODE", QStringLiteral("VEN"));
                   taper(t, "DESIGNATION", QStringLiteral("Ventes"));
               },
               false, 2, {}, {QStringLiteral("service|VEN|Ventes")}, {}},
    };
    return p;
}

} // namespace

const testsupport::Programme& programmePersonnel()
{
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const testsupport::Programme p = fait();
    return p;
}
