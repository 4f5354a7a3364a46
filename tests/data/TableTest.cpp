/*
 * Drives the dataset classes against a real test database and checks both sides of each change:
 * what the dataset shows, and what a separate SQL query finds stored. Edits follow one path: edit,
 * append or insert opens a record, setText or setValue fills its fields, and post writes it or
 * cancel drops it. Refusals come as data::Error, with French wording meant for the user, and
 * several tests check that a refused record stays open with its values so the same post can be
 * tried again.
 */
#include "data/DataSource.h"
#include "data/Error.h"
#include "data/StoredProc.h"
#include "data/Table.h"
#include "data/Transaction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using data::Dataset;
using data::Field;
using data::Table;
using testsupport::TestDatabase;

namespace {

// Moves the dataset itself and leaves it at its end, so a test that needs a given record
// afterwards must go there again, and checks on the current record belong before the call.
QStringList walk(Dataset& d, const QString& field)
{
    QStringList seen;
    for (d.first(); !d.eof(); d.next())
        seen << d.fieldByName(field).asString();
    return seen;
}

// The accounts go in as 512, 101, 606, which is neither number order (101, 512, 606) nor title
// order (Achats, Banque, Capital), so a table that gave rows back as inserted would fail the order
// checks. The table is left closed because tests set its index, window or read-only flag before
// opening it.
class TableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec("insert into compte values ('512', 'Banque', 1)");
        db.exec("insert into compte values ('101', 'Capital', 2)");
        db.exec("insert into compte values ('606', 'Achats', 3)");
        comptes.setName("tbCompte");
        comptes.setDatabaseName("maBase");
        comptes.setTableName("COMPTE");
    }
    TestDatabase db;
    Table comptes;
};

} // namespace

TEST_F(TableTest, RowsComeInIndexOrderAndFieldsAreFoundWithoutRegardToCase)
{
    comptes.open();
    EXPECT_EQ(walk(comptes, "numCpte"), QStringList({"101", "512", "606"}));
    comptes.close();
    // The empty name before the semicolon is passed over, leaving the title as the one sort field.
    // The table is closed first and opened again to read in the new order.
    comptes.setIndexFieldNames(";intituleCpte");
    comptes.open();
    EXPECT_EQ(walk(comptes, "INTITULECPTE"), QStringList({"Achats", "Banque", "Capital"}));
    EXPECT_EQ(comptes.recordCount(), 3);
    EXPECT_EQ(comptes.fieldByName("typecpte").type(), Field::Type::SmallInt);
    EXPECT_TRUE(comptes.fieldByName("NUMCPTE").isRequired());
    EXPECT_EQ(comptes.fieldByName("NUMCPTE").size(), 10);
}

TEST_F(TableTest, EditPostAndCancelRoundTrip)
{
    comptes.open();
    comptes.first();
    comptes.edit();
    comptes.fieldByName("intituleCpte").setText("Capital social");
    EXPECT_EQ(comptes.state(), Dataset::State::Edit);
    comptes.post();
    EXPECT_EQ(db.scalar("select intitulecpte from compte where numcpte = '101'").toString(), "Capital social");

    // The record just posted is still the current one, so this edit starts from 'Capital social'
    // and cancel must bring back that text, not the 'Capital' of SetUp.
    comptes.edit();
    comptes.fieldByName("intituleCpte").setText("Perdu");
    comptes.cancel();
    EXPECT_EQ(comptes.fieldByName("intituleCpte").asString(), "Capital social");
    EXPECT_EQ(db.scalar("select intitulecpte from compte where numcpte = '101'").toString(), "Capital social");

    comptes.append();
    comptes.fieldByName("numCpte").setText("411");
    comptes.fieldByName("intituleCpte").setText("Clients");
    comptes.fieldByName("typeCpte").setText("1");
    comptes.post();
    EXPECT_EQ(db.scalar("select count(*) from compte").toInt(), 4);
    EXPECT_EQ(comptes.fieldByName("numCpte").asString(), "411");

    // After the post the new account 411 is the current record, so it is the one removed and the
    // count goes from 4 back to 3.
    comptes.remove();
    EXPECT_EQ(db.scalar("select count(*) from compte").toInt(), 3);
}

