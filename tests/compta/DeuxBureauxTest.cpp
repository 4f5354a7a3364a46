/*
 * Puts several desks to work on the same books at once and checks that nothing is lost, doubled or
 * left out of balance, and that what the books refuse reaches the user as a message. The fixture
 * gives each test a fresh database on its own Firebird server and writes the alias through which
 * desks find it. Other desks are helper processes, started by bureau and awaited by attendre,
 * while BureauDuTest opens the entry window inside the test program. Results are mostly read
 * through livres, a direct connection that goes past the windows, so a check does not depend on
 * what a desk displays. BureauDuTest fills the globals A_compta and F_ecriture, so one such desk
 * can live at a time, and the alias must be written before it is built.
 */
#include "ArchiveExercice.h"
#include "Au_compta.h"
#include "Cu_compte.h"
#include "Cu_ecriture.h"
#include "Cu_mouvement.h"
#include "Fu_ecriture.h"
#include "Fu_exportFec.h"
#include "LectureFec.h"
#include "LivresAnciens.h"
#include "MiseAJourLivres.h"
#include "Ru_balance.h"
#include "Ru_bilan.h"
#include "Ru_journalModifications.h"

#include "data/AliasSettings.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Error.h"
#include "data/Field.h"
#include "data/Messages.h"
#include "data/Table.h"
#include "data/Transaction.h"
#include "report/ReportFixture.h"
#include "support/EnvironmentGuard.h"
#include "support/FirebirdServer.h"
#include "support/TestDatabase.h"
#include "ui/ScriptedDialogs.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

using testsupport::rowsOf;

namespace {

// Books on a private server, which the desks reach by the alias "IBCompta": desks in
// processes of their own (the entry desk helper) and the test's own program.
class DeuxBureaux : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The environment is changed before anything else because helper processes inherit it:
        // bureau copies the environment as it stands when it is called.
        env.set("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")));
        env.set("XDG_DATA_HOME", home.filePath(QStringLiteral("data")));
        // The Firebird client takes its default user and password from these two variables. Values
        // left over from the machine running the tests could otherwise stand in for the identity a
        // test means to use.
        env.unset("ISC_USER");
        env.unset("ISC_PASSWORD");
        // Tests that rewrite the alias for another user build this same URL again, so the file
        // name must stay the same in all of them.
        const QString url = server.databaseUrl(QDir(server.folder()).filePath(QStringLiteral("compta.fdb")));
        livres.setDatabaseName(QStringLiteral("lecture"));
        livres.setParams({url, server.user(), server.password()});
        livres.create(testsupport::TestDatabase::sourceText(QStringLiteral("compta/schema.sql")));
        // Accounts the entries rely on. The doubled apostrophe is SQL's escape for a single one,
        // and fromUtf8 keeps the accents of the labels intact.
        for (const char* compte : {"('12', 'Résultat de l''exercice', 2)", "('411', 'Clients', 1)", "('445', 'TVA', 2)",
                                   "('512', 'Banque', 1)", "('606', 'Achats', 3)", "('706', 'Prestations', 4)"})
            livres.execute(QStringLiteral("insert into compte values %1").arg(QString::fromUtf8(compte)));
        // By default desks sign in as the server's own user. The tests about clerks write this
        // alias again, with the role, before they open any desk.
        data::AliasSettings::write(QStringLiteral("IBCompta"), {url, server.user(), server.password()});
    }

    // Starts a helper desk and returns at once, so two calls in a row give two desks running
    // together. The caller owns the process and must keep it until attendre has returned; in
    // attendre(*bureau(...)) the temporary lives to the end of the statement, which is enough. The
    // default environment is evaluated at each call, hence after SetUp has changed it.
    std::unique_ptr<QProcess> bureau(const QStringList& arguments,
                                     const QProcessEnvironment& environnement = QProcessEnvironment::systemEnvironment())
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(environnement);
        // Errors and normal output come back in one stream, so the text shown by attendre on a
        // failure holds both.
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral(BUREAU_SAISIE), arguments);
        return p;
    }

    // Waits up to five minutes for the desk to end, then requires a normal exit with code 0. A
    // failed ASSERT leaves this function only; the calling test goes on.
    static void attendre(QProcess& p)
    {
        ASSERT_TRUE(p.waitForFinished(300000)) << p.errorString().toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        // The output is read only when this expectation fails. After a success it is still in the
        // process, and the reopening test relies on that to read what the other desk reported.
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    }

    // First row of the result as text, or an empty string when the query returns no row. Several
    // columns would come joined by a bar, as in "A|1000".
    QString valeur(const QString& sql) { return rowsOf(livres, sql).value(0); }

    // Members are destroyed in reverse order: the connection livres goes first and the server
    // last, so the books are never open on a server already gone.
    const testsupport::FirebirdServer server;
    const QTemporaryDir home;
    testsupport::EnvironmentGuard env;
    data::Connection livres;
};

