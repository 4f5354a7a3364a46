/*
 * Drives a lookup combo box bound to an employee's department, shown by designation and stored by
 * code. SetUp fills both tables, defines the lookup field and opens them, then binds the combo
 * through a data source that the tests' edits share. Each test changes one side, the record, the
 * list's table or the control, and checks the others: text and index in the combo, code in the
 * record, rows in the database. The second employee's code ZZ names no department, which gives the
 * case with nothing selected.
 */
#include "data/DataSource.h"
#include "data/Table.h"
#include "support/TestDatabase.h"
#include "ui/DbEdit.h"
#include "ui/DbLookupComboBox.h"
#include "ui/ScriptedDialogs.h"
#include "ui/UserWheel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using data::Dataset;
using data::Field;
using testsupport::TestDatabase;
using ui::DbLookupComboBox;

namespace {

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
    // The rows go in before the tables open, so Martin, with code A1, is current when a test
    // starts and the combo shows Ventes.
    void SetUp() override
    {
        db.exec("insert into service values ('A1', 'Ventes')");
        db.exec("insert into service values ('B2', 'Achats')");
        db.exec("insert into service values ('C3', 'Direction')");
        db.exec("insert into employe values ('001', 'Martin', 6000, 'A1')");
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
        // For the current employee, finds the service row whose CODE equals CODESCE and gives its
        // DESIGNATION: A1 gives Ventes, ZZ gives nothing.
        employes.addField("DesignationService", Field::Type::String, 50, Field::Kind::Lookup)
            .setLookup(&services, "CODESCE", "CODE", "DESIGNATION");
        services.open();
        employes.open();
        ds.setDataset(&employes);
        bind(*combo);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    void bind(DbLookupComboBox& c)
    {
        c.setFieldName("DesignationService");
        c.setDataSource(&ds);
    }

    // Members are destroyed in reverse order: window, with the combo it owns, goes first, then the
    // data source and the tables, and the database last.
    TestDatabase db{"morvic/schema.sql", "personnel"};
    ui::ScriptedDialogs dialogs;
    data::Table services;
    data::Table employes;
    data::DataSource ds;
    Field* codeSce = nullptr;
    QWidget window;
    DbLookupComboBox* combo = new DbLookupComboBox(&window);
};

} // namespace

TEST_F(DbLookupComboBoxTest, ListsTheDesignationsAndShowsTheCurrentEmployeesOne)
{
    EXPECT_EQ(itemsOf(*combo), (QStringList{"Ventes", "Achats", "Direction"}));
    EXPECT_EQ(combo->currentText(), "Ventes");
    employes.next();  // a department that does not exist
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->currentText(), "");
    employes.next();
    EXPECT_EQ(combo->currentText(), "Achats");
    employes.close();
    EXPECT_EQ(combo->currentText(), "");
}

TEST_F(DbLookupComboBoxTest, ReadingTheListLeavesTheDepartmentsWhereTheyWere)
{
    // The cases run on from each other: next() goes from record 1 of the first case to 2. The last
    // two both stand on record 3 and differ in eof().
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
        const bool atEnd = services.eof();
        // A combo that fills its list from services must leave that table on the same record with
        // the same end flag.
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
    designation->setFieldName("designationService");
    combo->setFocus();
    // Down goes from Ventes to Achats, the next item. The combo writes the key B2 into CODESCE,
    // and the edit on the lookup field follows although nothing was typed there.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(employes.state(), Dataset::State::Edit);
    EXPECT_EQ(codeSce->asString(), "B2");
    EXPECT_EQ(combo->currentText(), "Achats");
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
    code->selectAll();
    QTest::keyClicks(code, "C3");
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(combo->currentText(), "Direction");
    // What Backspace leaves is no department's code, so the combo must drop Direction instead of
    // keeping the last match.
    QTest::keyClick(code, Qt::Key_Backspace);
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(combo->currentIndex(), -1);
}

TEST_F(DbLookupComboBoxTest, ReadOnlyNeitherDropsDownNorChanges)
{
    // Either lock is enough: on the control, or on CODESCE, the field a choice would write. Each
    // is lifted at the end of its turn so that the next is tested alone.
    const std::pair<const char*, std::function<void(bool)>> cases[] = {
        {"read-only control", [this](bool on) { combo->setReadOnly(on); }},
        {"read-only key field", [this](bool on) { codeSce->setReadOnly(on); }},
    };
    for (const auto& [name, readOnly] : cases) {
        SCOPED_TRACE(name);
        readOnly(true);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        combo->showPopup();
        EXPECT_FALSE(combo->view()->isVisible());
        EXPECT_EQ(combo->currentText(), "Ventes");
        EXPECT_EQ(employes.state(), Dataset::State::Browse);
        readOnly(false);
    }
}

TEST_F(DbLookupComboBoxTest, ListsTheDepartmentsReadAgain)
{
    db.exec("insert into service values ('D4', 'Comptabilité')");
    EXPECT_EQ(combo->count(), 3);
    // The row went straight into the database, so the combo still counts three; refresh() makes
    // the table read it, and the list is checked once opened.
    services.refresh();
    combo->showPopup();
    EXPECT_EQ(itemsOf(*combo), (QStringList{"Ventes", "Achats", "Direction", "Comptabilité"}));
    combo->hidePopup();
    EXPECT_EQ(combo->currentText(), "Ventes");
}

TEST_F(DbLookupComboBoxTest, TheWheelChangesTheDepartmentOnlyWhenTheListHasTheFocus)
{
    auto* nom = new ui::DbEdit(&window);
    nom->setDataSource(&ds);
    nom->setFieldName("NOM");
    nom->move(0, 60);
    nom->show();
    struct Case {
        const char* name;
        int recNo;
        bool focused;
        int notches;
        const char* code;
        Dataset::State state;
    };
    // Every start leaves room to move, so an unchanged code shows that the wheel was ignored: one
    // notch up from B2 would give A1, one down from A1 gives B2.
    const Case cases[] = {
        {"not focused, one notch down", 1, false, -1, "A1", Dataset::State::Browse},
        {"not focused, one notch up", 3, false, 1, "B2", Dataset::State::Browse},
        {"not focused, three notches down", 1, false, -3, "A1", Dataset::State::Browse},
        {"focused, one notch down", 1, true, -1, "B2", Dataset::State::Edit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        employes.cancel();
        employes.setRecNo(c.recNo);
        (c.focused ? static_cast<QWidget*>(combo) : nom)->setFocus();
        QApplication::processEvents();
        uitest::turnWheel(*combo, c.notches);
        // A plain QComboBox may take the focus when the wheel turns over it; here the focus must
        // stay where it was.
        EXPECT_EQ(combo->hasFocus(), c.focused);
        EXPECT_EQ(employes.state(), c.state);
        EXPECT_EQ(codeSce->asString(), c.code);
        EXPECT_EQ(combo->currentIndex(), combo->findText(employes.fieldByName("DesignationService").asString()));
    }
    employes.cancel();
    EXPECT_EQ(db.rows("select matricule, codesce from employe order by matricule"),
              (QStringList{"001|A1", "002|ZZ", "003|B2"}));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}
