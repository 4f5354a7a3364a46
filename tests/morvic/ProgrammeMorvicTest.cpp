/*
 * Runs the whole staff program inside the test process, from morvic::run to its exit code, and
 * drives it by clicks and typing. Most tests give it a home of its own and scripted dialogs, then
 * write the alias "IBmorvic" so that it opens the books they prepared; this must come before
 * runMorvic. The steps then act on the global window pointers, which hold only while the program
 * runs. What they learn goes into captured variables, checked after the run together with the
 * dialogs shown and the rows left in the books.
 */
#include "Au_morvic.h"
#include "Cu_employe.h"
#include "Fu_employe.h"
#include "Fu_menu.h"
#include "Fu_morvic.h"
#include "Fu_service.h"
#include "Fu_stats.h"
#include "Morvic.h"
#include "Ru_listing.h"

#include "data/AliasSettings.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Messages.h"
#include "report/PreviewDialog.h"
#include "support/EnvironmentGuard.h"
#include "support/EventTurns.h"
#include "support/TestDatabase.h"
#include "support/UserInput.h"
#include "ui/DbEdit.h"
#include "ui/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using testsupport::TestDatabase;
using testsupport::UserHome;

namespace {

// The menu is passed as a lambda, not as a pointer: F_menu is set by morvic::run itself, so its
// value at the time of this call would be the one from before the start.
int runMorvic(const std::vector<std::function<void()>>& steps)
{
    return testsupport::runInTurns(morvic::run, [] { return F_menu; }, "\"Menu\"", steps);
}

// Builds the list afresh at each call, because each run makes new windows. Call it only from a
// step: outside a run the pointers lead to no live window.
std::vector<ui::Form*> fenetres()
{
    return {F_employe, F_service, F_morvic, F_stats};
}

} // namespace

// No alias and no books are prepared here, so the run has to make both: the file under
// data/gestion and the "IBmorvic" entry are looked for once it has ended. The first step hooks the
// destruction of each object, the second quits by the button.
TEST(ProgrammeMorvic, OnAFreshAccountItStartsOnNewStaffBooksAndEndsInTheReverseOrder)
{
    UserHome user;
    ui::ScriptedDialogs dialogs;
    QStringList detruits;
    bool shown = false;
    const int exitCode = runMorvic({[&] {
                                        // A failed ASSERT leaves this lambda only, not the test;
                                        // `shown` then stays false and the check after the run
                                        // fails as well.
                                        ASSERT_TRUE(F_menu && A_morvic && F_employe && F_service && F_morvic && R_listing
                                                    && F_stats);
                                        shown = F_menu->isVisible();
                                        EXPECT_TRUE(A_morvic->db->isOpen());
                                        for (ui::Form* f : fenetres())
                                            EXPECT_FALSE(f->isVisible()) << f->objectName().toStdString();
                                        EXPECT_FALSE(R_listing->isVisible());
                                        // The list type is spelled out because the seven pointers
                                        // are of different classes and a bare braced list would
                                        // have no common type to deduce.
                                        for (QObject* o : std::initializer_list<QObject*>{
                                                 F_menu, A_morvic, F_employe, F_service, F_morvic, R_listing, F_stats})
                                            QObject::connect(o, &QObject::destroyed, [&detruits, o] {
                                                // QObject emits destroyed from its own destructor,
                                                // when the derived window is already gone but the
                                                // object name can still be read. `o` is captured by
                                                // value, as the loop variable changes at each turn.
                                                detruits << o->objectName();
                                            });
                                        // The connection is still open when the windows free their controllers.
                                        QObject::connect(F_employe, &QObject::destroyed, [] {
                                            EXPECT_TRUE(A_morvic && A_morvic->db->isOpen());
                                        });
                                    },
                                    [] { QTest::mouseClick(F_menu->bc_quitter, Qt::LeftButton); }});
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
    // The same seven objects as connected above, read backwards: the windows go before A_morvic,
    // whose connection they use, and the menu goes last. Comparing the whole list also catches an
    // object destroyed twice or not at all.
    EXPECT_EQ(detruits,
              QStringList({"F_stats", "R_listing", "F_morvic", "F_service", "F_employe", "A_morvic", "F_menu"}));
    EXPECT_EQ(A_morvic, nullptr);
    EXPECT_TRUE(QFileInfo::exists(user.path("data/gestion/ibmorvic.fdb")));
    EXPECT_TRUE(data::AliasSettings::find("IBmorvic"));
}

