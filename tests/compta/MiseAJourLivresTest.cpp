#include "LivresAnciens.h"
#include "MiseAJourLivres.h"
#include "TotauxComptes.h"

#include "data/Connection.h"
#include "data/Error.h"
#include "data/Transaction.h"
#include "support/FaultyEngine.h"
#include "support/Isql.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using testsupport::TestDatabase;

namespace {

// The columns of an index of the books, in order; empty when they lack it.
QString index(TestDatabase& db, const char* nom)
{
    return db.rows(QStringLiteral("select trim(rdb$field_name) from rdb$index_segments where rdb$index_name = '%1' "
                                  "order by rdb$field_position")
                       .arg(QLatin1String(nom)))
        .join(u',');
}

// Older books with a year of movements on a few accounts, amounts that round on a tie
// among them, and the two closing entries the year-end wrote before they were marked.
class MiseAJour : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* compte : {"('401', 'Fournisseurs', 2)", "('512', 'Banque', 1)", "('606', 'Achats', 3)",
                                   "('706', 'Ventes', 4)"})
            db.exec(QStringLiteral("insert into compte values %1").arg(QLatin1String(compte)));
        for (int n = 1; n <= 30; ++n) {
            db.exec(QStringLiteral("insert into ecriture values (%1, '2024-03-01', 'Pièce %1')").arg(n));
            const double montant = n * 13.07 + 0.03125;
            const char* compte = n % 2 ? "606" : "512";
            db.connection().execute(QStringLiteral("insert into mouvement values (?, ?, ?, 0)"),
                                    {n, QString::fromLatin1(compte), montant});
            db.connection().execute(QStringLiteral("insert into mouvement values (?, ?, 0, ?)"),
                                    {n, QString::fromLatin1(n % 3 ? "401" : "706"), montant});
        }
        db.exec("insert into ecriture values (31, '2024-12-31', 'Regroupement charges')");
        db.exec("insert into mouvement values (31, '606', 0, 10)");
        db.exec("insert into mouvement values (31, '12', 10, 0)");
        db.exec("insert into ecriture values (32, '2024-12-31', 'Regroupement charges')");
        db.exec("insert into mouvement values (32, '512', 0, 10)");
        db.exec("insert into mouvement values (32, '12', 10, 0)");
        vieillir(db.connection());
    }

    // Each account's totals as the books keep them, and as its movements add up.
    QStringList totaux()
    {
        return db.rows("select numcpte, sum(debit), sum(credit), sum(mouvements) from totalcompte group by numcpte "
                       "having sum(mouvements) <> 0 or sum(debit) <> 0 or sum(credit) <> 0 order by numcpte");
    }
    QStringList sommes()
    {
        return db.rows("select numcpte, sum(dixmilliemes(debit)), sum(dixmilliemes(credit)), count(*) from mouvement "
                       "group by numcpte order by numcpte");
    }

    // The books once brought up to date: the layout written, the totals those of the
    // movements, the closing entry marked (not the entry of the same label on a balance-sheet
    // account), the result added up in ten-thousandths.
    void verifierAJour()
    {
        EXPECT_EQ(db.rows("select version from versionlivres"), QStringList({QString::number(MiseAJourLivres::version)}));
        EXPECT_EQ(totaux(), sommes());
        EXPECT_EQ(db.rows("select numecr from regroupement"), QStringList({"31"}));
        EXPECT_EQ(db.scalar("select count(*) from rdb$procedures where rdb$procedure_name = 'RESULTAT' "
                            "and rdb$procedure_source containing 'totalcompte'")
                      .toInt(),
                  1);
        EXPECT_EQ(index(db, "IX_ECRITURE_NUMECR_DESC"), "NUMECR");
        EXPECT_EQ(index(db, "IX_MOUVEMENT_COMPTE_ECRITURE"), "NUMCPTE,NUMECR");
    }

    // The steps of the update, counted on a copy of the books.
    QStringList etapes()
    {
        const QString copie = db.folder() + QStringLiteral("/copie.fdb");
        db.connection().close();
        EXPECT_TRUE(QFile::copy(db.path(), copie));
        db.connection().open();
        auto engine = std::make_shared<testsupport::FaultyEngine>();
        data::Connection livres;
        livres.setEngine(engine);
        livres.setParams({copie, QStringLiteral("SYSDBA"), QString()});
        livres.open();
        engine->watch();
        MiseAJourLivres::appliquer(livres);
        return engine->steps();
    }

    // The older books are kept closed, to start each try from them again.
    void garderModele()
    {
        db.connection().close();
        ASSERT_TRUE(QFile::copy(db.path(), modele()));
    }
    void repartirDuModele()
    {
        QFile::remove(db.path());
        ASSERT_TRUE(QFile::copy(modele(), db.path()));
    }
    QString modele() const { return db.folder() + QStringLiteral("/anciens.fdb"); }

    TestDatabase db;
};

} // namespace