// The test's own desk, with its entry window as the menu opens it.
class BureauDuTest {
public:
    // The data module and the form must both exist before ecritures() is called, since that call
    // opens the window on the books. The member dialogs is built before this body runs, so a
    // dialog raised during the opening is recorded too.
    BureauDuTest()
    {
        A_compta = ui::DataModule::create<TA_compta>(nullptr);
        F_ecriture = ui::Form::create<TF_ecriture>(nullptr);
        A_compta->ecritures();
    }
    // The form goes before the data module, the reverse of their creation, and the globals are
    // reset so that nothing keeps a pointer to a freed window. The recorder dialogs outlives this
    // body.
    ~BureauDuTest()
    {
        F_ecriture->free();
        A_compta->free();
        F_ecriture = nullptr;
        A_compta = nullptr;
    }
    // Both accessors ask the form for its dataset at each call, so they are valid only while
    // F_ecriture exists.
    data::Dataset& ecritures() { return *F_ecriture->ecriture->ensembleCourant(); }
    data::Dataset& mouvements() { return *F_ecriture->mouvement->ensembleCourant(); }
    // Labels in the order of the window's dataset, without rereading the books by itself: call
    // A_compta->ecritures() first to see what others posted. The walk leaves the cursor past the
    // last entry, so a caller must position it again before using the current entry or its
    // movements.
    QStringList libelles()
    {
        QStringList vus;
        for (ecritures().first(); !ecritures().eof(); ecritures().next())
            vus << ecritures().fieldByName(QStringLiteral("LIBELLEECR")).asString();
        return vus;
    }

    ui::ScriptedDialogs dialogs;
};

} // namespace

// Two desks post a thousand entries each, at the same time. The numbering of entries and the
// running totals per account are what both write to, so the checks look for lost or repeated
// numbers and for totals that drifted from the movements.
TEST_F(DeuxBureaux, MilleEcrituresParBureauEnMemeTempsSansPerteNiDoublonEtEquilibrees)
{
    constexpr int parBureau = 1000;
    QElapsedTimer chrono;
    chrono.start();
    // Both are started before either is awaited; waiting for the first before starting the second
    // would run them one after the other and test nothing shared.
    auto premier = bureau({QString::number(parBureau), QStringLiteral("A")});
    auto second = bureau({QString::number(parBureau), QStringLiteral("B")});
    attendre(*premier);
    attendre(*second);
    std::cout << "2 bureaux x " << parBureau << " écritures : " << chrono.elapsed() << " ms\n";

    // The two counts work together: 2000 rows with 2000 distinct numbers means no entry is missing
    // and no number served twice. With 1999 distinct numbers, two desks would have taken the same
    // one.
    EXPECT_EQ(valeur("select count(*) from ecriture"), QString::number(2 * parBureau));
    EXPECT_EQ(valeur("select count(distinct numecr) from ecriture"), QString::number(2 * parBureau));
    // Labels begin with the desk's letter, so distinct labels per letter must be 1000 each. This
    // catches an entry lost by one desk and made up for by a repeated one, which the overall count
    // would hide.
    EXPECT_EQ(rowsOf(livres, QStringLiteral("select substring(libelleecr from 1 for 1), count(distinct libelleecr)"
                                            " from ecriture group by 1 order by 1")),
              QStringList({QStringLiteral("A|%1").arg(parBureau), QStringLiteral("B|%1").arg(parBureau)}));
    // An entry has two and a half lines on average here: 2000 entries give 5000 movements.
    EXPECT_EQ(valeur("select count(*) from mouvement"), QString::number(5 * parBureau));
    // Every entry has its lines, and they balance to the ten-thousandth.
    EXPECT_EQ(valeur("select count(*) from ecriture e where"
                     " (select count(*) from mouvement m where m.numecr = e.numecr) < 2"
                     " or (select sum(dixmilliemes(debit)) - sum(dixmilliemes(credit)) from mouvement m"
                     " where m.numecr = e.numecr) <> 0"),
              "0");
    // The totals the books keep are those of the movements, account by account.
    EXPECT_EQ(rowsOf(livres, QStringLiteral(
                                 "select m.numcpte, iif(m.d = t.d and m.c = t.c and m.n = t.n, 'juste', 'faux')"
                                 " from (select numcpte, sum(dixmilliemes(debit)) d, sum(dixmilliemes(credit)) c, count(*) n"
                                 " from mouvement group by numcpte) m"
                                 " full join (select numcpte, sum(debit) d, sum(credit) c, sum(mouvements) n"
                                 " from totalcompte group by numcpte) t on t.numcpte = m.numcpte order by 1")),
              QStringList({"411|juste", "445|juste", "512|juste", "606|juste", "706|juste"}));
}

