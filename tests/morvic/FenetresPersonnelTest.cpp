/*
 * Drives the windows of the staff program as a user would, with clicks, typed text and choices in
 * a list, then checks what the controls show and what the database holds. The windows are reached
 * through global pointers and opened through the application module, whose calls show them and
 * read their data. Events are processed before the controls are read, so that they have caught up
 * with the datasets. Message and error boxes are collected in dialogs.shown, which most tests
 * expect to end up empty.
 */
#include "FenetresMorvic.h"

#include "Au_morvic.h"
#include "Cu_employe.h"
#include "Cu_service.h"
#include "Fu_employe.h"
#include "Fu_menu.h"
#include "Fu_morvic.h"
#include "Fu_service.h"
#include "Fu_stats.h"

#include "data/AliasSettings.h"
#include "data/Dataset.h"
#include "data/Messages.h"
#include "data/Query.h"
#include "support/EnvironmentGuard.h"
#include "support/TestDatabase.h"
#include "support/UserInput.h"
#include "support/WindowLayout.h"
#include "ui/DbCtrlGrid.h"
#include "ui/DbEdit.h"
#include "ui/DbLookupComboBox.h"
#include "ui/DbNavigator.h"
#include "ui/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::choose;
using testsupport::press;
using testsupport::type;
using ui::DbNavigator;

namespace {

// The staff books with the four windows, and what the tests read of them.
class FenetresPersonnel : public FenetresMorvic {
protected:
    // The navigator's buttons that the user can press.
    static QStringList actifs(DbNavigator* navigator)
    {
        // The result follows the order of this table, so the expected lists must name the buttons
        // in the same order.
        static const std::pair<DbNavigator::Button, const char*> noms[] = {
            {DbNavigator::First, "premier"}, {DbNavigator::Prior, "précédent"}, {DbNavigator::Next, "suivant"},
            {DbNavigator::Last, "dernier"},  {DbNavigator::Insert, "insérer"},  {DbNavigator::Delete, "supprimer"},
            {DbNavigator::Edit, "modifier"}, {DbNavigator::Post, "valider"},    {DbNavigator::Cancel, "annuler"},
            {DbNavigator::Refresh, "rafraîchir"}};
        QStringList result;
        // A button counts only when it is both shown and enabled; a hidden one is left out even if
        // enabled.
        for (const auto& [b, nom] : noms)
            if (navigator->visibleButtons().testFlag(b) && navigator->button(b)->isEnabled())
                result << QString::fromUtf8(nom);
        return result;
    }

    // The grid's panels that hold an employee, as "number name salary".
    static QStringList grille()
    {
        // rowCount() counts panels, not employees: panels beyond the last employee give only
        // blanks and are skipped. Employees that do not fit in the panels are not in the result
        // either.
        QStringList result;
        for (int p = 0; p < F_morvic->dbgr_employes->rowCount(); ++p) {
            const QString texts = F_morvic->dbgr_employes->panelTexts(p).join(u' ');
            if (!texts.trimmed().isEmpty())
                result << texts;
        }
        return result;
    }

    // What the employee window shows now.
    static QString fiche()
    {
        // Read from the controls and not from the dataset, so a control that lags behind its field
        // is noticed. The parts are number, name, salary, double and department name.
        return QStringList({F_employe->dbe_matricule->text(), F_employe->dbe_nom->text(), F_employe->dbe_salaire->text(),
                            F_employe->dbe_doubleSalaire->text(), F_employe->cb_service->currentText()})
            .join(u'|');
    }

};

} // namespace

