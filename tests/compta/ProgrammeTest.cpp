/*
 * Runs the whole accounting program inside the test process and checks it from the user's side:
 * exit code, dialogs shown, windows, and the files and books left behind. A test first sets up a
 * UserHome and ScriptedDialogs, then, except on a fresh account, writes the alias "IBCompta" that
 * leads the program to its books, and hands its steps to runCompta. The steps read the program's
 * global forms, which exist while it runs; what must be judged afterwards is carried out in local
 * variables captured by reference. A start that fails gives exit code 1 and runs no step.
 */
#include "Au_compta.h"
#include "Compta.h"
#include "Cu_compte.h"
#include "Fu_compte.h"
#include "Fu_ecriture.h"
#include "Fu_exportFec.h"
#include "Fu_grandLivre.h"
#include "Fu_menu.h"
#include "LectureFec.h"

#include "data/AliasSettings.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Messages.h"
#include "support/EventTurns.h"
#include "support/EnvironmentGuard.h"
#include "support/TestDatabase.h"
#include "ui/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using testsupport::TestDatabase;
using testsupport::UserHome;

namespace {

// F_menu is passed through a lambda rather than by value because it is null until the program has
// made its menu. The steps are closures for the same reason: a form they name is looked up when
// the step runs, not when the list is built. The result is the program's own exit code.
int runCompta(const std::vector<std::function<void()>>& steps)
{
    return testsupport::runInTurns(compta::run, [] { return F_menu; }, "\"Menu général\"", steps);
}

// Gives each button as its text and its top edge within the parent, so a "Journal" button at y 112
// reads "Journal@112". Buttons nested deeper are left out, and the list keeps the order of the
// parent's children, so a comparison checks that order as well as the places.
QStringList childNames(const QWidget* parent)
{
    QStringList names;
    for (const QPushButton* b : parent->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        names << b->text() + "@" + QString::number(b->y());
    return names;
}

// Runs answer on the first modal dialog of type T that shows from now on, as the user
// who meets it.
template <class T>
class SurDialogue : public QObject {
public:
    // Has to be constructed before the dialog opens: a modal dialog's own event loop holds up the
    // code that opened it, while a timer still fires inside that loop.
    explicit SurDialogue(std::function<void(T&)> answer) : answer_(std::move(answer))
    {
        auto* guet = new QTimer(this);
        connect(guet, &QTimer::timeout, this, [this, guet] {
            // Without a modal widget, or with one of another type, the cast gives null and the
            // timer simply tries again at its next tick.
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                // Stopped before the answer runs, since its clicks may turn the event loop while
                // the dialog is still up, and a further tick would then start the answer a second
                // time.
                guet->stop();
                answer_(*dialog);
                answered = true;
            }
        });
        guet->start(10);
    }
    // Stays false until the answer has returned. A test must check it, because expectations placed
    // inside an answer that never ran would fail nothing.
    bool answered = false;

private:
    // Locals that the answer captures by reference must outlive this object.
    std::function<void(T&)> answer_;
};

// The selection makes the first key typed replace the old text. An empty text types no key and so
// leaves the field as it was.
void retaper(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// The accounts of books, with their types.
QStringList comptes(data::Connection& livres)
{
    return testsupport::rowsOf(livres, "select numcpte, typecpte from compte order by numcpte");
}

} // namespace

// No alias is written beforehand, which is what makes the account fresh: the program has to create
// both the books and the alias.
TEST(Programme, OnAFreshAccountItStartsOnNewBooksAndQuitterEndsIt)
{
    UserHome user;
    ui::ScriptedDialogs dialogs;
    bool shown = false;
    const int exitCode = runCompta({[&] {
                                        // A failed ASSERT in a step leaves that lambda, not the
                                        // test. shown then keeps its false and is caught after the
                                        // run.
                                        ASSERT_TRUE(F_menu && A_compta && F_compte && F_ecriture && F_grandLivre);
                                        shown = F_menu->isVisible();
                                        EXPECT_TRUE(A_compta->db->isOpen());
                                        EXPECT_FALSE(F_compte->isVisible() || F_ecriture->isVisible()
                                                     || F_grandLivre->isVisible());
                                    },
                                    [] { QTest::mouseClick(F_menu->bc_quitter, Qt::LeftButton); }});
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
    EXPECT_EQ(F_menu, nullptr);
    EXPECT_EQ(A_compta, nullptr);
    EXPECT_TRUE(QFileInfo::exists(user.path("data/gestion/ibcompta.fdb")));
    EXPECT_TRUE(data::AliasSettings::find("IBCompta"));

    // The new books hold the main accounts of the general chart, each of its class's type:
    // capital and liabilities' class 1 as "Passif", fixed assets and stocks as "Actif",
    // charges and products as such; account 12 takes the result.
    data::Connection livres;
    // The program has ended by now, so this separate connection reads what was really stored in
    // the file.
    livres.setDatabaseName(QStringLiteral("nouveaux"));
    livres.setParams({user.path("data/gestion/ibcompta.fdb"), QStringLiteral("SYSDBA"), QString()});
    livres.open();
    const QStringList plan = comptes(livres);
    // A lower bound, so the chart may gain accounts without breaking the test.
    EXPECT_GE(plan.size(), 80);
    for (const char* compte : {"101|2", "12|2", "211|1", "281|1", "370|1", "401|2", "411|1", "44566|1", "44571|2",
                               "512|1", "530|1", "606|3", "607|3", "641|3", "706|4", "707|4"})
        EXPECT_TRUE(plan.contains(QString::fromLatin1(compte))) << compte;
    // Counts the accounts that break a rule, hence the expected "0". An empty chart would also
    // give 0, which is why the size and the samples are checked first. Classes 4 and 5 hold both
    // types, as 44566 with 1 and 44571 with 2 show, so here they must merely have a type from 1 to
    // 4.
    EXPECT_EQ(testsupport::rowsOf(livres, "select count(*) from compte where typecpte not in (1, 2, 3, 4) "
                                          "or (numcpte starting with '1' and typecpte <> 2) "
                                          "or ((numcpte starting with '2' or numcpte starting with '3') and typecpte <> 1) "
                                          "or (numcpte starting with '6' and typecpte <> 3) "
                                          "or (numcpte starting with '7' and typecpte <> 4) "
                                          "or intitulecpte is null"),
              QStringList{"0"});
    EXPECT_TRUE(testsupport::rowsOf(livres, "select numecr from ecriture").isEmpty());
}

// Unlike a fresh account, an alias that names a missing file does not lead to new books: the start
// fails, and ran proves that no step was reached.
TEST(Programme, BooksThatCannotBeOpenedEndItWithTheirErrorBeforeTheMenu)
{
    UserHome user;
    ui::ScriptedDialogs dialogs;
    const QString missing = user.path("nulle-part/compta.fdb");
    data::AliasSettings::write("IBCompta", {missing, "SYSDBA", QString()});
    bool ran = false;
    EXPECT_EQ(runCompta({[&] { ran = true; }}), 1);
    EXPECT_FALSE(ran);
    EXPECT_EQ(dialogs.shown, QStringList{"error: " + data::msg::databaseFileMissing.arg("IBCompta", missing)});
    EXPECT_EQ(F_menu, nullptr);
}

// The password of the alias file, or of the environment, shows in no error of the start.
TEST(Programme, BooksThatCannotBeOpenedShowNoPasswordInTheirError)
{
    UserHome user;
    ui::ScriptedDialogs dialogs;
    // The process number makes the text differ between runs, so finding it in a message can hardly
    // be chance.
    const QString secret = QStringLiteral("m0t-de-passe-%1").arg(QCoreApplication::applicationPid());
    const struct {
        const char* what;
        QString database;
        bool fromEnvironment;
    } cases[] = {
        {"books missing", user.path("nulle-part/compta.fdb"), false},
        {"a server that refuses the connection", QStringLiteral("127.0.0.1/1:/srv/compta.fdb"), false},
        {"a server that refuses the connection, the password in the environment",
         QStringLiteral("127.0.0.1/1:/srv/compta.fdb"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The dialogs add up over the runs, and the size check below expects those of one case.
        dialogs.shown.clear();
        // In the environment case the alias carries no password, so the secret can come from
        // ISC_PASSWORD alone. That case stands last because the variable stays set for whatever
        // follows it in the loop.
        data::AliasSettings::write("IBCompta", {c.database, "SYSDBA", c.fromEnvironment ? QString() : secret});
        if (c.fromEnvironment)
            user.env.set("ISC_PASSWORD", secret);
        EXPECT_EQ(runCompta({}), 1);
        // Also guards the index 0 used below.
        ASSERT_EQ(dialogs.shown.size(), 1);
        // Shows that the error is the one about the books; otherwise the absence of the secret
        // would prove nothing.
        EXPECT_TRUE(dialogs.shown[0].startsWith("error: Base de données 'IBCompta'")) << dialogs.shown[0].toStdString();
        EXPECT_FALSE(dialogs.shown[0].contains(secret)) << dialogs.shown[0].toStdString();
    }
}

TEST(Programme, TheMenuIsLaidOutAndEachButtonRunsItsAction)
{
    UserHome user;
    ui::ScriptedDialogs dialogs;
    TestDatabase books{QStringLiteral("compta/schema.sql"), QStringLiteral("verification")};
    books.exec("insert into compte values ('101', 'Capital', 2)");
    books.exec("insert into compte values ('512', 'Banque', 1)");
    data::AliasSettings::write("IBCompta", {books.path(), "SYSDBA", QString()});

    const int exitCode = runCompta(
        {[&] {
             EXPECT_EQ(F_menu->windowTitle(), "Menu général");
             // The menu bar stands above the panels: the window is taller by its height, and
             // every control keeps its place under it.
             const int barre = F_menu->menuBar()->height();
             // The positions below are relative to this height, so a bar that was never laid out,
             // with height 0, would pass them all.
             EXPECT_GT(barre, 10);
             EXPECT_EQ(F_menu->menuBar()->geometry(), QRect(0, 0, F_menu->width(), barre));
             // That is 384 by 313 plus the bar: with a bar 22 high, the window is 335 high.
             EXPECT_EQ(F_menu->size(), QSize(392 - 8, 340 - 27 + barre));
             EXPECT_EQ(F_menu->Label1->pos(), QPoint(32, 8 + barre));
             EXPECT_EQ(F_menu->Label2->pos(), QPoint(224, 8 + barre));
             EXPECT_EQ(F_menu->Panel1->geometry(), QRect(16, 24 + barre, 169, 249));
             EXPECT_EQ(F_menu->Panel2->geometry(), QRect(200, 24 + barre, 169, 249));
             EXPECT_EQ(F_menu->bc_quitter->geometry(), QRect(144, 280 + barre, 99, 25));
             EXPECT_EQ(childNames(F_menu->Panel1),
                       QStringList({"Plan de comptes@16", "Ecritures@48", "Grand livre@80", "Journal@112", "Balance@144",
                                    "Compte de résultat@176", "Bilan@208"}));
             EXPECT_EQ(childNames(F_menu->Panel2),
                       QStringList({"Balance avant résultat@16", "Compte de résultat@48",
                                    "Ecritures de regroupement@80", "Balance après résultat@112", "Bilan@144",
                                    "Réouverture des comptes@176"}));
             // "Quitter" has the focus first; Tab then walks each panel in its own order.
             QApplication::setActiveWindow(F_menu);
             // Qt reports no focus widget while the application has no active window, hence the
             // activation just before.
             EXPECT_EQ(QApplication::focusWidget(), F_menu->bc_quitter);
             QStringList order;
             QWidget* w = F_menu->bc_quitter;
             // 14 is "Quitter" plus the seven buttons of Panel1 and the six of Panel2. The inner
             // loop passes over widgets that Tab does not stop at, such as panels and labels.
             for (int i = 0; i < 14; ++i, w = w->nextInFocusChain()) {
                 while (!(w->focusPolicy() & Qt::TabFocus))
                     w = w->nextInFocusChain();
                 order << qobject_cast<QPushButton*>(w)->text();
             }
             // Tab order is not the order on screen: "Ecritures" comes before "Plan de comptes",
             // which stands above it.
             EXPECT_EQ(order, QStringList({"Quitter", "Ecritures", "Plan de comptes", "Grand livre", "Journal", "Balance",
                                           "Compte de résultat", "Bilan", "Compte de résultat", "Balance avant résultat",
                                           "Ecritures de regroupement", "Balance après résultat", "Bilan",
                                           "Réouverture des comptes"}));
         },
         // "Plan de comptes" twice shows one window; closed and asked again, it comes back where it was.
         [] {
             QTest::mouseClick(F_menu->bc_planComptes, Qt::LeftButton);
             QTest::mouseClick(F_menu->bc_planComptes, Qt::LeftButton);
             EXPECT_TRUE(F_compte->isVisible());
             F_compte->compte->ensembleCourant()->last();
             F_compte->close();
             QTest::mouseClick(F_menu->bc_planComptes, Qt::LeftButton);
             EXPECT_TRUE(F_compte->isVisible());
             // Account 512 is where last() left the window. Had closing it lost the position, the
             // list would be back on its first account.
             EXPECT_EQ(F_compte->compte->ensembleCourant()->fieldByName("NUMCPTE").asString(), "512");
         },
         [] {
             QTest::mouseClick(F_menu->bc_ecritures, Qt::LeftButton);
             EXPECT_TRUE(F_ecriture->isVisible());
             QTest::mouseClick(F_menu->bc_grandLivre, Qt::LeftButton);
             EXPECT_TRUE(F_grandLivre->isVisible());
         },
         [] { F_menu->close(); }});
    // This run ends by closing the menu window instead of clicking "Quitter"; both must give 0.
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
    // Books the program did not make keep their own chart.
    EXPECT_EQ(comptes(books.connection()), QStringList({"101|2", "512|1"}));
}

// "Fichier", "Exporter le FEC…": the dialog refuses what the file cannot be made with,
// saying why and keeping what was typed, then writes the file where the user chose.
TEST(Programme, ExporterLeFecWritesTheAuditFileWhereTheUserChooses)
{
    UserHome user;
    ui::ScriptedDialogs dialogs;
    TestDatabase books{QStringLiteral("compta/schema.sql"), QStringLiteral("verification")};
    for (const char* sql : {"insert into compte values ('101', 'Capital', 2)", "insert into compte values ('512', 'Banque', 1)",
                            "insert into ecriture values (1, '2024-01-02', 'Apport en capital')",
                            "insert into mouvement values (1, '512', 1000, 0)",
                            "insert into mouvement values (1, '101', 0, 1000)"})
        books.exec(QString::fromUtf8(sql));
    data::AliasSettings::write("IBCompta", {books.path(), "SYSDBA", QString()});
    QTemporaryDir dossier;
    const QString absent = dossier.filePath(QStringLiteral("absent"));

    // Starts true, so it proves something only together with answered.
    bool resteOuvert = true;
    SurDialogue<TF_exportFec> utilisateur([&](TF_exportFec& demande) {
        EXPECT_EQ(demande.windowTitle(), "Exporter le FEC");
        // Fails the Luhn check that SIREN numbers follow: doubling each second digit from the
        // right gives 9+7+7+3+5+8+3+4+1 = 47, not a multiple of 10. With a last digit of 2 the sum
        // is 40, so the number typed next passes, spaces included.
        QTest::keyClicks(demande.ed_siren, QStringLiteral("123456789"));
        QTest::mouseClick(demande.bc_ok, Qt::LeftButton);
        retaper(demande.ed_siren, QStringLiteral("123 456 782"));
        // A well-formed date that the calendar lacks. One field is wrong at each click, so each
        // refusal can be tied to its cause.
        retaper(demande.ed_dateCloture, QStringLiteral("31/02/2024"));
        QTest::mouseClick(demande.bc_ok, Qt::LeftButton);
        retaper(demande.ed_dateCloture, QStringLiteral("31/12/2024"));
        retaper(demande.ed_dossier, absent);
        QTest::mouseClick(demande.bc_ok, Qt::LeftButton);
        // Read after three refusals: the dialog must still be up, with the SIREN spaced as the
        // user typed it.
        resteOuvert = demande.isVisible() && demande.ed_siren->text() == "123 456 782";
        retaper(demande.ed_dossier, dossier.path());
        QTest::mouseClick(demande.bc_ok, Qt::LeftButton);
    });
    const int exitCode = runCompta({[] {
                                        // With the mouse: the menu "Fichier", then its item.
                                        QMenuBar* barre = F_menu->menuBar();
                                        // value(0) gives null on an empty menu bar instead of
                                        // reading out of range, and the next line checks it.
                                        QAction* fichier = barre->actions().value(0);
                                        ASSERT_TRUE(fichier && fichier->menu());
                                        EXPECT_EQ(fichier->text(), "&Fichier");
                                        QTest::mouseClick(barre, Qt::LeftButton, {}, barre->actionGeometry(fichier).center());
                                        QMenu* menu = fichier->menu();
                                        ASSERT_TRUE(menu->isVisible());
                                        QTest::mouseClick(menu, Qt::LeftButton, {},
                                                          menu->actionGeometry(F_menu->mn_exporterFec).center());
                                    },
                                    [] { F_menu->close(); }});
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(utilisateur.answered);
    EXPECT_TRUE(resteOuvert);
    // The name joins the SIREN without its spaces, "FEC" and the closing date turned round:
    // 31/12/2024 becomes 20241231.
    const QString fec = QDir(dossier.path()).filePath(QStringLiteral("123456782FEC20241231.txt"));
    EXPECT_EQ(dialogs.shown,
              QStringList({"error: Le SIREN 123456789 n'est pas valide : son dernier chiffre n'est pas sa clé de contrôle.",
                           "error: La date de clôture « 31/02/2024 » n'est pas une date (jj/mm/aaaa attendu).",
                           "error: Le dossier « " + absent + " » n'existe pas.",
                           "message: FEC écrit dans " + fec + " : 1 écriture, 2 lignes."}));
    // One line per movement, 18 fields each, both with entry number 1. Account 512 comes before
    // 101, the order in which the movements were inserted, not that of the account numbers.
    // Amounts take a decimal comma.
    EXPECT_EQ(LectureFec(fec).lignes,
              QStringList({"JG|Journal général|1|20240102|512|Banque|||1|20240102|Apport en capital|1000,00|0,00|||20240102||",
                           "JG|Journal général|1|20240102|101|Capital|||1|20240102|Apport en capital|0,00|1000,00|||20240102||"}));
}
