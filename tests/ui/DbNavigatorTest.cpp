/*
 * Presses the buttons of a DbNavigator by mouse and keyboard and checks the dataset it steers, and
 * also changes the dataset to check which buttons become enabled. Navigator and dataset are joined
 * through one DataSource, which some tests point at another dataset. The expected button states
 * are written as strings of names, built from the buttonNames table. Confirmations and errors go
 * to scripted dialogs, so a test gives its answers before the click and reads the messages
 * afterwards.
 */
#include "data/DataSource.h"
#include "data/Error.h"
#include "data/Query.h"
#include "data/Table.h"
#include "support/TestDatabase.h"
#include "ui/DbEdit.h"
#include "ui/DbNavigator.h"
#include "ui/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using data::Dataset;
using testsupport::TestDatabase;
using ui::DbNavigator;

namespace {

// enabled() and the check of the tips walk this table, so a button missing here is missed by both.
// Its order is the order of the names in the expected strings.
const std::pair<DbNavigator::Button, const char*> buttonNames[] = {
    {DbNavigator::First, "first"}, {DbNavigator::Prior, "prior"},   {DbNavigator::Next, "next"},
    {DbNavigator::Last, "last"},   {DbNavigator::Insert, "insert"}, {DbNavigator::Delete, "delete"},
    {DbNavigator::Edit, "edit"},   {DbNavigator::Post, "post"},     {DbNavigator::Cancel, "cancel"},
    {DbNavigator::Refresh, "refresh"},
};

// A navigator on the chart of accounts.
class DbNavigatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three accounts give a first, a middle and a last record, which the tests reach as 1, 2
        // and 3.
        db.exec("insert into compte values ('401', 'Fournisseurs', 2)");
        db.exec("insert into compte values ('512', 'Banque', 1)");
        db.exec("insert into compte values ('606', 'Achats', 3)");
        comptes.setName("tb");
        comptes.setDatabaseName("maBase");
        comptes.setTableName("COMPTE");
        comptes.open();
        ds.setDataset(&comptes);
        nav.setDataSource(&ds);
        nav.resize(240, 25);
        nav.show();
    }

    // The enabled buttons, as "first prior …".
    QString enabled() const
    {
        QStringList names;
        for (const auto& [button, name] : buttonNames)
            if (nav.button(button)->isEnabled())
                names << name;
        return names.join(' ');
    }

    // Sends a real mouse click, which a disabled button ignores as it would for a user.
    void click(DbNavigator::Button button) { QTest::mouseClick(nav.button(button), Qt::LeftButton); }

    // The navigator is declared last and so destroyed first, while its data source and the table
    // still exist.
    TestDatabase db;
    ui::ScriptedDialogs dialogs;
    data::Table comptes;
    data::DataSource ds;
    DbNavigator nav;
};

} // namespace

