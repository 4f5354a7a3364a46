/*
 * Drives a ui::DbCtrlGrid over a test database and checks that its panels, its live controls and
 * the dataset's cursor stay together. The fixture inserts six employees and ties the grid to their
 * table through one DataSource; the tests then move the cursor from the program, by mouse, keys,
 * wheel or scroll bar, and read back panelTexts, currentPanel and recNo. Typed text goes from a
 * live control to its field and reaches the database when the record is posted, which the SQL
 * checks look at. Several tables of cases are one continuous walk, so their order matters.
 */
#include "data/DataSource.h"
#include "data/Messages.h"
#include "data/Query.h"
#include "data/Table.h"
#include "support/CaseName.h"
#include "support/TestDatabase.h"
#include "support/UserInput.h"
#include "ui/DbCtrlGrid.h"
#include "ui/DbEdit.h"
#include "ui/DbLookupComboBox.h"
#include "ui/ScriptedDialogs.h"
#include "ui/UserWheel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using data::Dataset;
using data::Field;
using testsupport::TestDatabase;

namespace {

// The tests compute their points from this: panel p is taken to start at y = p * 37, so the third
// one covers 74 to 110.
constexpr int panelHeight = 37;

// Declares the employees' table as the staff windows use it, with the department's designation.
void declareEmployees(data::Table& employes, data::Table& services)
{
    // Both callers open the table after this returns, so the fields declared here stand before any
    // record is read.
    employes.setDatabaseName("personnel");
    employes.setTableName("EMPLOYE");
    // The one field declared required: a record without a name or a department can be posted, as
    // "007" is further down, but one without a number is refused, which the Enter test relies on.
    employes.addField("MATRICULE", Field::Type::String, 3).setRequired(true);
    employes.addField("NOM", Field::Type::String, 30);
    employes.addField("SALAIRE", Field::Type::Integer);
    employes.addField("CODESCE", Field::Type::String, 3);
    // Nothing is typed into EMPLOYE for this field itself: CODESCE is looked up among the CODE
    // values of services and the DESIGNATION found is shown, so 'B2' reads "Achats".
    employes.addField("DesignationService", Field::Type::String, 50, Field::Kind::Lookup)
        .setLookup(&services, "CODESCE", "CODE", "DESIGNATION");
}

// Six employees in a grid of three panels, each with the number, the name and the department.
class DbCtrlGridTest : public ::testing::Test {
protected:
    // The order counts. Rows are inserted before the tables open, and the services open before the
    // employees that look them up. The window is shown and made active at the end, because Qt
    // gives a widget the keyboard focus only in the active window, and many tests type at the
    // focus.
    void SetUp() override
    {
        db.exec("insert into service values ('A1', 'Ventes')");
        db.exec("insert into service values ('B2', 'Achats')");
        // Record n has the number 00n, so position and number can be read for each other in the
        // tests. 'ZZ' matches neither service inserted above, which leaves 004 with a code that
        // has no designation; the wheel test checks that the code survives.
        const char* rows[] = {"'001', 'Martin', 'A1'", "'002', 'Durand', 'B2'", "'003', 'Petit', 'A1'",
                              "'004', 'Leroy', 'ZZ'",  "'005', 'Moreau', 'B2'", "'006', 'Simon', 'A1'"};
        for (const char* r : rows)
            db.exec(QString("insert into employe (matricule, nom, codesce) values (%1)").arg(r));
        services.setDatabaseName("personnel");
        services.setTableName("SERVICE");
        services.open();
        declareEmployees(employes, services);
        employes.open();
        ds.setDataset(&employes);

        grid->setRowCount(3);
        grid->setPanelSize(345, panelHeight);
        // Left, top, width and height within a panel: this box covers 8 to 72 across and 8 to 28
        // down. The order of adding is also the order of the texts in panelTexts and of the walk
        // with Enter.
        matricule = grid->addEdit("MATRICULE", 8, 8, 65, 21);
        nom = grid->addEdit("NOM", 80, 8, 169, 21);
        service = grid->addLookupCombo("DesignationService", 256, 8, 81, 21);
        grid->setDataSource(&ds);
        // Placed as the staff program's window places it.
        grid->setGeometry(8, 104, 361, 113);
        window.resize(381, 302);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // The employee number of each panel, as "001 002 003".
    QString numbers() const
    {
        // A panel without a number still adds an empty text, and join still puts its spaces. So
        // "001  002", with two spaces, is a blank in the middle panel, and "005 006 " a blank in
        // the bottom one.
        QStringList shown;
        for (int p = 0; p < grid->rowCount(); ++p)
            shown << grid->panelTexts(p).value(0);
        return shown.join(' ');
    }

    void clickAt(const QPoint& inGrid) { testsupport::clickAt(grid, inGrid); }

    // The grid shows the rows of a query instead of the table.
    void show(data::Query& query, const QString& sql)
    {
        // The query is opened before the source is switched to it, so the grid meets an open
        // dataset and can fill its panels at once.
        query.setDatabaseName("personnel");
        query.setSql({sql});
        query.open();
        ds.setDataset(&query);
    }

    // Members are destroyed from the last to the first: the window goes first and takes the grid
    // with it, then the data source, the employees, the services they look up, and at the end the
    // database. Keep this order when adding a member, so that no control outlives the data it
    // shows.
    TestDatabase db{"morvic/schema.sql", "personnel"};
    ui::ScriptedDialogs dialogs;
    data::Table services;
    data::Table employes;
    data::DataSource ds;
    QWidget window;
    ui::DbCtrlGrid* grid = new ui::DbCtrlGrid(&window);
    ui::DbEdit* matricule = nullptr;
    ui::DbEdit* nom = nullptr;
    ui::DbLookupComboBox* service = nullptr;
};

} // namespace

TEST_F(DbCtrlGridTest, ShowsOnePanelPerRecordWithTheCurrentOneLive)
{
    EXPECT_EQ(grid->currentPanel(), 0);
    EXPECT_EQ(grid->panelTexts(0), (QStringList{"001", "Martin", "Ventes"}));
    EXPECT_EQ(grid->panelTexts(1), (QStringList{"002", "Durand", "Achats"}));
    EXPECT_EQ(grid->panelTexts(2), (QStringList{"003", "Petit", "Ventes"}));
    EXPECT_EQ(matricule->text(), "001");
    // Rows times panel height, 3 * 37 = 111, and not the 113 the grid was given in SetUp.
    EXPECT_EQ(grid->sizeHint().height(), 3 * panelHeight);
    // Closing the dataset blanks the panels without removing them: three empty numbers joined by
    // two spaces, and a list that still has one text for each box.
    employes.close();
    EXPECT_EQ(numbers(), "  ");
    EXPECT_EQ(grid->panelTexts(1), (QStringList{"", "", ""}));
}

// The panels scroll no further than needed to keep the current record in sight. From 001 002 003,
// three steps down reach record 4, which appears at the bottom of 002 003 004; from the end, three
// steps back reach record 3, at the top of 003 004 005.
TEST_F(DbCtrlGridTest, ScrollsWithTheCursor)
{
    struct Case {
        const char* moves;
        std::function<void(Dataset&)> move;
        const char* numbers;
        int currentPanel;
    };
    const Case cases[] = {
        {"none", [](Dataset&) {}, "001 002 003", 0},
        {"next", [](Dataset& d) { d.next(); }, "001 002 003", 1},
        {"next twice", [](Dataset& d) { d.moveBy(2); }, "001 002 003", 2},
        {"next three times", [](Dataset& d) { d.next(); d.next(); d.next(); }, "002 003 004", 2},
        {"last", [](Dataset& d) { d.last(); }, "004 005 006", 2},
        {"last, prior", [](Dataset& d) { d.last(); d.prior(); }, "004 005 006", 1},
        {"last, prior twice", [](Dataset& d) { d.last(); d.moveBy(-2); }, "004 005 006", 0},
        {"last, prior three times", [](Dataset& d) { d.last(); d.moveBy(-3); }, "003 004 005", 0},
        {"last, first", [](Dataset& d) { d.last(); d.first(); }, "001 002 003", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        // Going to record 1 brings 001 back to the top panel, so here each case starts afresh,
        // whatever the one before it scrolled.
        employes.first();
        c.move(employes);
        EXPECT_EQ(numbers(), c.numbers);
        EXPECT_EQ(grid->currentPanel(), c.currentPanel);
        EXPECT_EQ(matricule->text(), employes.fieldByName("matricule").asString());
    }
}

// The grid shows records around the current one, and that must leave no trace on the cursor. The
// same moves are made on a table shown in the grid and on one shown nowhere; position and both end
// flags have to agree.
TEST_F(DbCtrlGridTest, LeavesTheCursorWhereItWouldBeWithoutTheGrid)
{
    struct Case {
        const char* moves;
        QString filter;
        std::function<void(Dataset&)> move;
    };
    // From record 1 of six, moveBy(5) lands on the last record and moveBy(6) asks for one more.
    // Both are tried because the position alone may not tell them apart, while eof can.
    const Case cases[] = {
        {"open", "", [](Dataset&) {}},
        {"on the last record", "", [](Dataset& d) { d.moveBy(5); }},
        {"past the last record", "", [](Dataset& d) { d.moveBy(6); }},
        {"last", "", [](Dataset& d) { d.last(); }},
        {"last, prior", "", [](Dataset& d) { d.last(); d.prior(); }},
        {"fewer records than panels", "matricule <= '002'", [](Dataset& d) { d.next(); }},
        {"a single record", "matricule = '004'", [](Dataset&) {}},
        {"a single record, past it", "matricule = '004'", [](Dataset& d) { d.next(); }},
        {"no record", "matricule = '999'", [](Dataset&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        data::Table shown;
        data::Table alone;
        // Both tables get the same fields, filter and opening before the grid sees one of them, so
        // a difference found later comes from being shown.
        for (data::Table* t : {&shown, &alone}) {
            declareEmployees(*t, services);
            t->setFilter(c.filter);
            t->setFiltered(true);
            t->open();
        }
        ds.setDataset(&shown);
        c.move(shown);
        c.move(alone);
        EXPECT_EQ(shown.recNo(), alone.recNo());
        EXPECT_EQ(shown.eof(), alone.eof());
        EXPECT_EQ(shown.bof(), alone.bof());
        EXPECT_EQ(matricule->text(), alone.fieldByName("matricule").asString());
        // The table shown is destroyed at the end of this pass, so the source lets go of it first.
        ds.setDataset(nullptr);
    }
}

TEST_F(DbCtrlGridTest, ClickingAPanelMakesItsRecordCurrent)
{
    // Each point is in a panel that is not current when it is clicked: record 1 is current before
    // the first click, 3 before the second, 1 before the third. The records are the first three,
    // so nothing scrolls and the panel is recNo - 1.
    const std::pair<QPoint, int> cases[] = {
        {{3, 2 * panelHeight + 3}, 3},    // on the panel itself
        {{20, 0 * panelHeight + 15}, 1},  // on the copy of the number
        {{100, 1 * panelHeight + 15}, 2}, // on the copy of the name
    };
    for (const auto& [point, recNo] : cases) {
        clickAt(point);
        EXPECT_EQ(employes.recNo(), recNo);
        EXPECT_EQ(grid->currentPanel(), recNo - 1);
        EXPECT_EQ(nom->text(), employes.fieldByName("nom").asString());
    }
}

TEST_F(DbCtrlGridTest, TypingInTheLivePanelEditsTheCurrentRecordAndMovingPostsIt)
{
    employes.next();
    nom->setFocus();
    nom->selectAll();
    QTest::keyClicks(nom, "Dupont");
    EXPECT_EQ(employes.state(), Dataset::State::Edit);
    // Nothing is posted yet: the current panel already shows the text being typed, while the panel
    // above keeps its own.
    EXPECT_EQ(grid->panelTexts(0), (QStringList{"001", "Martin", "Ventes"}));
    EXPECT_EQ(grid->panelTexts(1), (QStringList{"002", "Dupont", "Achats"}));
    // This point is on the panel itself, above and left of its boxes, which start at 8, 8. The
    // test doesn't call post(); leaving the edited record is what writes it.
    clickAt({3, 3});
    EXPECT_EQ(employes.state(), Dataset::State::Browse);
    EXPECT_EQ(db.scalar("select nom from employe where matricule = '002'").toString(), "Dupont");
    EXPECT_EQ(grid->panelTexts(1), (QStringList{"002", "Dupont", "Achats"}));
    EXPECT_EQ(grid->currentPanel(), 0);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(DbCtrlGridTest, ANewRecordTakesTheCurrentPanelAndPushesTheOthersDown)
{
    employes.next();
    employes.insert();
    EXPECT_EQ(grid->currentPanel(), 1);
    // insert() opens the blank record before 002, so the panels hold 001, a blank and 002, and 003
    // is pushed out of sight until the cancel.
    EXPECT_EQ(numbers(), "001  002");
    employes.cancel();
    EXPECT_EQ(numbers(), "001 002 003");
    EXPECT_EQ(grid->currentPanel(), 1);

    employes.last();
    employes.append();
    // The blank comes after the last record, so the panels scroll by one and 004 leaves at the
    // top.
    EXPECT_EQ(numbers(), "005 006 ");
    EXPECT_EQ(grid->currentPanel(), 2);
    matricule->setFocus();
    QTest::keyClicks(matricule, "007");
    // The live edit still has the focus, so the post itself has to fetch the number typed there.
    employes.post();
    EXPECT_EQ(numbers(), "005 006 007");
}

TEST_F(DbCtrlGridTest, MovesWithTheKeysAndTheScrollBar)
{
    QScrollBar* bar = grid->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    struct Case {
        const char* action;
        std::function<void()> act;
        int recNo;
    };
    // Each action goes on from the record the one above it reached. A page is as many records as
    // there are panels: 2 + 3 = 5, then after one up, 4 - 3 = 1. triggerAction moves the bar as a
    // user would, so the grid is driven through the bar and not the dataset.
    const Case cases[] = {
        {"down", [&] { QTest::keyClick(nom, Qt::Key_Down); }, 2},
        {"page down", [&] { QTest::keyClick(nom, Qt::Key_PageDown); }, 5},
        {"up", [&] { QTest::keyClick(nom, Qt::Key_Up); }, 4},
        {"page up", [&] { QTest::keyClick(nom, Qt::Key_PageUp); }, 1},
        {"bar's arrow down", [&] { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 2},
        {"bar's page down", [&] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); }, 5},
        {"bar's bottom", [&] { bar->triggerAction(QAbstractSlider::SliderToMaximum); }, 6},
        {"bar's arrow up", [&] { bar->triggerAction(QAbstractSlider::SliderSingleStepSub); }, 5},
        {"bar's top", [&] { bar->triggerAction(QAbstractSlider::SliderToMinimum); }, 1},
    };
    nom->setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        c.act();
        EXPECT_EQ(employes.recNo(), c.recNo);
        EXPECT_EQ(grid->panelTexts(grid->currentPanel()).value(0), employes.fieldByName("matricule").asString());
    }
    // The last case ended on record 1, so the bar stands at its top. After last() it has to stand
    // at its bottom, though this time the program moved the cursor and nobody touched the bar.
    EXPECT_EQ(bar->value(), bar->minimum());
    employes.last();
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(DbCtrlGridTest, EachNotchOfTheWheelMovesOneRecord)
{
    QScrollBar* bar = grid->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    // Finds the number box of a panel by its middle: for panel 1, x = 8 + 32 = 40 and y = 37 + 8 +
    // 10 = 55. childAt answers for the moment of the call and gives null where no child stands.
    const auto copyOfPanel = [this](int panel) {
        return grid->childAt(QPoint(8 + 65 / 2, panel * panelHeight + 8 + 21 / 2));
    };
    struct Case {
        const char* over;
        // Called when its case runs and not when the table is built, since the panel that holds
        // the live controls changes with the cursor.
        std::function<QWidget*()> control;
        int notches;
        // Qt counts the wheel in eighths of a degree, 120 to a usual notch: 240 brings two notches
        // in one event, and 60 is half a notch, two of which must add up to one record.
        int eighthsPerEvent;
        int recNo;
    };
    // One walk again: three notches down from record 5 stop at 6, the last. That record is in the
    // bottom panel, so panel 1 then holds a copy for the next case to turn the wheel over.
    const Case cases[] = {
        {"the bar, one notch down", [&] { return bar; }, -1, 120, 2},
        {"the bar, one more", [&] { return bar; }, -1, 120, 3},
        {"the bar, one notch up", [&] { return bar; }, 1, 120, 2},
        {"the bar, two notches at once", [&] { return bar; }, -2, 240, 4},
        {"the bar, a notch in two halves", [&] { return bar; }, -1, 60, 5},
        {"the bar, past the end", [&] { return bar; }, -3, 120, 6},
        {"a panel's copy, one notch up", [&] { return copyOfPanel(1); }, 1, 120, 5},
        {"the live department list, one notch up", [&] { return service; }, 1, 120, 4},
        {"the live name, one notch up", [&] { return nom; }, 1, 120, 3},
    };
    matricule->setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.over);
        QWidget* control = c.control();
        ASSERT_NE(control, nullptr);
        uitest::turnWheel(*control, c.notches, c.eighthsPerEvent);
        EXPECT_EQ(employes.recNo(), c.recNo);
        // A drop-down list usually takes the wheel to change its value. Here it must move the
        // record instead, and a record put in edit would give that away.
        EXPECT_EQ(employes.state(), Dataset::State::Browse);
        EXPECT_EQ(grid->panelTexts(grid->currentPanel()).value(0), employes.fieldByName("matricule").asString());
    }
    // The codes as SetUp inserted them, 'ZZ' included: no notch over the department list has
    // picked another service.
    EXPECT_EQ(db.rows("select codesce from employe order by matricule"),
              (QStringList{"A1", "B2", "A1", "ZZ", "B2", "A1"}));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(DbCtrlGridTest, ShowsTheDatasetItsSourceIsSwitchedTo)
{
    data::Query inverse;
    show(inverse, "select matricule, nom from employe order by matricule desc");
    EXPECT_EQ(numbers(), "006 005 004");
    // The query has no DesignationService field, so the department's text is empty while its box
    // keeps its place in the list.
    EXPECT_EQ(grid->panelTexts(1), (QStringList{"005", "Moreau", ""}));
    inverse.next();
    EXPECT_EQ(grid->currentPanel(), 1);
    EXPECT_EQ(nom->text(), "Moreau");
}

TEST_F(DbCtrlGridTest, PagesBackOverRecordsTheDatasetLetGo)
{
    // A window of one row behind the current record: paging back reads the records again.
    employes.setWindowRows(1);
    QScrollBar* bar = grid->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    struct Case {
        const char* action;
        QAbstractSlider::SliderAction step;
        const char* numbers;
        int recNo;
    };
    // The cursor moves by three and the panels follow as little as they can: a page up from 6
    // reaches 3, at the top of 003 004 005, and a page down from 2 reaches 5, at the bottom of the
    // same three.
    const Case cases[] = {
        {"bottom", QAbstractSlider::SliderToMaximum, "004 005 006", 6},
        {"page up", QAbstractSlider::SliderPageStepSub, "003 004 005", 3},
        {"arrow up", QAbstractSlider::SliderSingleStepSub, "002 003 004", 2},
        {"page down", QAbstractSlider::SliderPageStepAdd, "003 004 005", 5},
        {"page up again", QAbstractSlider::SliderPageStepSub, "002 003 004", 2},
        {"arrow up again", QAbstractSlider::SliderSingleStepSub, "001 002 003", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        bar->triggerAction(c.step);
        EXPECT_EQ(employes.recNo(), c.recNo);
        EXPECT_EQ(numbers(), c.numbers);
        EXPECT_EQ(grid->panelTexts(grid->currentPanel()).value(0), employes.fieldByName("matricule").asString());
    }
}

namespace {

// A click on a box of the grid, and what is typed next where the focus then is.
struct Click {
    const char* what;
    int startRecord;
    const char* startControl;  // the live control that has the focus before: "matricule" or "nom"
    QString typedBefore;       // typed there before the click; empty: nothing
    int panel;                 // the panel clicked, 0 at the top
    int x;                     // where in it, across
    int recNo;                 // the record then current
    const char* control;       // the live control that then takes what is typed: "matricule", "nom" or "service"
    // For the department this is the start of a designation, while the row in changes holds the
    // code: "Ven" finds Ventes and gives A1.
    QString typed;
    // The rows of the books that change, "number|name|department" before and after.
    std::vector<std::pair<QString, QString>> changes;
};

// GoogleTest finds this through the namespace of Click, so the two must stay in the same one. A
// failed case then shows its sentence instead of the bytes of the struct.
void PrintTo(const Click& c, std::ostream* os)
{
    *os << c.what;
}

// One point across for each box placed in SetUp: the number starts at 8, the name at 80 and the
// department at 256.
constexpr int numberX = 20;
constexpr int nameX = 100;
constexpr int departmentX = 280;

// Where something was typed before a click on another panel, two rows change: leaving record 1
// posts "Martine", and "033" then goes to record 3. Start records and clicked panels stay within
// the first three records, so nothing scrolls.
const Click clicks[] = {
    {"the name of the panel below, from the number", 1, "matricule", {}, 1, nameX, 2, "nom", "Dupont",
     {{"002|Durand|B2", "002|Dupont|B2"}}},
    {"the number of the third panel, from a name being typed", 1, "nom", "Martine", 2, numberX, 3, "matricule", "033",
     {{"001|Martin|A1", "001|Martine|A1"}, {"003|Petit|A1", "033|Petit|A1"}}},
    {"the department of the panel above, from the name", 3, "nom", {}, 1, departmentX, 2, "service", "Ven",
     {{"002|Durand|B2", "002|Durand|A1"}}},
    {"the department of the top panel, from a number being typed", 2, "matricule", "020", 0, departmentX, 1, "service",
     "Ach", {{"001|Martin|A1", "001|Martin|B2"}, {"002|Durand|B2", "020|Durand|B2"}}},
    {"the name of the current panel, from its number", 2, "matricule", {}, 1, nameX, 2, "nom", "Leblanc",
     {{"002|Durand|B2", "002|Leblanc|B2"}}},
    {"the department of the current panel, from its name", 1, "nom", {}, 0, departmentX, 1, "service", "Ach",
     {{"001|Martin|A1", "001|Martin|B2"}}},
};

class ClicksInTheGrid : public DbCtrlGridTest, public ::testing::WithParamInterface<Click> {
protected:
    QWidget* live(const char* name) const
    {
        // Any name other than "matricule" and "nom" gives the department list. The casts bring the
        // branches to one type, as a DbEdit* and a DbLookupComboBox* don't convert to each other.
        const QString n = QString::fromLatin1(name);
        return n == "matricule" ? static_cast<QWidget*>(matricule) : n == "nom" ? static_cast<QWidget*>(nom) : service;
    }

    QStringList rows() { return db.rows("select matricule, nom, codesce from employe order by matricule"); }
};

} // namespace

// Wherever the focus was, a click on a box of any panel puts the focus in that box of that
// panel's record, its text selected or its list dropped down: what is typed next replaces
// that value of that record, and no other.
TEST_P(ClicksInTheGrid, PutTheFocusInTheBoxClickedOfItsRecord)
{
    const Click& c = GetParam();
    // The expected table is made from the rows as they stand before the click, so a row not named
    // in changes has to come out untouched.
    QStringList expected = rows();
    for (const auto& [before, after] : c.changes) {
        // Checked first because indexOf gives -1 for a row that isn't there, and replace needs a
        // valid index.
        ASSERT_TRUE(expected.contains(before)) << before.toStdString();
        expected.replace(expected.indexOf(before), after);
    }
    // A new number moves its row: 003 turned into 033 belongs after 006. The strings begin with a
    // number of three characters, so sorting them gives the order of the query.
    expected.sort();
    employes.moveBy(c.startRecord - 1);
    QWidget* start = live(c.startControl);
    start->setFocus();
    QApplication::processEvents();
    if (!c.typedBefore.isEmpty()) {
        // The cases that type before the click start in an edit, so the cast holds; live() can
        // also return the list.
        static_cast<ui::DbEdit*>(start)->selectAll();
        QTest::keyClicks(start, c.typedBefore);
    }

    // Boxes start 8 below the top of their panel and are 21 high, so 10 more is their middle.
    clickAt({c.x, c.panel * panelHeight + 8 + 10});
    EXPECT_EQ(employes.recNo(), c.recNo);
    EXPECT_EQ(grid->currentPanel(), c.recNo - 1);
    QWidget* control = live(c.control);
    if (control == service) {
        // Once dropped down, the list's view has the focus and not the combo box, so that is where
        // typeAtFocus sends its text.
        ASSERT_TRUE(service->view()->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), service->view());
    } else {
        EXPECT_EQ(QApplication::focusWidget(), control);
        EXPECT_EQ(static_cast<ui::DbEdit*>(control)->selectedText(), static_cast<ui::DbEdit*>(control)->text());
    }
    testsupport::typeAtFocus(c.typed);
    // Writes the value typed after the click. What was typed before a click on another panel was
    // posted when that record was left.
    employes.post();
    EXPECT_EQ(rows(), expected);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}

// The sentence of each case becomes its test name. GoogleTest accepts letters, digits and
// underscores there and needs the names to differ, hence caseName.
INSTANTIATE_TEST_SUITE_P(Cases, ClicksInTheGrid, ::testing::ValuesIn(clicks),
                         [](const ::testing::TestParamInfo<Click>& info) { return testsupport::caseName(info.param.what); });

// A new record left untouched is cancelled by the click that leaves it: the record clicked
// below it is the one its panel showed, and the focus is in the box clicked.
TEST_F(DbCtrlGridTest, AClickUnderANewRecordLeftEmptyGoesToTheRecordItsPanelShowed)
{
    employes.next();
    employes.insert();
    nom->setFocus();
    // The blank is in panel 1 and 002 is pushed to panel 2. Once the click cancels the blank, 002
    // is back in panel 1 and 003 in panel 2, so finding the record by panel after the cancel would
    // give the wrong one.
    ASSERT_EQ(grid->panelTexts(2), (QStringList{"002", "Durand", "Achats"}));
    clickAt({nameX, 2 * panelHeight + 8 + 10});
    EXPECT_EQ(employes.state(), Dataset::State::Browse);
    EXPECT_EQ(employes.fieldByName("matricule").asString(), "002");
    EXPECT_EQ(QApplication::focusWidget(), nom);
    QTest::keyClicks(nom, "Dupont");
    employes.post();
    // Still six rows, with 002 alone renamed: the blank record never reached the table.
    EXPECT_EQ(db.rows("select nom from employe order by matricule"),
              (QStringList{"Martin", "Dupont", "Petit", "Leroy", "Moreau", "Simon"}));
}

// Enter walks the boxes of a line from left to right, each entered with its text selected;
// from the last one it posts the line and goes to the first box of the next, and after the
// last record to a new one. A new record where nothing is typed stays the one to type into;
// a text or a record refused keeps the cursor where it is, with the error shown.
TEST_F(DbCtrlGridTest, EnterGoesBoxByBoxThenToTheNextRecordAndAfterTheLastToANewOne)
{
    EXPECT_EQ(grid->toolTip(), data::msg::gridEnterAddsLines);
    struct Step {
        const char* what;
        QString typed;  // typed where the cursor is before Enter
        int enters;
        QWidget* focused;
        int recNo;
        Dataset::State state;
        QStringList shown;  // the errors shown meanwhile
    };
    // One walk from the number of record 5, each step starting from the focus, record and state
    // the one above left. "0071" has four characters for a field of three, so it is refused and
    // stays selected, and "007" in the next step replaces it.
    const Step steps[] = {
        {"enter in the number", {}, 1, nom, 5, Dataset::State::Browse, {}},
        {"a name, enter", "Morel", 1, service, 5, Dataset::State::Edit, {}},
        {"enter in the department", {}, 1, matricule, 6, Dataset::State::Browse, {}},
        {"enter twice", {}, 2, service, 6, Dataset::State::Browse, {}},
        {"enter in the last record's department", {}, 1, matricule, 7, Dataset::State::Insert, {}},
        {"enter three times on the new record", {}, 3, matricule, 7, Dataset::State::Insert, {}},
        {"a number too long, enter", "0071", 1, matricule, 7, Dataset::State::Insert,
         {"error: " + data::msg::textTooLong.arg("MATRICULE").arg(3)}},
        {"the number right, enter", "007", 1, nom, 7, Dataset::State::Insert, {}},
        {"a name, enter twice", "Blanc", 2, matricule, 8, Dataset::State::Insert, {}},
        {"enter to the name", {}, 1, nom, 8, Dataset::State::Insert, {}},
        {"a name without a number, enter twice", "Sans numero", 2, service, 8, Dataset::State::Insert,
         {"error: " + data::msg::requiredField.arg("MATRICULE")}},
    };
    employes.moveBy(4);
    matricule->setFocus();
    QApplication::processEvents();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        dialogs.shown.clear();
        if (!s.typed.isEmpty())
            testsupport::typeAtFocus(s.typed);
        // The focus widget is asked for at each Enter, since the Enter before may have moved it.
        for (int i = 0; i < s.enters; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), s.focused);
        EXPECT_EQ(employes.recNo(), s.recNo);
        EXPECT_EQ(employes.state(), s.state);
        EXPECT_EQ(dialogs.shown, s.shown);
        // The department list is not a DbEdit: the cast gives null and the selection is checked
        // for the edits alone.
        if (auto* edit = qobject_cast<ui::DbEdit*>(s.focused))
            EXPECT_EQ(edit->selectedText(), edit->text());
    }
    // "Sans numero" is absent: its post was refused for want of a number, and the walk ends with
    // that record still unposted.
    EXPECT_EQ(db.rows("select matricule, nom from employe where matricule >= '005' order by matricule"),
              (QStringList{"005|Morel", "006|Simon", "007|Blanc"}));
}

// In a grid of records only read, Enter walks the boxes and the records, and stops at the
// last box of the last one.
TEST_F(DbCtrlGridTest, EnterStopsAtTheLastBoxOfRecordsOnlyRead)
{
    data::Query lus;
    show(lus, "select matricule, nom from employe where matricule >= '005' order by matricule");
    EXPECT_EQ(grid->toolTip(), data::msg::gridEnterGoesOn);
    nom->setFocus();
    QApplication::processEvents();
    // The query gives two records, 005 and 006. The fourth Enter reaches the last box of the
    // second, and the fifth changes nothing. The department has no field in this query, yet its
    // box is still a stop on the way.
    const std::pair<QWidget*, int> steps[] = {{service, 1}, {matricule, 2}, {nom, 2}, {service, 2}, {service, 2}};
    for (const auto& [focused, recNo] : steps) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), focused);
        EXPECT_EQ(lus.recNo(), recNo);
    }
    EXPECT_EQ(lus.state(), Dataset::State::Browse);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}

