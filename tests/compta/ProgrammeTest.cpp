#include "Au_compta.h"
#include "Compta.h"
#include "Cu_compte.h"
#include "Fu_compte.h"
#include "Fu_ecriture.h"
#include "Fu_grandLivre.h"
#include "Fu_menu.h"

#include "data/AliasSettings.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Messages.h"
#include "support/EventTurns.h"
#include "support/EnvironmentGuard.h"
#include "support/TestDatabase.h"
#include "ui/ScriptedDialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using testsupport::TestDatabase;
using testsupport::UserHome;

namespace {

int runCompta(const std::vector<std::function<void()>>& steps)
{
    return testsupport::runInTurns(compta::run, [] { return F_menu; }, "\"Menu général\"", steps);
}

QStringList childNames(const QWidget* parent)
{
    QStringList names;
    for (const QPushButton* b : parent->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        names << b->text() + "@" + QString::number(b->y());
    return names;
}

// The accounts of books, with their types.
QStringList comptes(data::Connection& livres)
{
    return testsupport::rowsOf(livres, "select numcpte, typecpte from compte order by numcpte");
}

} // namespace

TEST(Programme, OnAFreshAccountItStartsOnNewBooksAndQuitterEndsIt)
{
    UserHome user;
    ui::ScriptedDialogs dialogs;
    bool shown = false;
    const int exitCode = runCompta({[&] {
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
    livres.setDatabaseName(QStringLiteral("nouveaux"));
    livres.setParams({user.path("data/gestion/ibcompta.fdb"), QStringLiteral("SYSDBA"), QString()});
    livres.open();
    const QStringList plan = comptes(livres);
    EXPECT_GE(plan.size(), 80);
    for (const char* compte : {"101|2", "12|2", "211|1", "281|1", "370|1", "401|2", "411|1", "44566|1", "44571|2",
                               "512|1", "530|1", "606|3", "607|3", "641|3", "706|4", "707|4"})
        EXPECT_TRUE(plan.contains(QString::fromLatin1(compte))) << compte;
    EXPECT_EQ(testsupport::rowsOf(livres, "select count(*) from compte where typecpte not in (1, 2, 3, 4) "
                                          "or (numcpte starting with '1' and typecpte <> 2) "
                                          "or ((numcpte starting with '2' or numcpte starting with '3') and typecpte <> 1) "
                                          "or (numcpte starting with '6' and typecpte <> 3) "
                                          "or (numcpte starting with '7' and typecpte <> 4) "
                                          "or intitulecpte is null"),
              QStringList{"0"});
    EXPECT_TRUE(testsupport::rowsOf(livres, "select numecr from ecriture").isEmpty());
}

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
             EXPECT_EQ(F_menu->size(), QSize(392 - 8, 340 - 27));
             EXPECT_EQ(childNames(F_menu->Panel1),
                       QStringList({"Plan de comptes@16", "Ecritures@48", "Grand livre@80", "Journal@112", "Balance@144",
                                    "Compte de résultat@176", "Bilan@208"}));
             EXPECT_EQ(childNames(F_menu->Panel2),
                       QStringList({"Balance avant résultat@16", "Compte de résultat@48",
                                    "Ecritures de regroupement@80", "Balance après résultat@112", "Bilan@144",
                                    "Réouverture des comptes@176"}));
             // "Quitter" has the focus first; Tab then walks each panel in its own order.
             QApplication::setActiveWindow(F_menu);
             EXPECT_EQ(QApplication::focusWidget(), F_menu->bc_quitter);
             QStringList order;
             QWidget* w = F_menu->bc_quitter;
             for (int i = 0; i < 14; ++i, w = w->nextInFocusChain()) {
                 while (!(w->focusPolicy() & Qt::TabFocus))
                     w = w->nextInFocusChain();
                 order << qobject_cast<QPushButton*>(w)->text();
             }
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
             EXPECT_EQ(F_compte->compte->ensembleCourant()->fieldByName("NUMCPTE").asString(), "512");
         },
         [] {
             QTest::mouseClick(F_menu->bc_ecritures, Qt::LeftButton);
             EXPECT_TRUE(F_ecriture->isVisible());
             QTest::mouseClick(F_menu->bc_grandLivre, Qt::LeftButton);
             EXPECT_TRUE(F_grandLivre->isVisible());
         },
         [] { F_menu->close(); }});
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
    // Books the program did not make keep their own chart.
    EXPECT_EQ(comptes(books.connection()), QStringList({"101|2", "512|1"}));
}
