/*
 * Checks what becomes of an unfinished record when its table moves, closes, refreshes or starts
 * another one. Typed changes are posted, while a new record holding only what the program put in
 * is dropped. The fixture links a table of movements to a table of entries through a data source,
 * so leaving an entry first has to settle the movement being typed. If that movement can't be
 * posted, the error reaches the caller and both tables stay where they were. Results are mostly
 * read from the database itself, which doesn't contain unposted records.
 */
#include "data/DataSource.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "data/Query.h"
#include "data/StoredProc.h"
#include "data/Table.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>

using data::DataSource;
using data::Dataset;
using data::Table;
using testsupport::TestDatabase;

namespace {

// An entry window's datasets: the entries, whose new record draws its number as the
// program does after insert, and their movements, linked on numEcr.
class EntryWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec("insert into ecriture values (1, '2024-01-10', 'Vente')");
        db.exec("insert into ecriture values (2, '2024-01-11', 'Achat')");
        db.exec("insert into mouvement values (1, '411', 100, 0)");
        db.exec("insert into mouvement values (1, '707', 0, 100)");
        ecritures.setName("tbEcriture");
        ecritures.setDatabaseName("maBase");
        ecritures.setTableName("ECRITURE");
        ecritures.setIndexFieldNames("numEcr");
        // Runs on each append and fills NUMECR from the stored procedure's output. A value set
        // here must leave the record unmodified, or abandoned new entries would be written.
        ecritures.afterInsert = [](Dataset& d) {
            data::StoredProc idNouvelle;
            idNouvelle.setDatabaseName("maBase");
            idNouvelle.setProcName("IDNOUVELLEECR");
            idNouvelle.execProc();
            d.fieldByName("NUMECR").setValue(idNouvelle.paramByName("IDNEW").value());
        };
        ecritures.open();
        dsEcriture.setDataset(&ecritures);
        mouvements.setName("tbMouvement");
        mouvements.setDatabaseName("maBase");
        mouvements.setTableName("MOUVEMENT");
        // Within entry 1, sorting by credit puts account 411 (credit 0) before 707 (credit 100),
        // so 411 is the current movement after opening.
        mouvements.setIndexFieldNames("numEcr;credit");
        mouvements.setMasterSource(&dsEcriture);
        mouvements.setMasterFields("numEcr");
        mouvements.open();
    }

    int entries() { return db.scalar("select count(*) from ecriture").toInt(); }

    // Destruction runs in reverse order: the detail goes first, then the source it follows, then
    // the master, and the database last.
    TestDatabase db;
    Table ecritures;
    DataSource dsEcriture;
    Table mouvements;
};

} // namespace

TEST_F(EntryWindow, LeavingARecordPostsWhatWasTypedAndCancelsWhatOnlyTheProgramPutIn)
{
    struct Path {
        const char* name;
        std::function<void(Table&)> leave;
    };
    // The last path cancels the record it starts, so that the one being left is the only one that
    // could add a row.
    const Path paths[] = {
        {"move", [](Table& t) { t.first(); }},
        {"close", [](Table& t) { t.close(); }},
        {"refresh", [](Table& t) { t.refresh(); }},
        {"change of index", [](Table& t) { t.setIndexFieldNames("dateEcr"); }},
        {"new record", [](Table& t) { t.append(); t.cancel(); }},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        // The close path leaves the table closed and the index path leaves it sorted by date, so
        // both are put back before the next use.
        if (!ecritures.isActive())
            ecritures.open();
        ecritures.setIndexFieldNames("numEcr");

        ecritures.append();
        ASSERT_FALSE(ecritures.fieldByName("NUMECR").isNull());
        // NUMECR is filled, yet the record counts as unmodified because the value came from
        // afterInsert.
        EXPECT_FALSE(ecritures.isModified());
        const int before = entries();
        p.leave(ecritures);
        EXPECT_EQ(entries(), before) << "an entry holding only its drawn number was written";

        if (!ecritures.isActive())
            ecritures.open();
        ecritures.append();
        // Typing a label makes the record worth posting. The label carries the path's name, so the
        // count of 1 concerns this path alone.
        ecritures.fieldByName("LIBELLEECR").setText(QString("Saisie %1").arg(p.name));
        p.leave(ecritures);
        EXPECT_EQ(db.scalar(QString("select count(*) from ecriture where libelleecr = 'Saisie %1'").arg(p.name)).toInt(), 1);
    }
}