// Checks what one desk sees of another's work, in both directions, and that the sight changes only
// when the window is opened again.
TEST_F(DeuxBureaux, ChaqueBureauVoitALaFenetreSuivanteCeQueLAutreAPoste)
{
    BureauDuTest moi;
    ASSERT_TRUE(moi.libelles().isEmpty());
    attendre(*bureau({QStringLiteral("2"), QStringLiteral("Autre")}));
    // Until the window is opened again, it shows the books as they were.
    EXPECT_TRUE(moi.libelles().isEmpty());
    // Opening the window again is what rereads the books; the other desk's two entries appear only
    // now.
    A_compta->ecritures();
    EXPECT_EQ(moi.libelles(), QStringList({"Autre 0", "Autre 1"}));
    // libelles() left the cursor at the end. The movements shown are those of the current entry,
    // so the first entry must be made current before its three lines are counted.
    moi.ecritures().first();
    EXPECT_EQ(moi.mouvements().recordCount(), 3);

    // And the other way: what this desk posts, a desk opening afterwards sees and adds to.
    moi.ecritures().append();
    moi.ecritures().fieldByName(QStringLiteral("LIBELLEECR")).setText(QStringLiteral("Moi"));
    moi.ecritures().post();
    // This desk's window stays open meanwhile. The helper must number its entry after the one just
    // posted here, and its label then comes last in the list.
    attendre(*bureau({QStringLiteral("1"), QStringLiteral("Encore")}));
    A_compta->ecritures();
    EXPECT_EQ(moi.libelles(), QStringList({"Autre 0", "Autre 1", "Moi", "Encore 0"}));
    EXPECT_TRUE(moi.dialogs.shown.isEmpty()) << moi.dialogs.shown.join('\n').toStdString();
}

// One desk holds a line in edit while another groups the year, which validates the entries. The
// late post must be refused and must leave the books as they were.
TEST_F(DeuxBureaux, LeRegroupementDUnBureauPendantQueLAutreSaisitSeVoitAuRafraichissement)
{
    attendre(*bureau({QStringLiteral("4"), QStringLiteral("Exercice")}));
    BureauDuTest moi;
    moi.ecritures().first();
    moi.mouvements().first();
    // The query is built from the line's keys before the edit starts, so the same line is read
    // before and after the attempt.
    const QString ligne = QStringLiteral("select debit from mouvement where numecr = %1 and numcpte = '%2'")
                              .arg(moi.mouvements().fieldByName(QStringLiteral("NUMECR")).asString(),
                                   moi.mouvements().fieldByName(QStringLiteral("NUMCPTE")).asString());
    const QString avant = valeur(ligne);
    const QString numEcr = moi.mouvements().fieldByName(QStringLiteral("NUMECR")).asString();
    moi.mouvements().edit();
    // The new amount stays in the open edit while the other desk works; it is sent to the books
    // only by the post() further down.
    moi.mouvements().fieldByName(QStringLiteral("DEBIT")).setValue(9.5);

    attendre(*bureau({QStringLiteral("regroupement"), QString()}));

    // The grouping validated the year with its closing entries: the line in edit is
    // refused by the books, in French, and stays as the year was closed on it.
    QString refus;
    // If the post went through, refus would stay empty and the check of its beginning would fail,
    // so an accepted change cannot pass unnoticed.
    try {
        moi.mouvements().post();
    } catch (const data::Error& e) {
        refus = e.message();
    }
    EXPECT_TRUE(refus.startsWith(QStringLiteral("L'écriture %1 est validée depuis le ").arg(numEcr))) << refus.toStdString();
    // Drops the refused typing, so that the dataset is no longer in edit when the window is opened
    // again.
    moi.mouvements().cancel();
    EXPECT_EQ(valeur(ligne), avant);
    A_compta->ecritures();
    const QStringList vus = moi.libelles();
    // Four entries typed by the helper plus two added by the grouping make six; the table
    // regroupement likewise holds two rows.
    EXPECT_EQ(vus.size(), 6) << vus.join('|').toStdString();
    EXPECT_TRUE(vus.contains(QStringLiteral("Regroupement charges"))) << vus.join('|').toStdString();
    EXPECT_EQ(valeur("select count(*) from regroupement"), "2");
    EXPECT_TRUE(moi.dialogs.shown.isEmpty()) << moi.dialogs.shown.join('\n').toStdString();
}