TEST_F(TableTest, ValuesThatLookLikeSqlAreStoredAsTheyAre)
{
    comptes.open();
    const QStringList texts = {"O'Brien", "'); delete from compte; --", "\"x\" or 1=1"};
    int n = 0;
    for (const QString& text : texts) {
        comptes.append();
        comptes.fieldByName("numCpte").setText(QString("X%1").arg(n++));
        comptes.fieldByName("intituleCpte").setText(text);
        comptes.post();
    }
    // Three accounts from SetUp plus three added here. Had the second text run as SQL instead of
    // being stored, the count would be lower.
    EXPECT_EQ(db.scalar("select count(*) from compte").toInt(), 6);
    // This query is built as text, so a quote in the value has to be doubled: O'Brien is sought as
    // 'O''Brien'. One match per text shows it was stored unchanged.
    for (const QString& text : texts)
        EXPECT_EQ(db.scalar("select count(*) from compte where intitulecpte = '" + QString(text).replace("'", "''") + "'").toInt(), 1)
            << text.toStdString();
}

TEST_F(TableTest, BadInputIsRefusedInFrenchAndLosesNothing)
{
    struct Case {
        const char* field;
        const char* text;
        const char* message;
    };
    // The texts fail in different ways: not a number, a number above the 32767 a small integer can
    // hold, and 11 characters where 10 fit. Messages name the field in capitals although it was
    // asked for in mixed case.
    const Case cases[] = {
        {"typeCpte", "abc", "'abc' n'est pas un nombre entier valide pour le champ 'TYPECPTE'"},
        {"typeCpte", "99999", "99999 est hors des limites du champ 'TYPECPTE' (de -32768 à 32767)"},
        {"numCpte", "12345678901", "Le texte du champ 'NUMCPTE' dépasse 10 caractères"},
    };
    comptes.open();
    comptes.first();
    comptes.edit();
    comptes.fieldByName("intituleCpte").setText("Gardé");
    for (const Case& c : cases) {
        try {
            comptes.fieldByName(c.field).setText(QString::fromUtf8(c.text));
            // Records the failure and lets the loop go on to the remaining cases, where FAIL would
            // leave the test.
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const data::Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(comptes.state(), Dataset::State::Edit);
        EXPECT_EQ(comptes.fieldByName("intituleCpte").asString(), QString::fromUtf8("Gardé"));
    }
    // The refused texts left nothing behind in their fields, so the record can still be posted
    // with its new title.
    comptes.post();
    EXPECT_EQ(db.scalar("select intitulecpte from compte where numcpte = '101'").toString(), QString::fromUtf8("Gardé"));
}

TEST_F(TableTest, PostingWithoutRequiredValueOrWithDuplicateKeyKeepsTheRecordInInsert)
{
    comptes.open();
    // One record goes through three tries: no number, then 512, which SetUp already stored, then
    // 513, which is free. The title is typed once and must survive both refusals.
    comptes.append();
    comptes.fieldByName("intituleCpte").setText("Sans numéro");
    try {
        comptes.post();
        FAIL();
    } catch (const data::Error& e) {
        EXPECT_EQ(e.message(), "Le champ 'NUMCPTE' doit avoir une valeur");
    }
    EXPECT_EQ(comptes.state(), Dataset::State::Insert);
    comptes.fieldByName("numCpte").setText("512");
    try {
        comptes.post();
        FAIL();
    } catch (const data::Error& e) {
        EXPECT_EQ(e.message(), "Cette clé existe déjà : l'enregistrement n'a pas été enregistré");
    }
    EXPECT_EQ(comptes.state(), Dataset::State::Insert);
    EXPECT_EQ(comptes.fieldByName("intituleCpte").asString(), QString::fromUtf8("Sans numéro"));
    comptes.fieldByName("numCpte").setText("513");
    comptes.post();
    EXPECT_EQ(db.scalar("select intitulecpte from compte where numcpte = '513'").toString(), QString::fromUtf8("Sans numéro"));
}

TEST_F(TableTest, AccountWithMovementsCannotBeDeletedButAccount12NeedsNoRow)
{
    db.exec("insert into ecriture values (1, '2024-01-01', 'Apport')");
    db.exec("insert into mouvement values (1, '512', 100, 0)");
    // No account 12 exists in compte, yet the movement is accepted; the insert would throw here if
    // that account needed a row.
    db.exec("insert into mouvement values (1, 12, 0, 100)");
    comptes.setIndexFieldNames("numCpte");
    comptes.open();
    // Record numbers count from 1, so in the order 101, 512, 606 the second is the account that
    // has a movement.
    comptes.setRecNo(2);
    ASSERT_EQ(comptes.fieldByName("numCpte").asString(), "512");
    try {
        comptes.remove();
        FAIL();
    } catch (const data::Error& e) {
        EXPECT_EQ(e.message(), "Le compte 512 a encore des mouvements : supprimez-les d'abord");
    }
    EXPECT_EQ(comptes.recordCount(), 3);
    EXPECT_EQ(db.scalar("select count(*) from compte where numcpte = '512'").toInt(), 1);

    Table ecritures;
    ecritures.setDatabaseName("maBase");
    ecritures.setTableName("ECRITURE");
    ecritures.open();
    try {
        // Both movements name entry 1, the one row of this table, so its removal is refused as
        // well and the row must stay in the dataset.
        ecritures.remove();
        FAIL();
    } catch (const data::Error& e) {
        EXPECT_TRUE(e.message().contains("encore utilisé")) << e.message().toStdString();
    }
    EXPECT_EQ(ecritures.recordCount(), 1);
}

TEST_F(TableTest, MovementsWithoutKeyAreWrittenByRowKeyAndStartAtZero)
{
    db.exec("insert into ecriture values (1, null, null)");
    Table mouvements;
    mouvements.setDatabaseName("maBase");
    mouvements.setTableName("MOUVEMENT");
    mouvements.open();
    for (int i = 0; i < 2; ++i) {
        mouvements.append();
        // The zeros are there as soon as the record is appended, before anything is typed or
        // posted.
        EXPECT_EQ(mouvements.fieldByName("debit").value().toDouble(), 0.0);
        EXPECT_EQ(mouvements.fieldByName("credit").value().toDouble(), 0.0);
        mouvements.fieldByName("numEcr").setValue(1);
        mouvements.fieldByName("numCpte").setText("512");
        mouvements.post();
    }
    // Two identical rows: editing one must change that one only.
    mouvements.first();
    mouvements.edit();
    mouvements.fieldByName("debit").setText("1 234,5");
    mouvements.post();
    // The typed text uses a space between thousands and a decimal comma, and is stored as 1234.5.
    // The other row keeps its 0: an update that found its row by comparing values would have
    // matched both.
    EXPECT_EQ(db.rows("select debit from mouvement order by debit"), QStringList({"0", "1234.5"}));
    mouvements.remove();
    EXPECT_EQ(db.scalar("select count(*) from mouvement").toInt(), 1);
}

TEST_F(TableTest, DetailFollowsItsMasterAndNewRowsTakeTheMastersKey)
{
    db.exec("insert into ecriture values (1, null, 'un')");
    db.exec("insert into ecriture values (2, null, 'deux')");
    db.exec("insert into ecriture values (3, null, 'trois')");
    db.exec("insert into mouvement values (1, '512', 10, 0)");
    db.exec("insert into mouvement values (1, '606', 0, 10)");
    db.exec("insert into mouvement values (3, '512', 5, 0)");
    Table ecritures;
    ecritures.setDatabaseName("maBase");
    ecritures.setTableName("ECRITURE");
    data::DataSource source;
    Table mouvements;
    mouvements.setDatabaseName("maBase");
    mouvements.setTableName("MOUVEMENT");
    // Linked before the data source has a dataset: takes effect once it gets one.
    mouvements.setMasterSource(&source);
    mouvements.setMasterFields("numEcr");
    // Within one entry the rows sort by credit: for entry 1, account 512 with credit 0 comes
    // before account 606 with credit 10.
    mouvements.setIndexFieldNames("numEcr;credit");
    mouvements.open();
    EXPECT_TRUE(mouvements.isEmpty());
    ecritures.open();
    source.setDataset(&ecritures);
    EXPECT_EQ(walk(mouvements, "numCpte"), QStringList({"512", "606"}));
    // Moving the master to entry 2 is enough to read the detail again; that entry has no movements
    // yet.
    ecritures.next();
    EXPECT_TRUE(mouvements.isEmpty());
    mouvements.append();
    // The key comes from the master's current record without being typed, so the movement for 701
    // belongs to entry 2. The last query of the test confirms it was stored that way.
    EXPECT_EQ(mouvements.fieldByName("numEcr").asInteger(), 2);
    mouvements.fieldByName("numCpte").setText("701");
    mouvements.post();
    ecritures.next();
    EXPECT_EQ(walk(mouvements, "numCpte"), QStringList({"512"}));
    ecritures.first();
    EXPECT_EQ(walk(mouvements, "debit"), QStringList({"10", "0"}));
    EXPECT_EQ(db.scalar("select numecr from mouvement where numcpte = '701'").toInt(), 2);
}

TEST_F(TableTest, AfterInsertNumbersANewEntryBeforeItIsPosted)
{
    db.exec("insert into ecriture values (7, null, null)");
    Table ecritures;
    ecritures.setDatabaseName("maBase");
    ecritures.setTableName("ECRITURE");
    data::StoredProc idNouvelleEcr;
    idNouvelleEcr.setDatabaseName("maBase");
    idNouvelleEcr.setProcName("IDNOUVELLEECR");
    // Runs within append, once the new record can take values, so the number is in the field
    // before the user types anything. The record stays in Insert and is not written by this.
    ecritures.afterInsert = [&](Dataset& d) {
        idNouvelleEcr.execProc();
        d.fieldByName("numEcr").setValue(idNouvelleEcr.paramByName("idNew").value());
    };
    ecritures.open();
    ecritures.append();
    const int first = ecritures.fieldByName("numEcr").asInteger();
    EXPECT_GT(first, 7);
    EXPECT_EQ(ecritures.state(), Dataset::State::Insert);
    // Dropping the record does not give its number back: the next append must get a higher one.
    // Code that numbers entries this way has to accept gaps.
    ecritures.cancel();
    ecritures.append();
    ecritures.fieldByName("libelleEcr").setText("Loyer");
    ecritures.fieldByName("dateEcr").setText("31/01/2024");
    ecritures.post();
    const int second = ecritures.fieldByName("numEcr").asInteger();
    EXPECT_GT(second, first);
    EXPECT_EQ(db.scalar("select libelleecr from ecriture where numecr = " + QString::number(second)).toString(), "Loyer");
    // The date is typed day first and shown again the same way after the post.
    EXPECT_EQ(ecritures.fieldByName("dateEcr").displayText(), "31/01/2024");
}

TEST_F(TableTest, ReadOnlyTableRefusesEveryChange)
{
    comptes.setReadOnly(true);
    comptes.open();
    EXPECT_THROW(comptes.edit(), data::Error);
    EXPECT_THROW(comptes.append(), data::Error);
    EXPECT_THROW(comptes.remove(), data::Error);
    // The flag is changed while the table is closed, and the edit after reopening shows that the
    // earlier refusals left nothing behind.
    comptes.close();
    comptes.setReadOnly(false);
    comptes.open();
    comptes.edit();
    EXPECT_EQ(comptes.state(), Dataset::State::Edit);
}

TEST_F(TableTest, UnknownIndexFieldIsAnErrorThatLeavesTheTableClosed)
{
    comptes.setIndexFieldNames("numCpte;pasLa");
    try {
        comptes.open();
        FAIL();
    } catch (const data::Error& e) {
        EXPECT_EQ(e.message(), "Champ 'pasLa' introuvable dans 'COMPTE'");
    }
    // The error comes out of open itself, and one unknown name is enough although numCpte exists.
    // A table left half open would report itself active here.
    EXPECT_FALSE(comptes.isActive());
}

TEST_F(TableTest, TextLengthIsCountedInCharactersNotBytes)
{
    // Ten letters that take two bytes each in UTF-8, 20 bytes in all: a limit of 10 counted in
    // bytes would refuse them.
    const QString tenAccents = QString::fromUtf8("éèêëàâäôöû");
    comptes.open();
    comptes.append();
    comptes.fieldByName("numCpte").setText(tenAccents);
    comptes.post();
    EXPECT_EQ(db.scalar("select numcpte from compte where char_length(numcpte) = 10").toString(), tenAccents);
    comptes.edit();
    // The eleventh character is refused, and the field keeps the ten it had.
    EXPECT_THROW(comptes.fieldByName("numCpte").setText(tenAccents + "x"), data::Error);
    EXPECT_EQ(comptes.fieldByName("numCpte").asString(), tenAccents);
}

// A record inserted where the user stands takes its place in the table's order once
// posted, among the rows read so far or the next ones, read on for it; one whose place lies
// further among rows not read yet stays where it was put until the rows are read again,
// the cursor never giving it a second time.
TEST_F(TableTest, AnInsertedRowTakesItsPlaceInTheOrderAndIsNotReadTwice)
{
    for (const char* n : {"700", "701", "702", "703", "704", "705"})
        db.exec(QString("insert into compte values ('%1', 'Compte %1', 4)").arg(n));
    const QStringList enOrdre = {"101", "512", "606", "700", "701", "702", "703", "703b", "704", "705"};
    struct Cas {
        const char* quoi;
        int fenetre;  // rows held at least behind the current record
        bool toutLu;  // every row read before the insert
        int recNo;
        QStringList vus;
    };
    for (const Cas& c : {Cas{"among the rows read", 4096, true, 8, enOrdre},
                         Cas{"among the next rows, read on for it", 4096, false, 8, enOrdre},
                         Cas{"further among the rows not read", 2, false, 2,
                             {"101", "703b", "512", "606", "700", "701", "702", "703", "704", "705"}}}) {
        SCOPED_TRACE(c.quoi);
        // The cases share one database, so the row posted by the previous round goes first;
        // otherwise the post would meet a duplicate key. In the first round nothing matches.
        db.exec("delete from compte where numcpte = '703b'");
        comptes.close();
        comptes.setWindowRows(c.fenetre);
        comptes.open();
        // Going to the last record reads the whole table, so the place of 703b lies among rows
        // already held.
        if (c.toutLu)
            comptes.last();
        comptes.first();
        comptes.next();
        // The current record is 512, and the new row goes in just before it, at position 2. Once
        // posted it moves to 8, after 703, in the first two cases; with the small window it stays
        // at 2.
        comptes.insert();
        comptes.fieldByName("numCpte").setText("703b");
        comptes.post();
        EXPECT_EQ(comptes.fieldByName("numCpte").asString(), "703b");
        EXPECT_EQ(comptes.recNo(), c.recNo);
        EXPECT_EQ(walk(comptes, "numCpte"), c.vus);
        // Reading again gives the order of the database, so the row that had stayed at position 2
        // now comes after 703 too.
        comptes.refresh();
        EXPECT_EQ(walk(comptes, "numCpte"), enOrdre);
    }
}

// New entries typed one after the other, each inserted where the user stands, follow each
// other in number order.
TEST_F(TableTest, NewEntriesInsertedOneAfterTheOtherComeInNumberOrder)
{
    db.exec("insert into ecriture values (15, '2024-01-10', 'Vente')");
    Table ecritures;
    ecritures.setName("tbEcriture");
    ecritures.setDatabaseName("maBase");
    ecritures.setTableName("ECRITURE");
    ecritures.open();
    // Each insert lands before the current record, which is the entry just posted: 17 goes in
    // ahead of 16, then moves behind it on posting. If rows stayed where they were put, the walk
    // would give 20, 19, 18, 17, 16, 15.
    for (int n = 16; n <= 20; ++n) {
        ecritures.insert();
        ecritures.fieldByName("numEcr").setValue(n);
        ecritures.fieldByName("libelleEcr").setText(QString("Pièce %1").arg(n));
        ecritures.post();
        EXPECT_EQ(ecritures.fieldByName("numEcr").asInteger(), n);
    }
    EXPECT_EQ(walk(ecritures, "numEcr"), QStringList({"15", "16", "17", "18", "19", "20"}));
}

TEST_F(TableTest, WriteMeetingAnotherUsersLockFailsClearlyAndKeepsTheEdit)
{
    data::Connection other;
    other.setDatabaseName("autrePoste");
    other.setParams({db.path(), "SYSDBA", {}});
    other.open();
    // The update below stays uncommitted until the rollback, and that keeps account 512 locked
    // against the table's own connection.
    auto work = std::make_unique<data::Transaction>(other);
    other.execute("update compte set intitulecpte = 'Verrou' where numcpte = '512'");

    comptes.setIndexFieldNames("numCpte");
    comptes.open();
    // In number order the second record is 512, the locked one; another record would post without
    // meeting the lock.
    comptes.setRecNo(2);
    comptes.edit();
    comptes.fieldByName("intituleCpte").setText("Banque populaire");
    try {
        comptes.post();
        FAIL();
    } catch (const data::Error& e) {
        EXPECT_EQ(e.message(), "L'enregistrement est en cours de modification par un autre utilisateur ; réessayez plus tard");
    }
    EXPECT_EQ(comptes.state(), Dataset::State::Edit);
    // Frees the account and undoes 'Verrou'. The second post then writes the text typed before the
    // refusal, with no new edit.
    work->rollback();
    comptes.post();
    EXPECT_EQ(db.scalar("select intitulecpte from compte where numcpte = '512'").toString(), "Banque populaire");
}
