/*
 * Drives a DbLookupComboBox through real key, wheel and focus events and checks what it does to
 * the dataset behind it. The fixture links two tables: the employee's CODESCE is looked up in
 * SERVICE, and the combo shows the designation found. A choice travels from the combo into the key
 * field, puts the employees in Edit, and reaches the database when the test posts. Most tests
 * therefore look at three things together: the combo's text, the field codeSce and the state of
 * employes. Tests that loop over cases first cancel and move back to a known record where a case
 * may have left an edit open.
 */
#include "data/DataSource.h"
#include "data/Table.h"
#include "support/TestDatabase.h"
#include "support/UserInput.h"
#include "ui/DbEdit.h"
#include "ui/DbLookupComboBox.h"
#include "ui/ScriptedDialogs.h"
#include "ui/UserWheel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <gtest/gtest.h>

using data::Dataset;
using data::Field;
using testsupport::TestDatabase;
using ui::DbLookupComboBox;

namespace {

// Gives the entries by row, so that comparing the result checks their order as well as their
// texts.
QStringList itemsOf(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

// Employees whose department is chosen by its designation.
class DbLookupComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec("insert into service values ('A1', 'Ventes')");
        db.exec("insert into service values ('B2', 'Achats')");
        db.exec("insert into service values ('C3', 'Direction')");
        db.exec("insert into employe values ('001', 'Martin', 6000, 'A1')");
        // ZZ matches no row of service. This employee, record 2, is the way the tests reach a
        // combo with no current entry.
        db.exec("insert into employe values ('002', 'Durand', 5200, 'ZZ')");
        db.exec("insert into employe values ('003', 'Petit', 4800, 'B2')");
        services.setDatabaseName("personnel");
        services.setTableName("SERVICE");
        employes.setDatabaseName("personnel");
        employes.setTableName("EMPLOYE");
        employes.addField("MATRICULE", Field::Type::String, 3).setRequired(true);
        employes.addField("NOM", Field::Type::String, 30);
        employes.addField("SALAIRE", Field::Type::Integer);
        codeSce = &employes.addField("CODESCE", Field::Type::String, 3);
        // The lookup takes the employee's CODESCE, finds the service with that CODE and yields its
        // DESIGNATION: employee 003 holds B2, so the field reads Achats. The combo is bound to
        // this field, yet what it changes is CODESCE.
        employes.addField("DesignationService", Field::Type::String, 50, Field::Kind::Lookup)
            .setLookup(&services, "CODESCE", "CODE", "DESIGNATION");
        services.open();
        employes.open();
        ds.setDataset(&employes);
        bind(*combo);
        window.show();
        // Qt gives the keyboard focus to widgets of the active window, so the tests that rely on
        // setFocus or hasFocus need this.
        QApplication::setActiveWindow(&window);
    }

    // Also used for a second combo made inside a test, which then reads its list from the same
    // services dataset.
    void bind(DbLookupComboBox& c)
    {
        c.setFieldName("DesignationService");
        c.setDataSource(&ds);
    }

    // An edit of the employee's name beside the list, for the focus to go elsewhere.
    ui::DbEdit* nameEdit()
    {
        // The window is the parent and deletes the edit, so callers keep a plain pointer.
        auto* nom = new ui::DbEdit(&window);
        nom->setDataSource(&ds);
        nom->setFieldName("NOM");
        nom->move(0, 60);
        // A child added to a window that is already visible stays hidden until it is shown, and a
        // hidden widget cannot take the focus.
        nom->show();
        return nom;
    }

    // Members are destroyed from the last to the first: the window goes with its combo and edits
    // while the data source and the tables still exist, and the database goes last. Keep the
    // widgets below the data they use.
    TestDatabase db{"morvic/schema.sql", "personnel"};
    ui::ScriptedDialogs dialogs;
    data::Table services;
    data::Table employes;
    data::DataSource ds;
    // Points at the field inside employes. Tests read the department code through it, without
    // going through the combo.
    Field* codeSce = nullptr;
    QWidget window;
    DbLookupComboBox* combo = new DbLookupComboBox(&window);
};

} // namespace