// The books refuse to renumber or delete an account that has movements. While another desk
// is writing the first movement of an account, the change of that account waits for it,
// sees it, and is refused, the user's typing kept; the movement stays on its account.
TEST_F(DeuxBureaux, UnCompteQuUnAutreBureauMouvementeNeChangePasDeNumeroNiNeDisparait)
{
    // The two changes tried on account 606: renumbering it to 6060, then deleting it. Each runs on
    // a dataset already positioned on that account.
    const std::function<void(data::Dataset&)> changements[] = {
        [](data::Dataset& d) {
            d.edit();
            d.fieldByName(QStringLiteral("NUMCPTE")).setText(QStringLiteral("6060"));
            d.post();
        },
        [](data::Dataset& d) { d.remove(); },
    };
    livres.execute(QStringLiteral("insert into ecriture values (1, '2024-03-01', 'Achat')"));
    BureauDuTest moi;
    // Built after moi, because it is given the A_compta which moi has just created.
    auto* compte = ui::DataModule::create<TC_compte>(A_compta);
    data::Dataset& comptes = *compte->tb;
    for (const auto& changer : changements) {
        // Each round must start with an account that has no movement. With the one from the
        // previous round still there, the change would be refused at once and the waiting would
        // not be tested.
        livres.execute(QStringLiteral("delete from mouvement"));
        comptes.first();
        // The loop also stops at the end of the data, so the assertion below makes sure that the
        // current row really is 606 before anything is changed.
        while (!comptes.eof() && comptes.fieldByName(QStringLiteral("NUMCPTE")).asString() != QStringLiteral("606"))
            comptes.next();
        ASSERT_FALSE(comptes.eof());
        // Opened on livres, so the insert that follows belongs to it and remains uncommitted. That
        // pending movement is what the other connection's change runs into.
        auto ecriture = std::make_unique<data::Transaction>(livres);
        livres.execute(QStringLiteral("insert into mouvement values (1, '606', 5, 0)"));
        // The change blocks the main thread, so the commit has to come from another one. The delay
        // of a second and a half leaves time for the change to reach the books first. Until the
        // join, livres belongs to this thread, and the main thread must send nothing through it.
        std::thread validerPlusTard([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            ecriture->commit();
        });
        QString refus;
        try {
            changer(comptes);
        } catch (const data::Error& e) {
            refus = e.message();
        }
        // Must come before the queries below, which use livres again, and before ecriture is
        // destroyed at the end of the round, since the thread refers to it.
        validerPlusTard.join();
        // Both changes must end in this same message. An empty text would mean that the change was
        // accepted.
        EXPECT_EQ(refus, QStringLiteral("Le compte 606 a encore des mouvements : supprimez-les d'abord"));
        EXPECT_EQ(valeur("select count(*) from compte where numcpte = '606'"), "1");
        // The join counts the movement only if its account still exists under the same number; a
        // renumbered or deleted account would give 0.
        EXPECT_EQ(valeur("select count(*) from mouvement m join compte c on c.numcpte = m.numcpte"), "1");
        // After a refusal the typed number 6060 is still in the dataset; it is dropped here,
        // before the next round looks for 606.
        comptes.cancel();
    }
    EXPECT_TRUE(moi.dialogs.shown.isEmpty()) << moi.dialogs.shown.join('\n').toStdString();
}

// Four desks start at the same moment, on older books that their start brings up to date,
// or on books whose totals were never folded: each starts without a word, and the books
// come out with every account's totals those of its movements, folded.
TEST_F(DeuxBureaux, QuatreBureauxQuiDemarrentEnsembleTrouventTousDesLivresEntiers)
{
    for (const bool anciens : {true, false}) {
        SCOPED_TRACE(anciens ? "older books" : "totals never folded");
        // Movements are deleted before the entries they refer to. The second round thus starts
        // again from empty books, already brought up to date by the first.
        livres.execute(QStringLiteral("delete from mouvement"));
        livres.execute(QStringLiteral("delete from ecriture"));
        {
            // A single transaction holds all 3000 entries and their 6000 lines, instead of one for
            // each insert.
            data::Transaction t(livres);
            // Entry n debits one of 200 accounts and credits 512 with the same amount. Entry 1
            // puts 1.25 on 6001; entry 200 puts 250 on 6000. Each of the accounts 6000 to 6199
            // thus gets 15 movements, and 512 gets 3000. Multiples of 1.25 are exact in binary, so
            // no rounding enters the totals compared below.
            for (int n = 1; n <= 3000; ++n) {
                livres.execute(QStringLiteral("insert into ecriture values (?, '2024-02-01', 'Import')"), {n});
                livres.execute(QStringLiteral("insert into mouvement values (?, ?, ?, 0)"),
                               {n, QString::number(6000 + n % 200), n * 1.25});
                livres.execute(QStringLiteral("insert into mouvement values (?, '512', 0, ?)"), {n, n * 1.25});
            }
            t.commit();
        }
        if (anciens)
            vieillir(livres);
        std::vector<std::unique_ptr<QProcess>> bureaux;
        // Zero entries: each desk goes through its start and posts nothing, so any difference
        // found afterwards comes from the start itself. All four are running before the first is
        // awaited.
        for (const char* nom : {"A", "B", "C", "D"})
            bureaux.push_back(bureau({QStringLiteral("0"), QString::fromLatin1(nom)}));
        for (auto& b : bureaux)
            attendre(*b);
        EXPECT_EQ(valeur("select version from versionlivres"), QString::number(MiseAJourLivres::version));
        // The last column is the number of rows totalcompte keeps for an account, and the literal
        // 1 on the other side demands exactly one. Totals that are correct but still spread over
        // several rows would therefore fail.
        EXPECT_EQ(rowsOf(livres, QStringLiteral("select numcpte, sum(debit), sum(credit), sum(mouvements), count(*) "
                                                "from totalcompte group by numcpte order by numcpte")),
                  rowsOf(livres, QStringLiteral("select numcpte, sum(dixmilliemes(debit)), sum(dixmilliemes(credit)), "
                                                "count(*), 1 from mouvement group by numcpte order by numcpte")));
    }
}