TEST_F(MiseAJour, OlderBooksAreBroughtUpOnceAndLaterStartsChangeNothing)
{
    MiseAJourLivres::appliquer(db.connection());
    verifierAJour();
    db.exec("insert into mouvement values (1, '512', 7.5, 0)");
    const QStringList apres = totaux();
    MiseAJourLivres::appliquer(db.connection());
    EXPECT_EQ(totaux(), apres);
    EXPECT_EQ(totaux(), sommes());
}

// Killed right after any step, the next start takes the update up again and the books
// come out whole, every figure from their movements, whatever was left half done.
TEST_F(MiseAJour, AStartKilledAfterAnyStepOfTheUpdateLeavesBooksTheNextStartCompletes)
{
    const QStringList pas = etapes();
    ASSERT_GE(pas.size(), 10) << pas.join('\n').toStdString();
    garderModele();
    for (int k = 1; k <= pas.size(); ++k) {
        SCOPED_TRACE(pas[k - 1].toStdString());
        repartirDuModele();
        QProcess enfant;
        enfant.setProcessChannelMode(QProcess::MergedChannels);
        enfant.start(QStringLiteral(MISE_A_JOUR_INTERROMPUE), {db.path(), QString::number(k)});
        ASSERT_TRUE(enfant.waitForFinished(120000)) << enfant.errorString().toStdString();
        EXPECT_EQ(enfant.exitStatus(), QProcess::CrashExit) << enfant.exitCode() << enfant.readAll().toStdString();
        // Validated once swept: the kill may have left half cleared the old versions of the
        // system tables' rows that a creation replaced, which a sweep takes away; an index
        // entry missing for a live row would stay.
        EXPECT_EQ(testsupport::gfixSweep(db.path()), QString());
        EXPECT_EQ(testsupport::gfixValidate(db.path()), QString());
        db.connection().open();
        MiseAJourLivres::appliquer(db.connection());
        verifierAJour();
        db.connection().close();
        EXPECT_EQ(testsupport::gfixSweep(db.path()), QString());
        EXPECT_EQ(testsupport::gfixValidate(db.path()), QString());
    }
    db.connection().open();
}