TEST_F(DbLookupComboBoxTest, ListsTheDesignationsAndShowsTheCurrentEmployeesOne)
{
    // The entries come in the order of the services' rows, not sorted by designation, which would
    // put Achats first.
    EXPECT_EQ(itemsOf(*combo), (QStringList{"Ventes", "Achats", "Direction"}));
    EXPECT_EQ(combo->currentText(), "Ventes");
    employes.next();  // a department that does not exist
    // A code without a service clears the combo; the previous employee's Ventes must not stay on
    // show.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->currentText(), "");
    employes.next();
    EXPECT_EQ(combo->currentText(), "Achats");
    employes.close();
    EXPECT_EQ(combo->currentText(), "");
}

TEST_F(DbLookupComboBoxTest, ReadingTheListLeavesTheDepartmentsWhereTheyWere)
{
    // The places build on each other: "second" is one next() after the first() of the case before
    // it.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"first", [this] { services.first(); }},
        {"second", [this] { services.next(); }},
        {"last, end not yet known", [this] { services.setRecNo(3); }},
        {"at the end", [this] { services.last(); }},
    };
    for (const auto& [name, place] : cases) {
        SCOPED_TRACE(name);
        place();
        const int recNo = services.recNo();
        // The record number alone does not tell the last two cases apart. Both stand on record 3,
        // but after last() the dataset also knows that it is at the end, and filling a list must
        // keep that too.
        const bool atEnd = services.eof();
        // A new combo in each pass makes the list be read again from the place just set.
        DbLookupComboBox other;
        bind(other);
        EXPECT_EQ(other.count(), 3);
        EXPECT_EQ(services.recNo(), recNo);
        EXPECT_EQ(services.eof(), atEnd);
    }
}