// The only step does nothing but raise a flag, so a flag still down shows that the program gave up
// before its first turn with the menu.
TEST(ProgrammeMorvic, StaffBooksThatCannotBeOpenedEndItWithTheirErrorBeforeTheMenu)
{
    UserHome user;
    ui::ScriptedDialogs dialogs;
    // The folder "nulle-part" is never created, so the alias names a file that cannot be there.
    const QString missing = user.path("nulle-part/personnel.fdb");
    data::AliasSettings::write("IBmorvic", {missing, "SYSDBA", QString()});
    bool ran = false;
    EXPECT_EQ(runMorvic({[&] { ran = true; }}), 1);
    EXPECT_FALSE(ran);
    // Comparing the whole list means one error and no other dialog, with both the alias and the
    // path in its text.
    EXPECT_EQ(dialogs.shown, QStringList{"error: " + data::msg::databaseFileMissing.arg("IBmorvic", missing)});
    EXPECT_EQ(F_menu, nullptr);
}

// Four steps in one run: the layout and Tab order, the windows, the preview of the listing, then
// closing the menu, which must end the program with 0 just as its button does.
TEST(ProgrammeMorvic, TheMenuIsLaidOutAndEachButtonShowsItsWindowWhichClosingOnlyHides)
{
    UserHome user;
    ui::ScriptedDialogs dialogs;
    TestDatabase books{QStringLiteral("morvic/schema.sql"), QStringLiteral("verification")};
    // One department and one salary of 6000 are what the statistics window has to show further on.
    books.exec("insert into service values ('INF', 'Informatique')");
    books.exec("insert into employe values ('001', 'Martin', 6000, 'INF')");
    data::AliasSettings::write("IBmorvic", {books.path(), "SYSDBA", QString()});

    bool apercu = false;
    const int exitCode = runMorvic(
        {[&] {
             EXPECT_EQ(F_menu->windowTitle(), "Menu");
             // This comes to 131 by 220 without the frame. The widest reach of the buttons is 8 +
             // 113 = 121 across and 184 + 25 = 209 down, so all six fit.
             EXPECT_EQ(F_menu->size(), QSize(139 - 8, 247 - 27));
             QStringList boutons;
             for (const QPushButton* b : F_menu->findChildren<QPushButton*>())
                 boutons << b->text() + "@" + QString::number(b->x()) + "," + QString::number(b->y()) + ","
                                + QString::number(b->width()) + "x" + QString::number(b->height());
             // Each entry reads text@x,y,widthxheight. The tops are 32 apart from 8 to 136, then
             // 48 apart before "Quitter". The order of the entries counts too.
             EXPECT_EQ(boutons, QStringList({"Services@8,8,113x25", "Employés@8,40,113x25",
                                             "Employés et services@8,72,113x25", "Listing@8,104,113x25",
                                             "Statistiques@8,136,113x25", "Quitter@8,184,113x25"}));
             // Qt reports a focus widget only for the active window; without this line the walk
             // below could start from a null pointer.
             QApplication::setActiveWindow(F_menu);
             QStringList ordre;
             QWidget* w = QApplication::focusWidget();
             for (int i = 0; i < 6; ++i, w = w->nextInFocusChain()) {
                 // The focus chain also holds widgets that Tab does not stop at, such as the
                 // window itself, so these are passed over. The chain is circular, and the outer
                 // loop steps past each button found before looking for the next.
                 while (!(w->focusPolicy() & Qt::TabFocus))
                     w = w->nextInFocusChain();
                 ordre << qobject_cast<QPushButton*>(w)->text();
             }
             EXPECT_EQ(ordre, QStringList({"Services", "Employés", "Employés et services", "Listing", "Statistiques",
                                           "Quitter"}));
         },
         [] {
             const std::pair<QPushButton*, ui::Form*> paires[] = {{F_menu->bc_service, F_service},
                                                                   {F_menu->bc_employe, F_employe},
                                                                   {F_menu->bc_morvic, F_morvic},
                                                                   {F_menu->bc_stats, F_stats}};
             // Each window opens beside the menu, whose buttons stay in reach.
             for (const auto& [bouton, fenetre] : paires) {
                 QTest::mouseClick(bouton, Qt::LeftButton);
                 EXPECT_TRUE(fenetre->isVisible()) << fenetre->objectName().toStdString();
                 // frameGeometry takes in the title bar and borders, so a window whose frame alone
                 // overlapped the menu would fail here.
                 EXPECT_FALSE(fenetre->frameGeometry().intersects(F_menu->frameGeometry()))
                     << fenetre->objectName().toStdString();
                 // widgetAt gives the topmost widget at a point of the screen, so getting the
                 // button back proves that nothing covers its centre. It is repeated after each
                 // opening, while the windows opened earlier are still there.
                 for (const QPushButton* b : F_menu->findChildren<QPushButton*>())
                     EXPECT_EQ(QApplication::widgetAt(b->mapToGlobal(b->rect().center())), b)
                         << b->text().toStdString() << " under " << fenetre->objectName().toStdString();
             }
             // All four stay open together; closing one hides it and leaves it made.
             for (ui::Form* f : fenetres())
                 EXPECT_TRUE(f->isVisible()) << f->objectName().toStdString();
             F_employe->close();
             EXPECT_FALSE(F_employe->isVisible());
             EXPECT_NE(F_employe, nullptr);
             EXPECT_EQ(F_stats->ed_nbServices->text(), "1");
             EXPECT_EQ(F_stats->ed_totalSalaire->text(), "6000");
         },
         [&] {
             // The timer has to be set before the click on "Listing": the preview is modal and the
             // click returns only once it is closed, so this lambda runs from the preview's own
             // event loop.
             QTimer::singleShot(0, [&] {
                 auto* preview = qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget());
                 ASSERT_TRUE(preview);
                 apercu = true;
                 EXPECT_EQ(preview->windowTitle(), "Prévisualisation d'impression");
                 // Closing the preview is what lets the click below return; left open, it would
                 // hold up the run.
                 preview->findChild<QAbstractButton*>(QStringLiteral("bc_fermer"))->click();
             });
             QTest::mouseClick(F_menu->bc_listing, Qt::LeftButton);
         },
         [] { F_menu->close(); }});
    EXPECT_EQ(exitCode, 0);
    // Without this flag, a click that opened no preview could go unnoticed.
    EXPECT_TRUE(apercu);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}