// Another desk, whose program already keeps the totals, posts at each step of the update:
// every movement it wrote counts once in the totals, none twice, none lost.
TEST_F(MiseAJour, ADeskPostingAtAnyStepOfTheUpdateIsCountedOnce)
{
    const QStringList pas = etapes();
    garderModele();
    for (int k = 1; k <= pas.size(); ++k) {
        SCOPED_TRACE(pas[k - 1].toStdString());
        repartirDuModele();
        db.connection().open();
        auto engine = std::make_shared<testsupport::FaultyEngine>();
        data::Connection livres;
        livres.setEngine(engine);
        livres.setParams({db.path(), QStringLiteral("SYSDBA"), QString()});
        livres.open();

        // The other desk posts from a thread of its own, while the update goes on.
        std::atomic<bool> poste{false};
        QString refus;
        std::thread autreBureau;
        data::Connection autre;
        autre.setParams({db.path(), QStringLiteral("SYSDBA"), QString()});
        engine->meanwhileAfter(k, [&] {
            autreBureau = std::thread([&] {
                try {
                    autre.open();
                    autre.execute(QStringLiteral("insert into mouvement values (2, '606', 1315, 0)"));
                    poste = true;
                } catch (const data::Error& e) {
                    refus = e.message();
                }
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        });
        MiseAJourLivres::appliquer(livres);
        autreBureau.join();
        autre.close();
        livres.close();
        EXPECT_TRUE(poste) << refus.toStdString();
        verifierAJour();
        EXPECT_EQ(db.scalar("select count(*) from mouvement where debit = 1315").toInt(), poste ? 1 : 0);
        db.connection().close();
    }
    db.connection().open();
}

// Books of the first layout already keep their totals, however many rows they hold: the
// update leaves them as they are and brings the fold of all accounts at once.
TEST(MiseAJourPremiereForme, BooksOfTheFirstLayoutKeepTheirRowsOfTotalsAndGetTheFoldOfAllAccounts)
{
    TestDatabase db;
    db.exec("insert into compte values ('512', 'Banque', 1)");
    db.exec("insert into ecriture values (1, '2024-03-01', 'Remises')");
    for (const char* montant : {"10.5", "20.25", "0.03125"})
        db.exec(QStringLiteral("insert into mouvement values (1, '512', %1, 0)").arg(QLatin1String(montant)));
    db.connection().runScript(QStringLiteral("set term ^ ;\n"
                                             "create or alter procedure tasser_totaux as begin end^\n"
                                             "set term ; ^\n"
                                             "drop exception e_tassement_instantane;\n"
                                             "update versionlivres set version = 1;\n"));

    MiseAJourLivres::appliquer(db.connection());
    EXPECT_EQ(db.rows("select version from versionlivres"), QStringList({QString::number(MiseAJourLivres::version)}));
    EXPECT_EQ(db.scalar("select count(*) from totalcompte").toInt(), 3);
    {
        data::Transaction lue(db.connection());
        EXPECT_THROW(db.connection().execute(QStringLiteral("execute procedure tasser_totaux")), data::Error);
    }
    TotauxComptes::tasser(db.connection());
    EXPECT_EQ(db.rows("select numcpte, debit, credit, mouvements from totalcompte"), QStringList({"512|307812|0|3"}));
}

// Books of the second layout get the validation and the record of changes, the clerk's
// role with its rights included, and keep their entries and totals.
TEST(MiseAJourDeuxiemeForme, BooksOfTheSecondLayoutGetTheValidationTheRecordOfChangesAndTheClerksRole)
{
    TestDatabase db;
    db.exec("insert into compte values ('512', 'Banque', 1)");
    db.exec("insert into compte values ('606', 'Achats', 3)");
    db.exec("insert into ecriture values (1, '2024-03-01', 'Achat')");
    db.exec("insert into mouvement values (1, '606', 40.25, 0)");
    db.exec("insert into mouvement values (1, '512', 0, 40.25)");
    avantValidation(db.connection());
    db.exec("insert into ecriture values (2, '2024-03-02', 'Avant la mise à jour')");

    MiseAJourLivres::appliquer(db.connection());
    EXPECT_EQ(db.rows("select version from versionlivres"), QStringList({QString::number(MiseAJourLivres::version)}));
    EXPECT_EQ(db.rows("select numcpte, sum(debit), sum(credit) from totalcompte group by numcpte order by numcpte"),
              QStringList({"512|0|402500", "606|402500|0"}));
    db.exec("execute procedure valider_ecritures('2024-03-31')");
    EXPECT_THROW(db.exec("delete from mouvement where numecr = 1"), data::Error);
    EXPECT_THROW(db.exec("insert into ecriture values (3, '2024-03-15', 'Trop tard')"), data::Error);
    EXPECT_EQ(db.rows("select objet, apres from journalmodif"), QStringList({"VALIDATION|écritures jusqu'au 31/03/2024"}));

    db.exec("grant saisie to commis");
    data::Connection commis;
    commis.setDatabaseName(QStringLiteral("commis"));
    commis.setParams({db.path(), QStringLiteral("COMMIS"), QString(), 60, QString(), QStringLiteral("SAISIE")});
    commis.open();
    commis.execute(QStringLiteral("insert into ecriture values (3, '2024-04-01', 'Avril')"));
    commis.execute(QStringLiteral("insert into mouvement values (3, '606', 1, 0)"));
    commis.close();
    EXPECT_EQ(db.rows("select utilisateur, objet from journalmodif where objet <> 'VALIDATION' order by numero"),
              QStringList({"COMMIS|ECRITURE", "COMMIS|MOUVEMENT"}));
    // A second start finds nothing to do, and grants nothing twice over.
    MiseAJourLivres::appliquer(db.connection());
}

// Books of the second layout kept a row of totals a movement and every other object but the
// index of an account's movements by entry: they get it, and their rows stay as they are.
TEST(MiseAJourDeuxiemeForme, BooksOfTheSecondLayoutGetTheIndexOfAnAccountsMovementsByEntry)
{
    TestDatabase db;
    db.exec("insert into compte values ('512', 'Banque', 1)");
    for (int n = 1; n <= 3; ++n) {
        db.exec(QStringLiteral("insert into ecriture values (%1, '2024-03-0%1', 'Remise %1')").arg(n));
        db.exec(QStringLiteral("insert into mouvement values (%1, '512', %1.25, 0)").arg(n));
    }
    avantValidation(db.connection());
    ASSERT_EQ(index(db, "IX_MOUVEMENT_COMPTE_ECRITURE"), QString());
    const QStringList lignes = db.rows("select numcpte, debit, credit, mouvements from totalcompte order by debit");

    MiseAJourLivres::appliquer(db.connection());
    EXPECT_EQ(db.rows("select version from versionlivres"), QStringList({QString::number(MiseAJourLivres::version)}));
    EXPECT_EQ(index(db, "IX_MOUVEMENT_COMPTE_ECRITURE"), "NUMCPTE,NUMECR");
    EXPECT_EQ(db.rows("select numcpte, debit, credit, mouvements from totalcompte order by debit"), lignes);
    EXPECT_EQ(lignes.size(), 3);
}