TEST_F(FenetresPersonnel, EachWindowShowsItsCaptionsWholeWithinItsMargins)
{
    // The menu is the window this test makes itself, so it also frees it and clears the global
    // pointer, which would otherwise point to a deleted window.
    F_menu = ui::Form::create<TF_menu>(nullptr);
    for (ui::Form* window : std::initializer_list<ui::Form*>{F_menu, F_employe, F_service, F_morvic, F_stats})
        testsupport::expectLaidOut(*window);
    F_menu->free();
    F_menu = nullptr;
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(FenetresPersonnel, AnEmployeeIsTypedWithTheMouseAndKeysAndItsDepartmentChosenByName)
{
    A_morvic->employes();
    ASSERT_TRUE(F_employe->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(fiche(), "001|Martin|5000|10000|Informatique");

    press(F_employe->nv_employe, DbNavigator::Insert);
    type(F_employe->dbe_matricule, "007");
    type(F_employe->dbe_nom, "Lefevre");
    type(F_employe->dbe_salaire, "6100");
    // The double follows the salary as soon as it leaves its edit.
    choose(F_employe->cb_service, QStringLiteral("Comptabilité"));
    // Checked before Post: 12200 comes from the 6100 just typed, not from a stored row.
    EXPECT_EQ(F_employe->dbe_doubleSalaire->text(), "12200");
    press(F_employe->nv_employe, DbNavigator::Post);
    // The list shows the department's name, but the row stores its code, CPT.
    EXPECT_EQ(books.rows("select matricule, nom, salaire, codesce from employe where matricule = '007'"),
              QStringList{"007|Lefevre|6100|CPT"});
    EXPECT_EQ(fiche(), QString::fromUtf8("007|Lefevre|6100|12200|Comptabilité"));

    // The double is shown, never typed; an employee of no known department names none.
    EXPECT_TRUE(F_employe->dbe_doubleSalaire->isReadOnly());
    press(F_employe->nv_employe, DbNavigator::Refresh);
    // Record numbers start at 1, so this is employee 005, whose department XXX has no row; the
    // last part of the text is therefore empty.
    F_employe->employe->ensembleCourant()->setRecNo(5);
    QApplication::processEvents();
    EXPECT_EQ(fiche(), "005|Dubois|7000|14000|");
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}

TEST_F(FenetresPersonnel, ADepartmentMadeInItsWindowIsOfferedToTheEmployeesOnceTheirWindowIsAskedFor)
{
    // The employee window is opened before the department exists, so its list cannot have it yet.
    // Without this first call the test would not show that the list is read again.
    A_morvic->employes();
    A_morvic->services();
    press(F_service->nv_service, DbNavigator::Insert);
    type(F_service->dbe_code, "ACH");
    type(F_service->dbe_designation, "Achats");
    press(F_service->nv_service, DbNavigator::Post);

    // Asking for the window again is the step that brings the new department into its list.
    A_morvic->employes();
    QApplication::processEvents();
    // The choice applies to the current employee, the first one, which is why the stored row
    // checked is 001's.
    choose(F_employe->cb_service, QStringLiteral("Achats"));
    press(F_employe->nv_employe, DbNavigator::Post);
    EXPECT_EQ(books.rows("select codesce from employe where matricule = '001'"), QStringList{"ACH"});
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}

TEST_F(FenetresPersonnel, TabWalksTheEmployeeWindowInItsOrder)
{
    A_morvic->employes();
    // Qt gives the keyboard focus only within the active window.
    QApplication::setActiveWindow(F_employe);
    F_employe->dbe_matricule->setFocus();
    QStringList ordre;
    QWidget* w = F_employe->dbe_matricule;
    // Follows Qt's focus chain instead of sending Tab keys. The inner loop passes over widgets
    // that are hidden or take no focus by Tab, and the loop's step leaves the one just noted. The
    // chain is a ring that contains the starting edit, so the search always ends.
    for (int i = 0; i < 8; ++i, w = w->nextInFocusChain()) {
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible())
            w = w->nextInFocusChain();
        ordre << w->objectName();
    }
    // The read-only double is a stop like the others, and the navigator comes between the name and
    // the salary.
    EXPECT_EQ(ordre, QStringList({"dbe_matricule", "dbe_nom", "nv_employe", "dbe_salaire", "cb_service",
                                  "dbe_doubleSalaire", "bc_parSalaire", "bc_nonTrie"}));
}

TEST_F(FenetresPersonnel, ParSalaireSortsTheEmployeesEvenBeforeTheirWindowWasShownAndNonTrieUndoesIt)
{
    // The sort is asked for while the window is hidden and must survive its first showing: Petit,
    // with the lowest salary of 3000, comes first instead of 001.
    A_morvic->trierParSalaire();
    EXPECT_FALSE(F_employe->isVisible());
    A_morvic->employes();
    QApplication::processEvents();
    EXPECT_EQ(fiche(), "004|Petit|3000|6000|Comptabilité");

    // Both ends are checked, 001 first and 006 last, because the first row alone would not prove
    // the whole order is back.
    QTest::mouseClick(F_employe->bc_nonTrie, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(F_employe->dbe_matricule->text(), "001");
    F_employe->employe->ensembleCourant()->last();
    QApplication::processEvents();
    EXPECT_EQ(F_employe->dbe_matricule->text(), "006");

    QTest::mouseClick(F_employe->bc_parSalaire, Qt::LeftButton);
    // By salary the last one is Bernard with 12000, who is neither the last by number nor by name.
    F_employe->employe->ensembleCourant()->last();
    QApplication::processEvents();
    EXPECT_EQ(F_employe->dbe_nom->text(), "Bernard");
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}

TEST_F(FenetresPersonnel, MasseSalarialeShowsTheNumberAloneOrWithoutDepartmentsItsError)
{
    A_morvic->services();
    QApplication::processEvents();
    EXPECT_EQ(F_service->dbe_code->text(), "CPT");
    QStringList vus;
    // Three departments need three clicks but only two moves. CPT gives 12000 + 3000 = 15000, INF
    // 5000 + 8000 + 6000 = 19000, and VID, without employees, 0.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(F_service->bc_masse, Qt::LeftButton);
        if (i < 2)
            press(F_service->nv_service, DbNavigator::Next);
    }
    EXPECT_EQ(dialogs.shown, QStringList({"message: 15000", "message: 19000", "message: 0"}));

    // A department typed in the window counts at once.
    dialogs.shown.clear();
    press(F_service->nv_service, DbNavigator::Insert);
    // Dubois already carries the code XXX, so the new department has his 7000 as its payroll from
    // the start.
    type(F_service->dbe_code, "XXX");
    type(F_service->dbe_designation, "Externe");
    press(F_service->nv_service, DbNavigator::Post);
    QTest::mouseClick(F_service->bc_masse, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown, QStringList({"message: 7000"}));

    dialogs.shown.clear();
    books.exec("update employe set codesce = null");
    books.exec("delete from service");
    // The rows were removed by SQL behind the window, which still shows them until it is
    // refreshed.
    press(F_service->nv_service, DbNavigator::Refresh);
    QTest::mouseClick(F_service->bc_masse, Qt::LeftButton);
    // What the controller raises ends up as one error box, with no number shown, and the window
    // stays open.
    EXPECT_EQ(dialogs.shown, QStringList({"error: " + data::msg::notConvertible.arg("Code", "texte")}));
    EXPECT_TRUE(F_service->isVisible());
}

TEST_F(FenetresPersonnel, EmployesEtServicesShowsTheDepartmentsHighEarnersReadOnly)
{
    A_morvic->servicesEmployes();
    ASSERT_TRUE(F_morvic->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(F_morvic->dbe_code->text(), "CPT");
    // Petit is also in CPT, but his 3000 is not above 5000.
    EXPECT_EQ(grille(), QStringList({"003 Bernard 12000"}));
    // On the first department there is nothing before it, so only the two forward moves are left.
    // The changing buttons are absent because the dataset is read-only.
    EXPECT_EQ(actifs(F_morvic->nv_service), QStringList({"suivant", "dernier"}));
    EXPECT_FALSE(F_morvic->nv_employe->visibleButtons().testFlag(DbNavigator::Insert));

    press(F_morvic->nv_service, DbNavigator::Next);
    QApplication::processEvents();
    EXPECT_EQ(F_morvic->dbe_code->text(), "INF");
    EXPECT_EQ(grille(), QStringList({"002 Durand 8000", "006 Roux 6000"}));
    // INF lies between CPT and VID, so all four moves are possible, while the employees' own
    // navigator still stands on its first row.
    EXPECT_EQ(actifs(F_morvic->nv_service), QStringList({"premier", "précédent", "suivant", "dernier"}));
    EXPECT_EQ(actifs(F_morvic->nv_employe), QStringList({"suivant", "dernier"}));

    // Neither the department nor an employee takes what is typed.
    type(F_morvic->dbe_designation, "Autre");
    // The grid's first edit is taken without naming it. Had the text gone in as a number, the
    // count of employees 999 below would show it.
    type(F_morvic->dbgr_employes->findChildren<ui::DbEdit*>().value(0), "999");
    press(F_morvic->nv_service, DbNavigator::Next);
    EXPECT_EQ(books.rows("select designation from service where code = 'INF'"), QStringList{"Informatique"});
    EXPECT_EQ(books.scalar("select count(*) from employe where matricule = '999'").toInt(), 0);

    EXPECT_EQ(F_morvic->dbe_code->text(), "VID");
    EXPECT_EQ(grille(), QStringList());

    // Asked again: one department condition, the departments read afresh from the first,
    // still read-only.
    A_morvic->servicesEmployes();
    QApplication::processEvents();
    // A second line naming codeSce would mean that each opening adds its own condition to the
    // query.
    EXPECT_EQ(F_morvic->employe->rq_Supp5000->sql().filter(QStringLiteral("codeSce"), Qt::CaseInsensitive).size(), 1);
    EXPECT_FALSE(F_morvic->service->ensembleCourant()->canModify());
    EXPECT_EQ(F_morvic->dbe_code->text(), "CPT");
    EXPECT_EQ(grille(), QStringList({"003 Bernard 12000"}));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}

// A click on a box of any high earner's panel puts the cursor in that box of that employee,
// its text selected, though it takes no typing.
TEST_F(FenetresPersonnel, AClickOnABoxOfTheHighEarnersPutsTheCursorThereOnItsEmployee)
{
    A_morvic->servicesEmployes();
    press(F_morvic->nv_service, DbNavigator::Next);
    ASSERT_EQ(grille(), QStringList({"002 Durand 8000", "006 Roux 6000"}));
    // The focus starts in a box other than the first one clicked, so that click has to move it.
    F_morvic->dbe_nom->setFocus();
    QApplication::processEvents();
    // The x values are measured from the grid's left edge and fall in the salary, number and name
    // boxes. Each click changes both the panel and the box from the one before, so none can pass
    // by leaving things as they were.
    const struct {
        int panel;
        int x;
        ui::DbEdit* box;
        const char* matricule;
    } clics[] = {
        {1, 300, F_morvic->dbe_salaire, "006"},
        {0, 20, F_morvic->dbe_matricule, "002"},
        {1, 150, F_morvic->dbe_nom, "006"},
    };
    for (const auto& c : clics) {
        SCOPED_TRACE(c.box->objectName().toStdString() + " of panel " + std::to_string(c.panel));
        // Panels follow each other every 37 pixels and the click is 18 below the top of one: panel
        // 0 is hit at y 18, panel 1 at y 55.
        testsupport::clickAt(F_morvic->dbgr_employes, QPoint(c.x, c.panel * 37 + 18));
        // The same three edits stand for every panel, so the focus alone does not tell which
        // employee was chosen; the dataset's current row does.
        EXPECT_EQ(F_morvic->employe->ensembleCourant()->fieldByName("MATRICULE").asString(), c.matricule);
        EXPECT_EQ(QApplication::focusWidget(), c.box);
        EXPECT_EQ(c.box->selectedText(), c.box->text());
    }
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}

TEST_F(FenetresPersonnel, AnnulerSynchroShowsEveryHighEarnerAndActiverSynchroLinksThemAgain)
{
    // Without a link yet, releasing it changes nothing.
    QTest::mouseClick(F_morvic->bc_annulerSynchro, Qt::LeftButton);
    A_morvic->servicesEmployes();
    press(F_morvic->nv_service, DbNavigator::Next);
    QApplication::processEvents();
    QTest::mouseClick(F_morvic->bc_annulerSynchro, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(grille(), QStringList({"003 Bernard 12000", "005 Dubois 7000", "002 Durand 8000"}));
    // The grid has room for three panels and four employees qualify. Roux, the last by name, is
    // reached through the dataset.
    F_morvic->employe->ensembleCourant()->last();
    QApplication::processEvents();
    EXPECT_EQ(F_morvic->employe->ensembleCourant()->fieldByName("nom").asString(), "Roux");

    // The link takes up the department now shown, INF, and does not go back to the first.
    QTest::mouseClick(F_morvic->bc_activerSynchro, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(F_morvic->dbe_code->text(), "INF");
    EXPECT_EQ(grille(), QStringList({"002 Durand 8000", "006 Roux 6000"}));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}

TEST_F(FenetresPersonnel, StatistiquesCountsTheDepartmentsAndTheirPayroll)
{
    // The statements in avant run before the window is opened and their effect stays, so each case
    // builds on the books left by the one before.
    struct Case {
        const char* quoi;
        std::vector<const char*> avant;
        const char* nombre;
        const char* total;
    };
    // Dubois's department XXX has no row: the payroll leaves him out.
    const Case cases[] = {
        {"the staff books as they are", {}, "3", "34000"},
        {"a payroll beyond 2^31 in all", {"update employe set salaire = 2000000000 where matricule in ('003', '006')"},
         "3", "4000016000"},
        {"no department", {"update employe set codesce = null", "delete from service"}, "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quoi);
        for (const char* sql : c.avant)
            books.exec(QString::fromLatin1(sql));
        A_morvic->statistiques();
        ASSERT_TRUE(F_stats->isVisible());
        EXPECT_EQ(F_stats->ed_nbServices->text(), c.nombre);
        EXPECT_EQ(F_stats->ed_totalSalaire->text(), c.total);
        // Closed after each case, so the next call has to show the window again with figures read
        // anew.
        F_stats->close();
    }
    EXPECT_FALSE(F_stats->ed_nbServices->isEnabled());
    EXPECT_TRUE(F_stats->ed_totalSalaire->isReadOnly());
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}

TEST_F(FenetresPersonnel, AStatistiquesThatFailsLeavesItsWindowAsItWasAndHidden)
{
    // Until the first count the edits hold their own names as text. The same text after the
    // failure proves that nothing was written into them, not even the number of departments.
    EXPECT_EQ(F_stats->ed_nbServices->text(), "ed_nbServices");
    // The books have lost what adds up a department's payroll.
    books.exec("drop procedure sommesalaire");
    QPushButton bouton;
    // Run through connectAction so that the error raised in the click ends as a box in
    // dialogs.shown instead of leaving the slot.
    F_stats->connectAction(&bouton, &QPushButton::clicked, [] { A_morvic->statistiques(); });
    bouton.click();
    // Stops the test here when there is no box, since the next line reads the first one.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].startsWith("error: ")) << dialogs.shown[0].toStdString();
    EXPECT_FALSE(F_stats->isVisible());
    EXPECT_EQ(F_stats->ed_nbServices->text(), "ed_nbServices");
    EXPECT_EQ(F_stats->ed_totalSalaire->text(), "ed_totalSalaire");
}