TEST_F(EntryWindow, AnEditLeftUnchangedWritesNothing)
{
    ecritures.edit();
    ecritures.next();
    ecritures.prior();
    mouvements.edit();
    // Writing back the value already held goes through setValue without changing the record's
    // content.
    mouvements.fieldByName("DEBIT").setValue(mouvements.fieldByName("DEBIT").value());
    EXPECT_NO_THROW(mouvements.first());
    EXPECT_EQ(db.rows("select numecr, libelleecr from ecriture order by numecr"), QStringList({"1|Vente", "2|Achat"}));
    EXPECT_EQ(db.rows("select numcpte, debit from mouvement order by numcpte"), QStringList({"411|100", "707|0"}));
}

TEST_F(EntryWindow, AMasterStaysWhereItIsWhileItsDetailCannotPost)
{
    // A line of entry 1 with a debit but no account: the movement cannot be written.
    mouvements.append();
    mouvements.fieldByName("DEBIT").setText("25");
    // The test didn't set this number: the new movement took it from the entry that is current in
    // the master.
    ASSERT_EQ(mouvements.fieldByName("NUMECR").asInteger(), 1);

    struct Move {
        const char* name;
        std::function<void()> step;
    };
    const Move moves[] = {
        {"next", [&] { ecritures.next(); }},
        {"last", [&] { ecritures.last(); }},
        {"refresh", [&] { ecritures.refresh(); }},
        {"new entry", [&] { ecritures.append(); }},
        {"close", [&] { ecritures.close(); }},
    };
    // Each refused step must leave both tables as they were, because the next step starts from the
    // same pending movement.
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        try {
            m.step();
            ADD_FAILURE() << "the master moved";
        } catch (const data::Error& e) {
            // The error comes from the detail's missing account, although the call was made on the
            // master.
            EXPECT_EQ(e.message(), data::msg::requiredField.arg("NUMCPTE"));
        }
        EXPECT_TRUE(ecritures.isActive());
        EXPECT_EQ(ecritures.state(), Dataset::State::Browse);
        EXPECT_EQ(ecritures.fieldByName("NUMECR").asInteger(), 1);
        EXPECT_EQ(mouvements.state(), Dataset::State::Insert);
        EXPECT_EQ(mouvements.fieldByName("DEBIT").asFloat(), 25.0);
    }

    // Once the line is whole, the move posts it under its own entry, then goes on.
    mouvements.fieldByName("NUMCPTE").setText("512");
    ecritures.next();
    EXPECT_EQ(ecritures.fieldByName("NUMECR").asInteger(), 2);
    // The movement was posted before the master moved, so it belongs to entry 1 and not to entry
    // 2.
    EXPECT_EQ(db.rows("select numecr from mouvement where numcpte = '512'"), QStringList{"1"});
    // Entry 2 has no movements, so the detail follows its master to an empty set.
    EXPECT_TRUE(mouvements.isEmpty());
}

TEST_F(EntryWindow, DeletingAMasterFirstPostsTheLineBeingTyped)
{
    mouvements.append();
    mouvements.fieldByName("NUMCPTE").setText("512");
    mouvements.fieldByName("DEBIT").setText("25");
    // The entry still has movements: the books refuse its deletion, and the typed line is kept.
    EXPECT_THROW(ecritures.remove(), data::Error);
    // The two movements of the fixture plus the typed one make three: the post came before the
    // refused deletion and isn't undone by it.
    EXPECT_EQ(db.scalar("select count(*) from mouvement where numecr = 1").toInt(), 3);
    EXPECT_EQ(mouvements.state(), Dataset::State::Browse);
}
