/*
 * Describes the accounting program to the shared posting tests as one Programme value: its schema
 * and sample rows, the queries that dump its books, how to start and stop its data module, and the
 * postings to try. A posting has one function that opens a dataset under an owner and one that
 * brings it to the point of posting or deleting; neither posts, which is left to the caller. The
 * rows listed with it are those that must leave the dump, then those that must appear. The
 * datasets need A_compta, so the program has to be started first.
 */
#include "SaisiesCompta.h"

#include "Au_compta.h"
#include "Cu_compte.h"
#include "Cu_ecriture.h"
#include "Cu_mouvement.h"

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "data/Table.h"

namespace {

using data::Dataset;
using testsupport::taper;

// The entry window: the movements of the entry on which the entries stand.
Dataset& mouvementsDeLEcriture(QObject& owner)
{
    // Everything is made under owner and nothing is deleted here, so the dataset returned must not
    // be used once owner is gone.
    auto* ecriture = ui::DataModule::create<TC_ecriture>(&owner);
    auto* mouvement = ui::DataModule::create<TC_mouvement>(&owner);
    auto* source = new data::DataSource(&owner);
    source->setDataset(ecriture->ensembleCourant());
    mouvement->synchroEcriture(source);
    return *mouvement->ensembleCourant();
}

// The movement of the first entry on account number.
void mouvementSur(Dataset& mouvements, const QString& numero)
{
    // Leaves the dataset standing on the movement found, ready for an edit or a deletion.
    for (mouvements.first(); !mouvements.eof(); mouvements.next())
        if (mouvements.fieldByName(QStringLiteral("NUMCPTE")).asString() == numero)
            return;
    // Stops the test here, as the dataset is now past its last row and the caller would go on to
    // change the wrong thing.
    throw std::runtime_error("no movement on " + numero.toStdString());
}

testsupport::Programme fait()
{
    using testsupport::Saisie;
    testsupport::Programme p;
    p.schema = QStringLiteral("compta/schema.sql");
    p.alias = QStringLiteral("IBCompta");
    // One balanced entry, 1000 on each side. Account 706 has no movement yet, so a line on it must
    // create its totals.
    p.exemple = {
        QStringLiteral("insert into compte values ('101', 'Capital', 2)"),
        QStringLiteral("insert into compte values ('512', 'Banque', 1)"),
        QStringLiteral("insert into compte values ('706', 'Ventes', 4)"),
        QStringLiteral("insert into ecriture values (1, '2025-01-02', 'Apport en capital')"),
        QStringLiteral("insert into mouvement values (1, '512', 1000, 0)"),
        QStringLiteral("insert into mouvement values (1, '101', 0, 1000)"),
    };
    // The totals as the balances read them: an account's rows added up.
    p.dump = {
        QStringLiteral("select 'compte', numcpte, intitulecpte, typecpte from compte"),
        QStringLiteral("select 'ecriture', numecr, dateecr, libelleecr from ecriture"),
        QStringLiteral("select 'mouvement', numecr, numcpte, debit, credit from mouvement"),
        QStringLiteral("select 'regroupement', numecr from regroupement"),
        QStringLiteral("select 'totalcompte', numcpte, sum(debit), sum(credit), sum(mouvements) from totalcompte "
                       "group by numcpte having sum(debit) <> 0 or sum(credit) <> 0 or sum(mouvements) <> 0"),
    };
    p.procedures = {QStringLiteral("IDNOUVELLEECR")};
    p.demarrer = [](std::shared_ptr<data::Engine> engine) {
        A_compta = ui::DataModule::create<TA_compta>(nullptr);
        if (A_compta->creationFailed())
            return false;
        // Closed before the engine is changed, so that the reopening goes through the engine the
        // test passed in.
        A_compta->db->close();
        A_compta->db->setEngine(std::move(engine));
        A_compta->db->open();
        return true;
    };
    // The null check lets it be called twice, or after a failed start, where A_compta is already
    // set.
    p.arreter = [] {
        if (A_compta) {
            A_compta->free();
            A_compta = nullptr;
        }
    };
    // Totals are kept in ten-thousandths: 1000 shows as 10000000. The dump drops accounts whose
    // sums are all zero, so deleting the one movement on 101 removes its totals row and adds none.
    p.saisies = {
        // The number drawn with the record, then the record.
        Saisie{"ecriture",
               [](QObject& owner) -> Dataset& { return *ui::DataModule::create<TC_ecriture>(&owner)->ensembleCourant(); },
               [](Dataset& t) {
                   t.append();
                   // Typed day first as in the window; the dump gives it back as 2025-03-15.
                   taper(t, "DATEECR", QStringLiteral("15/03/2025"));
                   taper(t, "LIBELLEECR", QStringLiteral("Vente au comptant"));
               },
               false, 4, {}, {QStringLiteral("ecriture|%1|2025-03-15|Vente au comptant")}, QStringLiteral("NUMECR")},
        // A line of the entry, with its account's totals.
        Saisie{"mouvement", mouvementsDeLEcriture,
               [](Dataset& t) {
                   // The entry number is not typed, yet the row expected carries 1: it comes from
                   // the entry the movements are tied to.
                   t.append();
                   taper(t, "NUMCPTE", QStringLiteral("706"));
                   // 150 gives a credit total of 1500000, with one movement counted.
                   taper(t, "CREDIT", QStringLiteral("150"));
               },
               false, 2, {}, {QStringLiteral("mouvement|1|706|0|150"), QStringLiteral("totalcompte|706|0|1500000|1")}, {}},
        Saisie{"modification du mouvement", mouvementsDeLEcriture,
               [](Dataset& t) {
                   mouvementSur(t, QStringLiteral("512"));
                   t.edit();
                   // The total goes from 10000000 to 12000000 while the count stays 1: the old
                   // amount has to be taken off, not just the new one added.
                   taper(t, "DEBIT", QStringLiteral("1200"));
               },
               false, 2, {QStringLiteral("mouvement|1|512|1000|0"), QStringLiteral("totalcompte|512|10000000|0|1")},
               {QStringLiteral("mouvement|1|512|1200|0"), QStringLiteral("totalcompte|512|12000000|0|1")}, {}},
        Saisie{"suppression du mouvement", mouvementsDeLEcriture,
               [](Dataset& t) { mouvementSur(t, QStringLiteral("101")); }, true, 2,
               {QStringLiteral("mouvement|1|101|0|1000"), QStringLiteral("totalcompte|101|0|10000000|1")}, {}, {}},
        Saisie{"compte",
               [](QObject& owner) -> Dataset& { return *ui::DataModule::create<TC_compte>(&owner)->ensembleCourant(); },
               [](Dataset& t) {
                   t.append();
                   taper(t, "NUMCPTE", QStringLiteral("411"));
                   taper(t, "INTITULECPTE", QStringLiteral("Clients"));
                   taper(t, "TYPECPTE", QStringLiteral("1"));
               },
               false, 2, {}, {QStringLiteral("compte|411|Clients|1")}, {}},
    };
    return p;
}

} // namespace

const testsupport::Programme& programmeCompta()
{
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const testsupport::Programme p = fait();
    return p;
}