// An employee the books refuse (a number already given): "Quitter" asks whether to quit
// without it, as the accounting program does. The user who stays finds the record as
// typed, gives another number and quits with it written; the one who quits leaves the
// books as they were.
TEST(ProgrammeMorvic, QuitterOverAnEmployeeTheBooksRefuseAsksWhetherToQuitWithoutIt)
{
    // Each pass makes its own home, dialogs and books, so the second starts again from Martin
    // alone.
    for (const bool sansEnregistrer : {false, true}) {
        SCOPED_TRACE(sansEnregistrer ? "quitting without it" : "staying to put it right");
        UserHome user;
        ui::ScriptedDialogs dialogs;
        // The answer is queued before the run and given to the confirmation: true quits without
        // the record, false stays.
        dialogs.answer({sansEnregistrer});
        TestDatabase books{QStringLiteral("morvic/schema.sql"), QStringLiteral("verification")};
        books.exec(QStringLiteral("insert into service values ('INF', 'Informatique')"));
        books.exec(QStringLiteral("insert into employe values ('001', 'Martin', 5000, 'INF')"));
        data::AliasSettings::write(QStringLiteral("IBmorvic"), {books.path(), QStringLiteral("SYSDBA"), QString()});

        // When the user quits, the program ends at the second step and the third never sets this
        // flag, so it must stay false in that pass.
        bool resteTelQueTape = false;
        const int exitCode = runMorvic({[] {
                                            QTest::mouseClick(F_menu->bc_employe, Qt::LeftButton);
                                            testsupport::press(F_employe->nv_employe, ui::DbNavigator::Insert);
                                            // 001 is already Martin's number, which is what makes
                                            // the books refuse the record.
                                            testsupport::type(F_employe->dbe_matricule, QStringLiteral("001"));
                                            testsupport::type(F_employe->dbe_nom, QStringLiteral("Lefevre"));
                                            testsupport::type(F_employe->dbe_salaire, QStringLiteral("6100"));
                                        },
                                        [] { QTest::mouseClick(F_menu->bc_quitter, Qt::LeftButton); },
                                        [&] {
                                            const data::Dataset& employe = *F_employe->employe->ensembleCourant();
                                            // Read before the number is corrected: both windows
                                            // still visible, the dataset still inserting and the
                                            // name still as typed.
                                            resteTelQueTape = F_menu->isVisible() && F_employe->isVisible()
                                                              && employe.state() == data::Dataset::State::Insert
                                                              && employe.fieldByName(QStringLiteral("NOM")).text()
                                                                     == QStringLiteral("Lefevre");
                                            // 007 is free, so this second "Quitter" writes the
                                            // record and ends the program with no further
                                            // question.
                                            testsupport::type(F_employe->dbe_matricule, QStringLiteral("007"));
                                            QTest::mouseClick(F_menu->bc_quitter, Qt::LeftButton);
                                        }});
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(resteTelQueTape, !sansEnregistrer);
        // One confirmation in both passes: the reason for the refusal is nested in the question,
        // followed by the fields typed.
        EXPECT_EQ(dialogs.shown,
                  QStringList{"confirm: "
                              + data::msg::quitWithoutSaving.arg(data::msg::typingNotWritten.arg(
                                  QStringLiteral("Ce matricule existe déjà"),
                                  QStringLiteral("Employés : Matricule « 001 », Nom « Lefevre », Salaire « 6100 »")))});
        EXPECT_EQ(books.rows(QStringLiteral("select matricule, nom, salaire from employe order by matricule")),
                  sansEnregistrer ? QStringList{"001|Martin|5000"} : QStringList({"001|Martin|5000", "007|Lefevre|6100"}));
    }
}