TEST_F(DbLookupComboBoxTest, ChoosingADesignationSetsTheDepartmentCode)
{
    auto* designation = new ui::DbEdit(&window);
    designation->setDataSource(&ds);
    // The name is written in another case than in addField, and the field is found all the same.
    designation->setFieldName("designationService");
    combo->setFocus();
    // With the list closed, Down goes one entry on: from Ventes to Achats, so the key field goes
    // from A1 to B2.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(employes.state(), Dataset::State::Edit);
    EXPECT_EQ(codeSce->asString(), "B2");
    EXPECT_EQ(combo->currentText(), "Achats");
    // The edit on the lookup field follows at once, before the post, because the designation is
    // worked out again from the new code.
    EXPECT_EQ(designation->text(), "Achats");
    employes.post();
    EXPECT_EQ(db.scalar("select codesce from employe where matricule = '001'").toString(), "B2");
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(DbLookupComboBoxTest, FollowsTheCodeTypedElsewhere)
{
    auto* code = new ui::DbEdit(&window);
    code->setDataSource(&ds);
    code->setFieldName("codeSce");
    code->setFocus();
    // Selecting first makes the typed C3 replace A1 instead of being added to it; both together
    // would not fit the field's 3 characters.
    code->selectAll();
    QTest::keyClicks(code, "C3");
    // Return hands the edit's text to the field, and the combo then follows the field.
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(combo->currentText(), "Direction");
    // What is left after the backspace is the code of no department, so the combo must go back to
    // no entry.
    QTest::keyClick(code, Qt::Key_Backspace);
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(combo->currentIndex(), -1);
}

TEST_F(DbLookupComboBoxTest, ReadOnlyNeitherDropsDownNorChanges)
{
    // The combo may be barred by its own setting or by the key field, since a choice would write
    // to CODESCE and not to the lookup field it is bound to.
    const std::pair<const char*, std::function<void(bool)>> cases[] = {
        {"read-only control", [this](bool on) { combo->setReadOnly(on); }},
        {"read-only key field", [this](bool on) { codeSce->setReadOnly(on); }},
    };
    for (const auto& [name, readOnly] : cases) {
        SCOPED_TRACE(name);
        readOnly(true);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClicks(combo, "Ach");
        // Opening from code is refused as well, not just the keys. Without the bar, the Down or
        // the "Ach" above would have led to Achats.
        combo->showPopup();
        EXPECT_FALSE(combo->view()->isVisible());
        EXPECT_EQ(combo->currentText(), "Ventes");
        EXPECT_EQ(employes.state(), Dataset::State::Browse);
        // Lifts the bar so that the next case tests its own cause alone.
        readOnly(false);
    }
}

TEST_F(DbLookupComboBoxTest, ListsTheDepartmentsReadAgain)
{
    db.exec("insert into service values ('D4', 'Comptabilité')");
    // The row was added straight to the database, so the open services dataset, and with it the
    // list, still has three.
    EXPECT_EQ(combo->count(), 3);
    services.refresh();
    combo->showPopup();
    EXPECT_EQ(itemsOf(*combo), (QStringList{"Ventes", "Achats", "Direction", "Comptabilité"}));
    combo->hidePopup();
    EXPECT_EQ(combo->currentText(), "Ventes");
}

// Turning the wheel over a list without the focus must neither choose an entry nor take the focus.
TEST_F(DbLookupComboBoxTest, TheWheelChangesTheDepartmentOnlyWhenTheListHasTheFocus)
{
    ui::DbEdit* nom = nameEdit();
    struct Case {
        const char* name;
        int recNo;
        bool focused;
        int notches;
        const char* code;
        Dataset::State state;
    };
    // Each record has room to move in the direction turned: record 1 is on the first entry and
    // could go down, record 3 is on Achats and could go up to Ventes. An unwanted change would
    // therefore show.
    const Case cases[] = {
        {"not focused, one notch down", 1, false, -1, "A1", Dataset::State::Browse},
        {"not focused, one notch up", 3, false, 1, "B2", Dataset::State::Browse},
        {"not focused, three notches down", 1, false, -3, "A1", Dataset::State::Browse},
        {"focused, one notch down", 1, true, -1, "B2", Dataset::State::Edit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the edit a focused case leaves open, before the move to another record.
        employes.cancel();
        employes.setRecNo(c.recNo);
        (c.focused ? static_cast<QWidget*>(combo) : nom)->setFocus();
        QApplication::processEvents();
        uitest::turnWheel(*combo, c.notches);
        EXPECT_EQ(combo->hasFocus(), c.focused);
        EXPECT_EQ(employes.state(), c.state);
        EXPECT_EQ(codeSce->asString(), c.code);
        // The entry shown must be the one the record's code leads to, so a combo that scrolled by
        // itself without changing the record fails here.
        EXPECT_EQ(combo->currentIndex(), combo->findText(employes.fieldByName("DesignationService").asString()));
    }
    employes.cancel();
    // The changes stayed in the edit buffer and were cancelled, so the table still holds its first
    // codes.
    EXPECT_EQ(db.rows("select matricule, codesce from employe order by matricule"),
              (QStringList{"001|A1", "002|ZZ", "003|B2"}));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(DbLookupComboBoxTest, WithItsKeysShownEachDepartmentShowsItsCodeBeforeItsDesignation)
{
    // Without a designation the entry is the code alone, with no dash after it.
    db.exec("insert into service values ('D4', null)");
    services.refresh();
    combo->setKeysShown(true);
    EXPECT_EQ(itemsOf(*combo), (QStringList{"A1 — Ventes", "B2 — Achats", "C3 — Direction", "D4"}));
    EXPECT_EQ(combo->currentText(), "A1 — Ventes");
    EXPECT_EQ(combo->recordText(), "A1 — Ventes");
    employes.next();  // a department that does not exist
    EXPECT_EQ(combo->currentIndex(), -1);
    // recordText comes from the record, not from the list, and is empty too when the code has no
    // service.
    EXPECT_EQ(combo->recordText(), "");
    employes.next();
    EXPECT_EQ(combo->currentText(), "B2 — Achats");
    combo->setKeysShown(false);
    EXPECT_EQ(combo->currentText(), "Achats");
    EXPECT_EQ(combo->recordText(), "Achats");
}

namespace {

// Types into a list with the list closed: "\b" is the backspace key, the rest the keys of
// the characters.
void typeInto(DbLookupComboBox* combo, const QString& keys)
{
    // Each split point stands for one backspace, pressed before every part but the first. "Service
    // x\ba" gives "Service x" and "a": the x is typed, taken off, then a is typed.
    const QStringList parts = keys.split(u'\b');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            QTest::keyClick(combo, Qt::Key_Backspace);
        testsupport::type(combo, parts[i]);
    }
}

} // namespace

TEST_F(DbLookupComboBoxTest, TypingWithTheListClosedFindsTheDepartmentByTheStartOfWhatItShows)
{
    // The two designations starting with "Service" make the search go on past the first match:
    // "Service " fits E5 first, and the next letter a leads to F6.
    for (const char* sql : {"insert into service values ('D4', 'Études')", "insert into service values ('E5', 'Service client')",
                            "insert into service values ('F6', 'Service après-vente')"})
        db.exec(sql);
    services.refresh();
    ui::DbEdit* nom = nameEdit();
    struct Case {
        bool keysShown;
        const char* typed;
        const char* code;
    };
    const Case cases[] = {
        {true, "B2", "B2"},
        {true, "b2", "B2"},
        {true, "c3 d", "C3"},
        {true, "dir", "C3"},
        {true, "ACH", "B2"},
        {true, "etu", "D4"},
        {true, "ÉTU", "D4"},
        {true, "Service a", "F6"},
        {true, "service apres-", "F6"},
        {true, "Service c", "E5"},
        {true, " Service a", "F6"},   // a space before anything typed
        {true, "Service x", "E5"},    // nothing starts so: what was found stays
        {true, "Service x\ba", "F6"}, // the backspace key takes the last character off
        {true, "Dira", "C3"},
        {false, "B2", "A1"},          // codes not shown are not looked for
        {false, "Service a", "F6"},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(QStringLiteral("%1, keys %2").arg(typed, c.keysShown ? "shown" : "hidden").toStdString());
        employes.cancel();
        employes.first();
        combo->setKeysShown(c.keysShown);
        // Leaving the list is one of the things that start a new search, so the letters of the
        // previous case do not run into this one.
        nom->setFocus();
        typeInto(combo, typed);
        // Several cases contain a space, so this also holds that a space typed in a search does
        // not drop the list down.
        EXPECT_FALSE(combo->view()->isVisible());
        EXPECT_EQ(codeSce->asString(), c.code);
        // A1 is the code the record starts with. Where it is expected nothing was found, and a
        // search without a match must not open an edit.
        EXPECT_EQ(employes.state(), QString::fromLatin1(c.code) == "A1" ? Dataset::State::Browse : Dataset::State::Edit);
        EXPECT_EQ(combo->currentText(), combo->recordText());
    }
    // Posts what the last case left in the record, so the F6 expected below depends on which case
    // comes last.
    employes.post();
    EXPECT_EQ(db.scalar("select codesce from employe where matricule = '001'").toString(), "F6");
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(DbLookupComboBoxTest, ALetterComposedByAnInputMethodIsTypedText)
{
    db.exec("insert into service values ('D4', 'Études')");
    services.refresh();
    combo->setFocus();
    // Composed letters arrive as a commit string and not as a key press. The É must join the "tu"
    // typed after it: if it were lost, "tu" would match nothing and the code would stay A1.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("É"));
    QApplication::sendEvent(combo, &composed);
    QTest::keyClicks(combo, "tu");
    EXPECT_EQ(codeSce->asString(), "D4");
    EXPECT_FALSE(combo->view()->isVisible());
}

TEST_F(DbLookupComboBoxTest, APauseOrLeavingTheListStartsANewSearch)
{
    ui::DbEdit* nom = nameEdit();
    // After "Dir" on Direction, an "a" that continued the search would make "Dira", which matches
    // nothing and stays on C3. A search begun anew finds Achats, so B2 proves the restart.
    const std::pair<const char*, std::function<void()>> between[] = {
        {"a pause of more than a second", [] { QTest::qWait(1500); }},
        {"the focus gone and back", [&] {
             nom->setFocus();
             combo->setFocus();
             QApplication::processEvents();
         }},
        {"an arrow key", [&] { QTest::keyClick(combo, Qt::Key_Down); }},
    };
    for (const auto& [name, step] : between) {
        SCOPED_TRACE(name);
        employes.cancel();
        employes.first();
        combo->setFocus();
        QTest::keyClicks(combo, "Dir");
        // Stops here if "Dir" was not found, since the step after it would then prove nothing.
        ASSERT_EQ(codeSce->asString(), "C3");
        step();
        QTest::keyClicks(combo, "a");
        EXPECT_EQ(codeSce->asString(), "B2");
    }
}

TEST_F(DbLookupComboBoxTest, F4OrAltDownOpensTheList)
{
    const std::pair<const char*, Qt::KeyboardModifiers> keys[] = {{"F4", Qt::NoModifier}, {"Alt+Down", Qt::AltModifier}};
    for (const auto& [name, modifiers] : keys) {
        SCOPED_TRACE(name);
        combo->setFocus();
        // The key is told by the modifier: none means F4, Alt means Down. Alt is what separates
        // opening the list from plain Down, which would change the department.
        QTest::keyClick(combo, modifiers == Qt::NoModifier ? Qt::Key_F4 : Qt::Key_Down, modifiers);
        EXPECT_TRUE(combo->view()->isVisible());
        combo->hidePopup();
        EXPECT_EQ(codeSce->asString(), "A1");
    }
}

// On an employee whose department is not in the list, a key that would choose an entry by
// its place drops the list down on its first entry, choosing nothing yet: the record stays
// as it was until Enter takes the entry reached in the list, or Escape leaves it so.
TEST_F(DbLookupComboBoxTest, WhileItShowsNoEntryTheFirstKeyDropsTheListDownAndChoosesNothing)
{
    struct Case {
        const char* what;
        Qt::Key key;
        const char* reached;
        std::vector<Qt::Key> inTheList;
        const char* code;
        Dataset::State state;
    };
    // The list opens on Ventes even for End. From there Down and Enter take Achats, hence B2; in
    // the last case Up has nowhere to go and Escape leaves ZZ.
    const Case cases[] = {
        {"down, enter", Qt::Key_Down, "Ventes", {Qt::Key_Return}, "A1", Dataset::State::Edit},
        {"page down, down, enter", Qt::Key_PageDown, "Ventes", {Qt::Key_Down, Qt::Key_Return}, "B2",
         Dataset::State::Edit},
        {"end, up, escape", Qt::Key_End, "Ventes", {Qt::Key_Up, Qt::Key_Escape}, "ZZ", Dataset::State::Browse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        employes.cancel();
        employes.setRecNo(2);
        ASSERT_EQ(combo->currentIndex(), -1);
        combo->setFocus();
        QApplication::processEvents();
        QTest::keyClick(combo, c.key);
        ASSERT_TRUE(combo->view()->isVisible());
        EXPECT_EQ(combo->view()->currentIndex().data().toString(), c.reached);
        EXPECT_EQ(employes.state(), Dataset::State::Browse);
        EXPECT_EQ(codeSce->asString(), "ZZ");
        // While the list is down its view takes the keys, so they are sent there and not to the
        // combo.
        for (Qt::Key k : c.inTheList)
            QTest::keyClick(combo->view(), k);
        EXPECT_FALSE(combo->view()->isVisible());
        EXPECT_EQ(employes.state(), c.state);
        EXPECT_EQ(codeSce->asString(), c.code);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}
