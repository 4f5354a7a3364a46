#include "Au_compta.h"
#include "Compta.h"
#include "Cu_mouvement.h"
#include "Fu_ecriture.h"
#include "Fu_menu.h"
#include "Money.h"

#include "data/AliasSettings.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "support/CaseName.h"
#include "support/EnvironmentGuard.h"
#include "support/EventTurns.h"
#include "support/FirebirdServer.h"
#include "support/TestDatabase.h"
#include "support/UserInput.h"
#include "ui/DbCtrlGrid.h"
#include "ui/DbEdit.h"
#include "ui/DbLookupComboBox.h"
#include "ui/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

using testsupport::FirebirdServer;

namespace {

constexpr int secondesReponse = 2;

// How the user ends the program.
enum class Fin { Quitter, CaseDeFermeture };

void finir(Fin fin)
{
    if (fin == Fin::Quitter)
        QTest::mouseClick(F_menu->bc_quitter, Qt::LeftButton);
    else
        F_menu->windowHandle()->close();
}

// What befalls the books on their server once a line is typed, before the program ends.
struct Panne {
    const char* quoi;
    std::function<void(FirebirdServer&)> survient;
    // What the server's failure makes the post say; empty when the server answers.
    QString raison;
    // What the window said before, when the user tried to post meanwhile.
    QString avant = {};
    Fin fin = Fin::Quitter;
};

const Panne pannes[] = {
    {"a server that answers", [](FirebirdServer&) {}, QString()},
    {"a frozen server", [](FirebirdServer& s) { s.freeze(); }, data::msg::serverNotAnswering},
    {"a frozen server, the main window closed by its close box", [](FirebirdServer& s) { s.freeze(); },
     data::msg::serverNotAnswering, {}, Fin::CaseDeFermeture},
    {"a server shut down", [](FirebirdServer& s) { s.stop(); }, data::msg::connectionLost},
    {"a killed server", [](FirebirdServer& s) { s.kill(); }, data::msg::connectionLost},
    {"a killed server, the main window closed by its close box", [](FirebirdServer& s) { s.kill(); },
     data::msg::connectionLost, {}, Fin::CaseDeFermeture},
    {"a server started again after a power cut",
     [](FirebirdServer& s) {
         s.kill();
         s.start();
     },
     data::msg::connectionLost},
    {"a server back after it froze while the line was posted",
     [](FirebirdServer& s) {
         s.freeze();
         QTest::mouseClick(F_ecriture->nv_mouvement->button(ui::DbNavigator::Post), Qt::LeftButton);
         s.thaw();
     },
     data::msg::serverNotAnswering, data::msg::serverNotAnswering},
};

void PrintTo(const Panne& p, std::ostream* os)
{
    *os << p.quoi;
}

int lancerCompta(const std::vector<std::function<void()>>& etapes)
{
    return testsupport::runInTurns(compta::run, [] { return F_menu; }, "\"Menu général\"", etapes);
}

ui::DbEdit* debitTape()
{
    return F_ecriture->DBCtrlGrid1->findChildren<ui::DbEdit*>(QStringLiteral("dbe_debitMvt")).value(0);
}

// From the menu, a new line of entry 1 on the bank, typed through the window's controls.
void taperLigne(const QString& debit)
{
    QTest::mouseClick(F_menu->bc_ecritures, Qt::LeftButton);
    ASSERT_TRUE(F_ecriture->isVisible());
    testsupport::press(F_ecriture->nv_mouvement, ui::DbNavigator::Insert);
    testsupport::choose(F_ecriture->DBCtrlGrid1->findChildren<ui::DbLookupComboBox*>().value(0), QStringLiteral("512 — Banque"));
    testsupport::type(debitTape(), debit);
}

// That line as the user typed it, in the words of the message that gives it back.
QString ligneTapee(const QString& debit)
{
    return QStringLiteral("Saisie des écritures : Numéro « 1 », Compte « 512 », Débit « %1 », Crédit « 0 », "
                          "Intitulé du compte « Banque »")
        .arg(debit);
}

const char* const livresDeDepart[] = {"insert into compte values ('512', 'Banque', 1)",
                                      "insert into compte values ('606', 'Achats', 3)",
                                      "insert into ecriture values (1, '2024-01-10', 'Achat de fournitures')"};

// The accounting program on books on a private server, its alias giving the server a
// short time to answer.
class LivresSurServeur : public ::testing::Test {
protected:
    void SetUp() override
    {
        data::Connection livres;
        livres.setDatabaseName(QStringLiteral("preparation"));
        livres.setParams(params());
        livres.create(testsupport::TestDatabase::sourceText(QStringLiteral("compta/schema.sql")));
        for (const char* sql : livresDeDepart)
            livres.execute(QString::fromUtf8(sql));
        data::AliasSettings::Entry alias{params().database, server.user(), server.password()};
        alias.replySeconds = secondesReponse;
        data::AliasSettings::write(QStringLiteral("IBCompta"), alias);
    }
    void TearDown() override { server.thaw(); }

    data::Engine::ConnectParams params() const
    {
        return {server.databaseUrl(QDir(server.folder()).filePath(QStringLiteral("compta.fdb"))), server.user(),
                server.password()};
    }