TEST_F(DbNavigatorTest, EnablesTheButtonsThatMakeSenseInEachState)
{
    // These datasets are opened by the cases that need them. The closing cases work on comptes
    // again, so the data source no longer points at one of these locals when they are destroyed.
    data::Table ecritures;  // no entry yet
    ecritures.setDatabaseName("maBase");
    ecritures.setTableName("ECRITURE");
    data::Table lectureSeule;
    lectureSeule.setDatabaseName("maBase");
    lectureSeule.setTableName("COMPTE");
    lectureSeule.setReadOnly(true);
    data::Query soldes;
    soldes.setDatabaseName("maBase");
    soldes.setSql({"select numcpte from compte"});
    data::Query vide;
    vide.setDatabaseName("maBase");
    vide.setSql({"select numcpte from compte where numcpte = 'aucun'"});

    struct Case {
        const char* state;
        std::function<void()> reach;
        const char* enabled;
    };
    // Post and cancel go with Edit and Insert, all the others with browsing. The end counts as
    // known after last(), not after two next() calls, so Next stays enabled on the third record in
    // one case and not in the other. The read-only and query cases move one record on so that
    // First and Prior can show as enabled.
    const Case cases[] = {
        {"inactive", [&] { comptes.close(); }, ""},
        {"no dataset", [&] { ds.setDataset(nullptr); }, ""},
        {"browse at the first record", [] {}, "next last insert delete edit refresh"},
        {"browse in the middle", [&] { comptes.next(); }, "first prior next last insert delete edit refresh"},
        {"browse on the last record before the end is known", [&] { comptes.next(); comptes.next(); },
         "first prior next last insert delete edit refresh"},
        {"browse at the end", [&] { comptes.last(); }, "first prior insert delete edit refresh"},
        {"back at the first record", [&] { comptes.last(); comptes.first(); }, "next last insert delete edit refresh"},
        {"empty", [&] { ecritures.open(); ds.setDataset(&ecritures); }, "insert refresh"},
        {"read-only", [&] { lectureSeule.open(); ds.setDataset(&lectureSeule); lectureSeule.next(); },
         "first prior next last"},
        {"a query's result", [&] { soldes.open(); ds.setDataset(&soldes); soldes.next(); }, "first prior next last"},
        {"an empty query's result", [&] { vide.open(); ds.setDataset(&vide); }, ""},
        {"edit", [&] { comptes.edit(); }, "post cancel"},
        {"insert", [&] { comptes.insert(); }, "post cancel"},
        {"after a cancel", [&] { comptes.edit(); comptes.cancel(); }, "next last insert delete edit refresh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Brings comptes back to browsing its first record after any case. The calls come in
        // whatever state the last case left, so cancel() must accept a closed dataset and open()
        // one already open.
        comptes.cancel();
        comptes.open();
        comptes.first();
        // Needed since several cases point the data source elsewhere, or at nothing.
        ds.setDataset(&comptes);
        c.reach();
        EXPECT_EQ(enabled(), c.enabled);
    }
}

TEST_F(DbNavigatorTest, MovesThroughTheRecords)
{
    const std::pair<DbNavigator::Button, int> cases[] = {
        {DbNavigator::First, 1},
        {DbNavigator::Prior, 1},
        {DbNavigator::Next, 3},
        {DbNavigator::Last, 3},
    };
    for (const auto& [button, recNo] : cases) {
        // Every move starts from the middle record, where all four buttons are enabled: First and
        // Prior both lead to 1, Next and Last both to 3.
        comptes.setRecNo(2);
        click(button);
        EXPECT_EQ(comptes.recNo(), recNo);
    }
    click(DbNavigator::Last);
    // Last has made the end known, so there is nothing left for Next to reach.
    EXPECT_FALSE(nav.button(DbNavigator::Next)->isEnabled());
}

TEST_F(DbNavigatorTest, DeletesOnlyWhenTheUserConfirms)
{
    comptes.next();
    // The answer must be waiting before the click, because the question is asked while the click
    // is handled.
    dialogs.answer({false});
    click(DbNavigator::Delete);
    EXPECT_EQ(dialogs.shown, QStringList{"confirm: Supprimer l'enregistrement ?"});
    EXPECT_EQ(db.scalar("select count(*) from compte").toInt(), 3);
    // After a refusal the current record is still the one that was to be deleted.
    EXPECT_EQ(comptes.fieldByName("numCpte").asString(), "512");

    dialogs.answer({true});
    click(DbNavigator::Delete);
    EXPECT_EQ(db.rows("select numcpte from compte order by numcpte"), (QStringList{"401", "606"}));
    // The record after the deleted one takes its place: 512 is gone, so 606 becomes current.
    EXPECT_EQ(comptes.fieldByName("numCpte").asString(), "606");
}

TEST_F(DbNavigatorTest, InsertsAtTheCurrentRecordEditsPostsAndCancels)
{
    comptes.next();
    click(DbNavigator::Insert);
    EXPECT_EQ(comptes.state(), Dataset::State::Insert);
    // The new record opens at the place of the current one, number 2, instead of at the end.
    EXPECT_EQ(comptes.recNo(), 2);
    comptes.fieldByName("numCpte").setText("411");
    comptes.fieldByName("intituleCpte").setText("Clients");
    click(DbNavigator::Post);
    EXPECT_EQ(comptes.state(), Dataset::State::Browse);
    // The posted record stays current and keeps its place; the dataset does not jump back to 512.
    EXPECT_EQ(comptes.recNo(), 2);
    EXPECT_EQ(db.scalar("select intitulecpte from compte where numcpte = '411'").toString(), "Clients");

    click(DbNavigator::Edit);
    EXPECT_EQ(comptes.state(), Dataset::State::Edit);
    comptes.fieldByName("intituleCpte").setText("Clients divers");
    click(DbNavigator::Cancel);
    EXPECT_EQ(comptes.state(), Dataset::State::Browse);
    // Cancel goes back to the values last posted, so "Clients" and not the "Clients divers" typed
    // since.
    EXPECT_EQ(comptes.fieldByName("intituleCpte").asString(), "Clients");
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(DbNavigatorTest, ARefusedPostShowsTheErrorAndKeepsTheRecordInInsert)
{
    click(DbNavigator::Insert);
    // Fills in the title but not the account number, a field that must have a value, so that the
    // post is refused.
    comptes.fieldByName("intituleCpte").setText("Sans numéro");
    click(DbNavigator::Post);
    EXPECT_EQ(dialogs.shown, QStringList{"error: Le champ 'NUMCPTE' doit avoir une valeur"});
    // The error is shown instead of leaving the click as an exception, and the record stays open
    // with what was typed, so the user can add the number and post again.
    EXPECT_EQ(comptes.state(), Dataset::State::Insert);
    EXPECT_EQ(enabled(), "post cancel");
    EXPECT_EQ(db.scalar("select count(*) from compte").toInt(), 3);
}

TEST_F(DbNavigatorTest, RefreshReadsTheRecordsAgain)
{
    // Going to the end reads all the records before the new row is added, so the dataset cannot
    // come across 707 by simply reading on.
    comptes.last();
    db.exec("insert into compte values ('707', 'Ventes', 4)");
    comptes.first();
    comptes.last();
    // Moving to and fro stays within the records already read; it takes the Refresh button to
    // bring in the fourth.
    EXPECT_EQ(comptes.fieldByName("numCpte").asString(), "606");
    click(DbNavigator::Refresh);
    comptes.last();
    EXPECT_EQ(comptes.fieldByName("numCpte").asString(), "707");
}

TEST_F(DbNavigatorTest, ShowsTheChosenButtonsInTheirOrderWithFrenchTips)
{
    // Lists the tips of the shown buttons from left to right. Sorting by the x position tests
    // where the buttons really stand, not the order of buttonNames.
    const auto tips = [this] {
        QApplication::processEvents();  // lays the row out again
        std::vector<std::pair<int, QString>> shown;
        for (const auto& [button, name] : buttonNames)
            if (!nav.button(button)->isHidden())
                shown.emplace_back(nav.button(button)->x(), nav.button(button)->toolTip());
        std::sort(shown.begin(), shown.end());
        QStringList ordered;
        for (const auto& [x, tip] : shown)
            ordered << tip;
        return ordered.join(',');
    };
    EXPECT_EQ(tips(), "Premier,Précédent,Suivant,Dernier,Insérer,Supprimer,Modifier,Enregistrer,Annuler,Rafraîchir");
    nav.setVisibleButtons(DbNavigator::First | DbNavigator::Prior | DbNavigator::Next | DbNavigator::Last);
    EXPECT_EQ(tips(), "Premier,Précédent,Suivant,Dernier");
    // Taking one button out of the full set leaves the others in their order.
    nav.setVisibleButtons(DbNavigator::allButtons() & ~DbNavigator::Buttons(DbNavigator::Insert));
    EXPECT_EQ(tips(), "Premier,Précédent,Suivant,Dernier,Supprimer,Modifier,Enregistrer,Annuler,Rafraîchir");
}

TEST_F(DbNavigatorTest, IsOneStopOfTheTabOrderWhereTheArrowsPickAButtonAndSpaceOrEnterPressesIt)
{
    QWidget window;
    // Qt's tab order follows the order of creation, so the row lies between the two edits whatever
    // their positions.
    auto* before = new ui::DbEdit(&window);
    auto* row = new DbNavigator(&window);
    auto* after = new ui::DbEdit(&window);
    row->setGeometry(0, 30, 240, 25);
    after->move(0, 60);
    row->setDataSource(&ds);
    window.show();
    QApplication::setActiveWindow(&window);
    before->setFocus();
    QApplication::processEvents();

    struct Step {
        const char* key;
        Qt::Key press;
        Qt::KeyboardModifiers modifiers;
        QWidget* focused;
        DbNavigator::Button keyButton;
        int recNo;
    };
    // One continuous sequence: each step starts from the focus, button and record left by the one
    // before. The arrows also stop on disabled buttons, as on Prior at record 1, and pressing
    // Prior down to record 1 does not move the choice. The row keeps its button while the focus is
    // away, so coming back by Backtab finds Prior again.
    const Step steps[] = {
        {"tab into the row", Qt::Key_Tab, Qt::NoModifier, row, DbNavigator::First, 1},
        {"right", Qt::Key_Right, Qt::NoModifier, row, DbNavigator::Prior, 1},
        {"right again", Qt::Key_Right, Qt::NoModifier, row, DbNavigator::Next, 1},
        {"space", Qt::Key_Space, Qt::NoModifier, row, DbNavigator::Next, 2},
        {"space again", Qt::Key_Space, Qt::NoModifier, row, DbNavigator::Next, 3},
        {"left", Qt::Key_Left, Qt::NoModifier, row, DbNavigator::Prior, 3},
        {"space on prior", Qt::Key_Space, Qt::NoModifier, row, DbNavigator::Prior, 2},
        {"enter on prior", Qt::Key_Return, Qt::NoModifier, row, DbNavigator::Prior, 1},
        {"right to next", Qt::Key_Right, Qt::NoModifier, row, DbNavigator::Next, 1},
        {"the keypad's enter on next", Qt::Key_Enter, Qt::KeypadModifier, row, DbNavigator::Next, 2},
        {"left back to prior", Qt::Key_Left, Qt::NoModifier, row, DbNavigator::Prior, 2},
        {"tab out of the row", Qt::Key_Tab, Qt::NoModifier, after, DbNavigator::Prior, 2},
        {"back into the row", Qt::Key_Backtab, Qt::ShiftModifier, row, DbNavigator::Prior, 2},
        {"back out of the row", Qt::Key_Backtab, Qt::ShiftModifier, before, DbNavigator::Prior, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        // The key goes to whatever has the focus at that moment, as with a real keyboard, so a
        // step that lost the focus makes the following ones fail too.
        QTest::keyClick(QApplication::focusWidget(), s.press, s.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), s.focused);
        EXPECT_EQ(row->keyButton(), s.keyButton);
        EXPECT_EQ(comptes.recNo(), s.recNo);
    }

    // Only shown buttons are picked: without prior, right goes from first to next.
    row->setVisibleButtons(DbNavigator::First | DbNavigator::Next | DbNavigator::Last);
    // The button picked until now was Prior, which has just been hidden, so the choice falls back
    // to First.
    EXPECT_EQ(row->keyButton(), DbNavigator::First);
    row->setFocus();
    QTest::keyClick(row, Qt::Key_Right);
    EXPECT_EQ(row->keyButton(), DbNavigator::Next);
    QTest::keyClick(row, Qt::Key_Right);
    // One press more than needed: the choice stops at Last and does not go round to First.
    QTest::keyClick(row, Qt::Key_Right);
    EXPECT_EQ(row->keyButton(), DbNavigator::Last);
    QTest::keyClick(row, Qt::Key_Space);
    // The space pressed Last, which also makes the end known.
    EXPECT_TRUE(comptes.eof());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Records the books hold as final: a locked record is only looked at, by the navigator, its
// edits and the dataset itself, which says why, while new records may still be made; locked
// rows take no new record either. Each record is asked as it becomes current.
TEST_F(DbNavigatorTest, LockedRecordsAndRowsAreOfferedForLookingOnlyAndRefusedWithTheirReason)
{
    ui::DbEdit intitule;
    intitule.setDataSource(&ds);
    intitule.setFieldName("INTITULECPTE");
    const QString raison = QStringLiteral("Le compte 512 est arrêté");
    // Asked about whichever record is current: it returns the reason for account 512 and none for
    // the others. The same text is then expected in the errors.
    comptes.lockedRecord = [&] {
        return comptes.fieldByName("NUMCPTE").asString() == "512" ? raison : QString();
    };
    ASSERT_EQ(comptes.fieldByName("NUMCPTE").asString(), "401");
    // Record 401 is not locked, so having a lock function in place changes nothing here.
    EXPECT_EQ(enabled(), "next last insert delete edit refresh");
    EXPECT_FALSE(intitule.isReadOnly());
    click(DbNavigator::Next);
    // On the locked 512, Delete and Edit are gone while Insert stays, since the lock concerns this
    // record and not the table.
    EXPECT_EQ(enabled(), "first prior next last insert refresh");
    EXPECT_TRUE(intitule.isReadOnly());
    // The dataset itself must refuse, even when called without the navigator. Each lambda has a
    // type of its own, so both are wrapped in std::function to stand in one list.
    for (const auto& refuse : {std::function<void()>([&] { comptes.edit(); }), std::function<void()>([&] { comptes.remove(); })}) {
        try {
            refuse();
            // Reached when the call did not throw. It records a failure without ending the test,
            // so the remaining checks still run.
            ADD_FAILURE() << "not refused";
        } catch (const data::Error& e) {
            EXPECT_EQ(e.message(), raison);
        }
    }
    EXPECT_EQ(comptes.state(), Dataset::State::Browse);
    click(DbNavigator::Insert);
    EXPECT_EQ(comptes.state(), Dataset::State::Insert);
    // The edit was read-only on 512 and must open up for the new record, which is not locked.
    EXPECT_FALSE(intitule.isReadOnly());
    // Drops the new record, so that the row lock is tested from browsing.
    comptes.cancel();

    comptes.lockedRows = [&] { return raison; };
    // Nothing moves or changes state here, so the event is sent by hand to make the navigator work
    // out its buttons again.
    ds.notify(data::DataEvent::DatasetChanged);
    // With the rows locked, Insert goes as well, while moving and refreshing remain.
    EXPECT_EQ(enabled(), "first prior next last refresh");
    try {
        comptes.append();
        ADD_FAILURE() << "not refused";
    } catch (const data::Error& e) {
        EXPECT_EQ(e.message(), raison);
    }
    // None of the refused calls, nor the cancelled insert, has reached the table.
    EXPECT_EQ(db.rows("select numcpte, intitulecpte from compte order by numcpte"),
              QStringList({"401|Fournisseurs", "512|Banque", "606|Achats"}));
}