// The current record's panel stands out from the others in its colour; a panel without a
// record shows no boxes, and records only read show no live boxes when there are none.
TEST_F(DbCtrlGridTest, TheCurrentPanelStandsOutAndEmptyPanelsShowNoBoxes)
{
    data::Query lus;
    show(lus, "select matricule, nom from employe where matricule >= '006' order by matricule");
    QApplication::processEvents();
    // A point of each panel beside its boxes, and one inside the first box of each.
    const auto background = [](const QImage& image, int panel) { return image.pixelColor(300, panel * panelHeight + 4); };
    // At 18 this point is at mid-height of the number box and at 66 near its right end, away from
    // the start of the text. The background point, at 4, is above the boxes, which start at 8.
    const auto box = [](const QImage& image, int panel) { return image.pixelColor(66, panel * panelHeight + 18); };
    QImage image = grid->grab().toImage();
    const QColor white = grid->palette().color(QPalette::Base);
    EXPECT_NE(background(image, 0), background(image, 1));
    EXPECT_EQ(background(image, 1), background(image, 2));
    EXPECT_EQ(box(image, 0), white);
    EXPECT_EQ(box(image, 1), background(image, 1));
    EXPECT_EQ(box(image, 2), background(image, 2));

    // Over the whole table, the mark follows the current record.
    ds.setDataset(&employes);
    employes.moveBy(1);
    QApplication::processEvents();
    image = grid->grab().toImage();
    ASSERT_EQ(grid->currentPanel(), 1);
    EXPECT_NE(background(image, 1), background(image, 0));
    EXPECT_EQ(background(image, 0), background(image, 2));
    EXPECT_EQ(box(image, 2), white);

    // Nothing read: no box at all.
    data::Query aucun;
    show(aucun, "select matricule, nom from employe where matricule = 'rien'");
    QApplication::processEvents();
    image = grid->grab().toImage();
    // The three are compared with the background of panel 2, not each with its own, so panel 0
    // must have lost its mark at that point as well as its box.
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(box(image, p), background(image, 2)) << p;
}