// On books on a server, the reopening is run while a desk in a process of its own posts
// sales without a pause through its entry window. The reopening completes, the other
// desk's posts waiting their turn; every sale that desk posted is either archived and
// carried, or in the new year, never both; a line whose entry was closed with the year is
// refused in French.
TEST_F(DeuxBureaux, LaReouvertureSeFaitPendantQuUnAutreBureauSaisitSansArretEtNeLuiFaitRienPerdre)
{
    attendre(*bureau({QStringLiteral("20"), QStringLiteral("Exercice")}));
    // Path of a file that does not exist yet. The other desk receives it as its signal to stop,
    // and the test creates it once the reopening is over.
    const QString arret = home.filePath(QStringLiteral("arret"));
    auto autre = bureau({QStringLiteral("sansArret"), arret});
    // Twenty entries exist already, so thirty means that the other desk has posted at least ten.
    // Some of its sales are then in the books before the reopening begins.
    while (valeur("select count(*) from ecriture").toInt() < 30)
        QThread::msleep(50);

    BureauDuTest moi;
    QObject pendant;
    // Has to be queued before reouverture(), which does not return until its window is answered.
    // The timer fires inside that window's own event loop, where the active modal widget is the
    // request form.
    QTimer::singleShot(0, &pendant, [] {
        auto* demande = qobject_cast<TF_exportFec*>(QApplication::activeModalWidget());
        ASSERT_TRUE(demande);
        QTest::keyClicks(demande->ed_siren, QStringLiteral("123456782"));
        // Selecting everything first makes the typed date replace what the field already holds
        // rather than add to it.
        demande->ed_dateCloture->selectAll();
        QTest::keyClicks(demande->ed_dateCloture, QStringLiteral("31/12/2024"));
        QTest::mouseClick(demande->bc_ok, Qt::LeftButton);
    });
    A_compta->reouverture();
    // Opening for writing creates the file, and the temporary object closes it at once. Doing this
    // only after the reopening keeps the other desk posting throughout it.
    QFile(arret).open(QIODevice::WriteOnly);
    attendre(*autre);

    // The other desk reports each attempt on a line of its own: "poste 57" gives 57, the number of
    // an entry it posted. A line starting with "refus " must end with the message for a missing
    // reference, so a refusal for any other reason fails the test.
    std::set<int> postees;
    for (const QString& ligne : QString::fromUtf8(autre->readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (ligne.startsWith(QStringLiteral("poste "))) {
            postees.insert(ligne.mid(6).toInt());
        } else if (ligne.startsWith(QStringLiteral("refus "))) {
            EXPECT_TRUE(ligne.endsWith(QStringLiteral(": ") + data::msg::missingReference)) << ligne.toStdString();
        }
    }
    const QStringList archives = QDir(ArchiveExercice::racine()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Fatal, because the folder's name is read from archives[0] just below.
    ASSERT_EQ(archives.size(), 1) << moi.dialogs.shown.join('\n').toStdString();
    const QString dossier = QDir(ArchiveExercice::racine()).filePath(archives[0]);
    // The whole list is compared, so these two dialogs must appear in this order and no other may.
    EXPECT_EQ(moi.dialogs.shown, QStringList({QStringLiteral("confirm: La réouverture est irréversible, continuer ?"),
                                              QStringLiteral("message: Réouverture faite. L'exercice clos est archivé dans %1 "
                                                             ": son FEC et une sauvegarde des livres.")
                                                  .arg(dossier)}));
    // The file's name joins the number and the closing date typed above, the date being written
    // year first.
    const QStringList fec = LectureFec(QDir(dossier).filePath(QStringLiteral("123456782FEC20241231.txt"))).lignes;
    // The opening entry in the new year is compared with the balances worked out from the archived
    // file, so what was archived and what was carried must agree line by line.
    EXPECT_EQ(rowsOf(livres, QStringLiteral("select e.libelleecr, m.numcpte, m.debit, m.credit from ecriture e "
                                            "join mouvement m on m.numecr = e.numecr "
                                            "where e.libelleecr = 'Réouverture des comptes' order by m.numcpte")),
              reportsDuFec(fec));
    // Fields are counted from 0: the third holds the entry's number, the eleventh its label. A set
    // is used because an entry takes one line of the file for each of its movements.
    std::set<int> archivees;
    for (const QString& ligne : fec)
        if (ligne.section(u'|', 10, 10).startsWith(QStringLiteral("Vente sans arrêt")))
            archivees.insert(ligne.section(u'|', 2, 2).toInt());
    std::set<int> dansLesLivres;
    for (const QString& n : rowsOf(livres, QStringLiteral("select distinct e.numecr from ecriture e join mouvement m "
                                                          "on m.numecr = e.numecr where e.libelleecr starting 'Vente sans'")))
        dansLesLivres.insert(n.toInt());
    std::set<int> partout = archivees;
    partout.insert(dansLesLivres.begin(), dansLesLivres.end());
    // The union is as large as both sets together only when they share nothing. With {21, 22} and
    // {22, 23} it has 3 members against a sum of 4, and sale 22 would be in both years.
    EXPECT_EQ(partout.size(), archivees.size() + dansLesLivres.size()) << "a sale both archived and in the new year";
    // Equality works both ways: a sale posted but found nowhere fails, and so does one found but
    // never reported as posted.
    EXPECT_EQ(partout, postees);
    // Both sets must hold something, or the reopening did not fall in the middle of the other
    // desk's work and the checks above would prove little.
    EXPECT_FALSE(archivees.empty());
    EXPECT_FALSE(dansLesLivres.empty());
    // An account may keep a row of totals with no movement left after the closing. Such rows have
    // no counterpart among the movements, so they are left out before comparing.
    EXPECT_EQ(rowsOf(livres, QStringLiteral("select numcpte, sum(debit), sum(credit), sum(mouvements) from totalcompte "
                                            "group by numcpte having sum(mouvements) <> 0 order by numcpte")),
              rowsOf(livres, QStringLiteral("select numcpte, sum(dixmilliemes(debit)), sum(dixmilliemes(credit)), "
                                            "count(*) from mouvement group by numcpte order by numcpte")));
}

// Two clerks, each a server user of their own with the role SAISIE, post at the same time:
// the record of changes names each for what they wrote, from their desk's address. What the
// role does not grant, and a validated entry, are refused to them by the books, through the
// program as through isql-fb.
TEST_F(DeuxBureaux, DeuxCommisAvecLeRoleDeSaisieSontNommesAuJournalDesModificationsEtTenusParLesLivres)
{
    const QString url = server.databaseUrl(QDir(server.folder()).filePath(QStringLiteral("compta.fdb")));
    for (const char* commis : {"marie", "paul"}) {
        // Both places marked %1 are filled by the same argument. The name is unquoted, so Firebird
        // stores it in capitals, which is why MARIE and PAUL are expected below.
        livres.execute(QStringLiteral("create user %1 password 'mdp-%1'").arg(QLatin1String(commis)));
        livres.execute(QStringLiteral("grant saisie to %1").arg(QLatin1String(commis)));
    }
    data::AliasSettings::write(QStringLiteral("IBCompta"),
                               {url, QString(), QString(), false, 60, QString(), QStringLiteral("SAISIE")});
    // The alias is common to both clerks and names neither. Their identity travels in the
    // environment of their process, where the Firebird client looks for it.
    const auto sous = [](const char* commis) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("ISC_USER"), QString::fromLatin1(commis).toUpper());
        e.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("mdp-") + QLatin1String(commis));
        return e;
    };
    constexpr int parCommis = 20;
    auto deMarie = bureau({QString::number(parCommis), QStringLiteral("Marie")}, sous("marie"));
    auto dePaul = bureau({QString::number(parCommis), QStringLiteral("Paul")}, sous("paul"));
    attendre(*deMarie);
    attendre(*dePaul);

    // Each entry and each of its lines, by the clerk who typed it: 20 entries, 50 lines.
    EXPECT_EQ(rowsOf(livres, QStringLiteral("select utilisateur, objet, count(*) from journalmodif "
                                            "where operation = 'I' and objet <> 'COMPTE' group by 1, 2 order by 1, 2")),
              QStringList({"MARIE|ECRITURE|20", "MARIE|MOUVEMENT|50", "PAUL|ECRITURE|20", "PAUL|MOUVEMENT|50"}));
    // Counts records that name an entry typed by the other clerk. The words ' du' after the number
    // keep entry 1 from matching the text of entry 12, and MARIE is turned into Marie to compare
    // with the start of the label.
    EXPECT_EQ(valeur("select count(*) from journalmodif j join ecriture e on j.apres starting with 'n° ' || e.numecr || ' du' "
                     "where e.libelleecr not starting with upper(substring(j.utilisateur from 1 for 1)) "
                     "|| lower(substring(j.utilisateur from 2))"),
              "0");
    // The server gives the address with the desk's port: one connection each.
    EXPECT_EQ(rowsOf(livres, QStringLiteral("select utilisateur, count(distinct adresse), min(adresse) starting with "
                                            "'127.0.0.1/', min(poste), max(poste) from journalmodif "
                                            "where utilisateur in ('MARIE', 'PAUL') group by 1 order by 1")),
              QStringList({"MARIE|1|true|" + QSysInfo::machineHostName() + "|" + QSysInfo::machineHostName(),
                           "PAUL|1|true|" + QSysInfo::machineHostName() + "|" + QSysInfo::machineHostName()}));

    // The owner of the books validates; the clerks can then neither validate, nor change
    // a validated entry, nor rewrite the record.
    livres.execute(QStringLiteral("execute procedure valider_ecritures('2024-01-10')"));
    // The lowest number, taken as an entry covered by the validation just made; the refusals below
    // are about it.
    const QString premiere = valeur("select min(numecr) from ecriture");
    const QString valideeLe = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    data::Connection marie;
    marie.setDatabaseName(QStringLiteral("marie"));
    marie.setParams({url, QStringLiteral("MARIE"), QStringLiteral("mdp-marie"), 60, QString(), QStringLiteral("SAISIE")});
    marie.open();
    // Gives the text of the refusal, or "accepté" when the statement went through, so a failure
    // shows plainly that something was allowed.
    const auto refus = [&](const QString& instruction) {
        try {
            marie.execute(instruction);
        } catch (const data::Error& e) {
            return e.message();
        }
        return QStringLiteral("accepté");
    };
    EXPECT_EQ(refus(QStringLiteral("execute procedure valider_ecritures('2024-12-31')")),
              "Votre utilisateur n'a pas le droit d'exécuter la procédure VALIDER_ECRITURES : demandez-le à qui administre "
              "les livres");
    EXPECT_EQ(refus(QStringLiteral("delete from journalmodif")),
              "Votre utilisateur n'a pas le droit de supprimer dans la table JOURNALMODIF : demandez-le à qui administre "
              "les livres");
    // The first two statements are stopped by missing rights. This one is stopped by the
    // validation of the entry, and the message says so.
    EXPECT_EQ(refus(QStringLiteral("delete from mouvement where numecr = ") + premiere),
              "L'écriture " + premiere + " est validée depuis le " + valideeLe
                  + " : ses mouvements ne peuvent plus être ajoutés, modifiés ni supprimés. Pour la corriger, extournez-la");
    marie.close();

    // The same rules are tried with a plain SQL client, which shows that they are held by the
    // books and not by the program's windows.
    QProcess isql;
    isql.setProcessEnvironment(sous("paul"));
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStandardPaths::findExecutable(QStringLiteral("isql-fb")),
               {QStringLiteral("-q"), QStringLiteral("-role"), QStringLiteral("SAISIE"), url});
    // Three attempts: changing a validated entry, adding one dated 9 January when the books are
    // validated to the 10th, and rewriting the record of changes.
    isql.write(QStringLiteral("update ecriture set libelleecr = 'Changée' where numecr = %1;\n"
                              "insert into ecriture values (999, '2024-01-09', 'Oubliée');\n"
                              "update journalmodif set utilisateur = 'MARIE';\n")
                   .arg(premiere)
                   .toUtf8());
    // isql-fb reads until its input ends; without this it would go on waiting for statements.
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(60000));
    const QString dit = QString::fromUtf8(isql.readAll());
    EXPECT_TRUE(dit.contains("L'écriture " + premiere + " est validée depuis le " + valideeLe
                             + " : elle ne peut plus être modifiée ni supprimée. Pour la corriger, extournez-la"))
        << dit.toStdString();
    EXPECT_TRUE(dit.contains("Les écritures sont validées jusqu'au 10/01/2024 : une écriture ne peut plus être datée de ce "
                             "jour ni d'avant"))
        << dit.toStdString();
    // Here the server's own English text appears, since the French wording for missing rights is
    // given by the program, as in the refusals above.
    EXPECT_TRUE(dit.contains("no permission for UPDATE access to TABLE JOURNALMODIF")) << dit.toStdString();
    EXPECT_EQ(valeur("select count(*) from journalmodif where utilisateur not in ('MARIE', 'PAUL', 'SYSDBA')"), "0");
    EXPECT_EQ(valeur("select count(*) from ecriture where libelleecr = 'Changée' or numecr = 999"), "0");
}