    // Runs the program: saisie in one turn; in the next, what befalls the server, then the
    // user's end of the program. One that has not ended within the reply limit and a lock
    // wait is held open, which fails the test.
    int lancerPuisFinir(const std::function<void()>& saisie, const std::function<void()>& avantLaFin, Fin fin)
    {
        QObject garde;
        return lancerCompta({saisie, [&] {
                                 avantLaFin();
                                 QTimer::singleShot((secondesReponse + 10 + 20) * 1000, &garde, [] {
                                     ADD_FAILURE() << "the program did not end";
                                     QCoreApplication::exit(98);
                                 });
                                 finir(fin);
                             }});
    }

    // The movements in the books, read once the program has ended and the server is back.
    QStringList mouvements()
    {
        server.thaw();
        if (!server.running())
            server.start();
        data::Connection livres;
        livres.setDatabaseName(QStringLiteral("verification"));
        livres.setParams(params());
        livres.open();
        return testsupport::rowsOf(livres, QStringLiteral("select numecr, numcpte, debit, credit from mouvement"));
    }

    FirebirdServer server;
    testsupport::UserHome user;
    ui::ScriptedDialogs dialogs;
};

class Quitter : public LivresSurServeur, public ::testing::WithParamInterface<Panne> {};

} // namespace

TEST_P(Quitter, EndsTheProgramWithTheTypedLinePostedOrGivenBackInOneMessage)
{
    const Panne& panne = GetParam();
    const int exitCode = lancerPuisFinir([] { taperLigne(QStringLiteral("150")); }, [&] { panne.survient(server); }, panne.fin);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(F_menu, nullptr);
    EXPECT_EQ(A_compta, nullptr);
    EXPECT_THROW(data::Connection::named(QStringLiteral("maBase")), data::Error);
    QStringList attendu;
    if (!panne.avant.isEmpty())
        attendu << QStringLiteral("error: ") + panne.avant;
    if (!panne.raison.isEmpty())
        attendu << QStringLiteral("error: ")
                       + data::msg::endingWithoutTyping.arg(
                           data::msg::typingNotWritten.arg(panne.raison, ligneTapee(QStringLiteral("150"))));
    EXPECT_EQ(dialogs.shown, attendu);
    EXPECT_EQ(mouvements(), panne.raison.isEmpty() ? QStringList{"1|512|150|0"} : QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cas, Quitter, ::testing::ValuesIn(pannes),
                         [](const ::testing::TestParamInfo<Panne>& info) { return testsupport::caseName(info.param.quoi); });

// A new entry holds its drawn number and nothing typed: the server gone, the program ends
// without a word about typing, since none is lost.
TEST_F(LivresSurServeur, ANewEntryWithNothingTypedEndsWithoutAMessageOnceTheServerIsGone)
{
    const int exitCode = lancerPuisFinir(
        [] {
            QTest::mouseClick(F_menu->bc_ecritures, Qt::LeftButton);
            testsupport::press(F_ecriture->nv_ecriture, ui::DbNavigator::Insert);
        },
        [&] { server.kill(); }, Fin::Quitter);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(A_compta, nullptr);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
    EXPECT_TRUE(mouvements().isEmpty());
}

// A line the books refuse while they answer (its debit would take the bank's debit total
// beyond what the books add up exactly): "Quitter" asks whether to quit without it. The
// user who stays finds it as typed, puts it right and quits with it written; the one who
// quits leaves the books as they were.
TEST(QuitterSurLigneRefusee, AsksWhetherToQuitWithoutTheLine)
{
    for (const bool sansEnregistrer : {false, true}) {
        SCOPED_TRACE(sansEnregistrer ? "quitting without it" : "staying to put it right");
        testsupport::UserHome user;
        ui::ScriptedDialogs dialogs;
        dialogs.answer({sansEnregistrer});
        testsupport::TestDatabase livres{QStringLiteral("compta/schema.sql"), QStringLiteral("verification")};
        for (const char* sql : livresDeDepart)
            livres.exec(QString::fromUtf8(sql));
        livres.exec(QStringLiteral("insert into mouvement values (1, '512', 99999999900, 0)"));
        data::AliasSettings::write(QStringLiteral("IBCompta"), {livres.path(), QStringLiteral("SYSDBA"), QString()});

        bool resteTelQueTape = false;
        const int exitCode = lancerCompta({[] { taperLigne(QStringLiteral("150")); },
                                           [] { QTest::mouseClick(F_menu->bc_quitter, Qt::LeftButton); },
                                           [&] {
                                               const data::Dataset& ligne = *F_ecriture->mouvement->ensembleCourant();
                                               resteTelQueTape = F_menu->isVisible() && F_ecriture->isVisible()
                                                                 && ligne.state() == data::Dataset::State::Insert
                                                                 && ligne.fieldByName(QStringLiteral("DEBIT")).text()
                                                                        == QStringLiteral("150");
                                               testsupport::type(debitTape(), QStringLiteral("99"));
                                               QTest::mouseClick(F_menu->bc_quitter, Qt::LeftButton);
                                           }});
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(resteTelQueTape, !sansEnregistrer);
        EXPECT_EQ(dialogs.shown,
                  QStringList{"confirm: "
                              + data::msg::quitWithoutSaving.arg(data::msg::typingNotWritten.arg(
                                  Money::refusHorsLimite(QStringLiteral("Le total au débit du compte 512")),
                                  ligneTapee(QStringLiteral("150"))))});
        EXPECT_EQ(livres.rows(QStringLiteral("select numecr, numcpte, debit, credit from mouvement where debit < 1000")),
                  sansEnregistrer ? QStringList() : QStringList{"1|512|99|0"});
    }
}