// "PDF…" of the listing's preview asks in French where to write, from the user's documents
// folder and under the report's title, and the PDF carries that title.
TEST(ProgrammeMorvic, TheListingGoesToAPdfNamedAfterItThroughAFrenchDialog)
{
    UserHome user;
    ui::ScriptedDialogs dialogs;
    TestDatabase books{QStringLiteral("morvic/schema.sql"), QStringLiteral("verification")};
    books.exec("insert into employe values ('001', 'Martin', 6000, null)");
    data::AliasSettings::write("IBmorvic", {books.path(), "SYSDBA", QString()});
    const QString documents = user.path("Mes documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    QFile dossiers(user.path("config/user-dirs.dirs"));
    ASSERT_TRUE(dossiers.open(QIODevice::WriteOnly));
    // Qt on Linux takes the documents folder from XDG_DOCUMENTS_DIR in user-dirs.dirs. The file is
    // closed before the run so that its text is on disk when the program looks for it.
    dossiers.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"%1\"\n").arg(documents).toUtf8());
    dossiers.close();

    QString dossier;
    QString nomPropose;
    QStringList textes;
    const int exitCode = runMorvic(
        {[&] {
             QTimer::singleShot(0, [&] {
                 auto* preview = qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget());
                 ASSERT_TRUE(preview);
                 // A second timer inside the first, for the same reason: the click on the PDF
                 // button blocks in the file dialog, so what handles that dialog must be waiting
                 // beforehand.
                 QTimer::singleShot(0, [&] {
                     auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                     ASSERT_TRUE(dialog);
                     dossier = dialog->directory().absolutePath();
                     nomPropose = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
                     textes << dialog->windowTitle();
                     for (const QLabel* l : dialog->findChildren<QLabel*>())
                         textes << l->text();
                     for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
                         textes << b->text() << b->toolTip();
                     // A view may have no model, in which case the loop ends at once; otherwise
                     // its column headers join the texts to check.
                     for (const QAbstractItemView* v : dialog->findChildren<QAbstractItemView*>())
                         for (int c = 0; v->model() && c < v->model()->columnCount(); ++c)
                             textes << v->model()->headerData(c, Qt::Horizontal).toString();
                     // Return accepts the proposed folder and name unchanged, so the PDF must land
                     // exactly where they say. The dialog then closes and control goes back to the
                     // line that closes the preview.
                     QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
                 });
                 preview->findChild<QAbstractButton*>(QStringLiteral("bc_exporterPdf"))->click();
                 preview->findChild<QAbstractButton*>(QStringLiteral("bc_fermer"))->click();
             });
             QTest::mouseClick(F_menu->bc_listing, Qt::LeftButton);
         },
         [] { F_menu->close(); }});
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(dossier, documents);
    EXPECT_EQ(nomPropose, "Liste des employés.pdf");
    textes.removeAll(QString());
    EXPECT_TRUE(textes.contains("Exporter en PDF")) << textes.join(" / ").toStdString();
    // Button texts keep their "&" shortcut mark, and contains on a list compares whole strings, so
    // the mark has to be given here.
    EXPECT_TRUE(textes.contains("&Enregistrer")) << textes.join(" / ").toStdString();
    EXPECT_TRUE(textes.contains("Annuler")) << textes.join(" / ").toStdString();
    for (const char* anglais : {"Save", "Cancel", "Look in:", "File name:", "Files of type:", "Back", "Forward",
                                "Parent Directory", "Create New Folder", "List View", "Detail View", "Name", "Size",
                                "Date Modified"})
        EXPECT_FALSE(textes.contains(QString::fromLatin1(anglais))) << anglais << ": " << textes.join(" / ").toStdString();

    const QString pdf = QDir(documents).filePath("Liste des employés.pdf");
    ASSERT_TRUE(QFileInfo::exists(pdf));
    QProcess pdfinfo;
    pdfinfo.start("pdfinfo", {pdf});
    // Also false when pdfinfo cannot be started, so the test needs that tool installed.
    ASSERT_TRUE(pdfinfo.waitForFinished(30000));
    // " +" allows for the padding after the label, and the final line break makes sure nothing
    // follows the title.
    EXPECT_TRUE(QString::fromUtf8(pdfinfo.readAllStandardOutput()).contains(QRegularExpression("Title: +Liste des employés\n")));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}