// A clerk's desk works through its windows and reports with the role's rights alone: the
// entry window, the trial balance, the balance sheet (whose provisional result is an entry
// written and removed) and the record of changes, with not one refusal.
TEST_F(DeuxBureaux, UnCommisSaisitEtOuvreLesEtatsEtLeJournalDesModificationsAvecLesSeulsDroitsDuRole)
{
    const QString url = server.databaseUrl(QDir(server.folder()).filePath(QStringLiteral("compta.fdb")));
    livres.execute(QStringLiteral("create user marie password 'mdp-marie'"));
    livres.execute(QStringLiteral("grant saisie to marie"));
    // This time the alias carries the clerk's name, so the desk opened in the test program itself
    // works with the role's rights. livres was opened earlier and keeps the server's user for the
    // checks.
    data::AliasSettings::write(QStringLiteral("IBCompta"),
                               {url, QStringLiteral("MARIE"), QStringLiteral("mdp-marie"), false, 60, QString(),
                                QStringLiteral("SAISIE")});
    {
        // The block ends this desk before the last two counts, which then see only what remains in
        // the books.
        BureauDuTest marie;
        marie.ecritures().append();
        marie.ecritures().fieldByName(QStringLiteral("DATEECR")).setValue(QDate(2024, 5, 2));
        marie.ecritures().fieldByName(QStringLiteral("LIBELLEECR")).setText(QStringLiteral("Prestation"));
        // The entry is posted before its lines, which attach to the current entry.
        marie.ecritures().post();
        // A balanced sale: 120 debited to 411 against 100 credited to 706 and 20 to 445.
        for (const auto& [compte, debit, credit] :
             {std::tuple{"411", 120.0, 0.0}, std::tuple{"706", 0.0, 100.0}, std::tuple{"445", 0.0, 20.0}}) {
            marie.mouvements().append();
            marie.mouvements().fieldByName(QStringLiteral("NUMCPTE")).setText(QString::fromLatin1(compte));
            marie.mouvements().fieldByName(QStringLiteral("DEBIT")).setValue(debit);
            marie.mouvements().fieldByName(QStringLiteral("CREDIT")).setValue(credit);
            marie.mouvements().post();
        }
        // The reports are globals that must exist before A_compta is asked to preview them.
        R_balance = ui::Form::create<TR_balance>(nullptr);
        R_bilan = ui::Form::create<TR_bilan>(nullptr);
        R_journalModifications = ui::Form::create<TR_journalModifications>(nullptr);
        const auto textes = [](const report::PreparedPages& pages) { return reporttest::trail(pages).join('\n'); };
        const QString balance = textes(reporttest::previewed([] { A_compta->balance(); }));
        const QString bilan = textes(reporttest::previewed([] { A_compta->bilan(); }));
        const QDate aujourdhui = QDate::currentDate();
        // The same day is given as start and end, so the report covers just the changes made
        // today, among them the entry typed above.
        const QString journal =
            textes(reporttest::previewed([&] { A_compta->journalModifications(aujourdhui, aujourdhui); }));
        // Freed while the desk and its data module still exist, then reset, in the same way as
        // BureauDuTest does for its own window.
        for (ui::Form* f : std::initializer_list<ui::Form*>{R_balance, R_bilan, R_journalModifications})
            f->free();
        R_balance = nullptr;
        R_bilan = nullptr;
        R_journalModifications = nullptr;
        EXPECT_TRUE(marie.dialogs.shown.isEmpty()) << marie.dialogs.shown.join('\n').toStdString();
        // Account 411 shows its debit of 120, its credit of 0 and the balance of 120 that follows
        // from them.
        EXPECT_TRUE(balance.contains("1:411\n1:Clients\n1: 120,00 F\n1: 0,00 F\n1: 120,00 F")) << balance.toStdString();
        EXPECT_TRUE(bilan.contains("1:Clients")) << bilan.toStdString();
        EXPECT_TRUE(journal.contains("1:MARIE") && journal.contains("1:après : écriture 1, compte 411 : débit 120,00, "
                                                                     "crédit 0,00"))
            << journal.toStdString();
    }
    // The provisional result went with its transaction; the clerk's lines stayed.
    EXPECT_EQ(valeur("select count(*) from ecriture where numecr = 0"), "0");
    EXPECT_EQ(valeur("select count(*) from mouvement"), "3");
}
