#include "Au_compta.h"
#include "Cu_compte.h"
#include "LivresAnciens.h"
#include "Money.h"
#include "MiseAJourLivres.h"
#include "TassementTotaux.h"
#include "TotauxComptes.h"

#include "data/AliasSettings.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Error.h"
#include "data/Query.h"
#include "data/Transaction.h"
#include "support/EnvironmentGuard.h"
#include "support/TestDatabase.h"
#include "ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using testsupport::TestDatabase;

namespace {

// Each account's debit and credit totals as the balances show them, "numCpte|debit|credit"
// in ten-thousandths, an account without movements as "numCpte|-|-".
QStringList soldes()
{
    QObject owner;
    auto* compte = ui::DataModule::create<TC_compte>(&owner);
    // Comes before ensembleCourant, so that the loop steps through the dataset whose rq_soldes
    // fields it reads.
    compte->utiliserSoldes();
    QStringList lignes;
    data::Dataset& d = *compte->ensembleCourant();
    for (d.first(); !d.eof(); d.next()) {
        // Null stays apart from zero: "-" means the account has no movements, 0 that it has some
        // which add nothing on that side.
        const auto montant = [](const data::Field* f) {
            return f->isNull() ? QStringLiteral("-") : QString::number(Money::fromDouble(f->asFloat()).units());
        };
        lignes << compte->rq_soldesNUMCPTE->asString() + u'|' + montant(compte->rq_soldesSOMMEDEBIT) + u'|'
                      + montant(compte->rq_soldesSOMMECREDIT);
    }
    compte->free();
    return lignes;
}

// The same figures added up from every movement, each rounded as money.
QStringList sommesCompletes(TestDatabase& db)
{
    QStringList lignes;
    // The list comes from the chart, so a movement on an account missing from it, such as 999
    // below, appears in neither list.
    for (const QString& compte : db.rows("select numcpte from compte order by numcpte")) {
        const QStringList mouvements =
            db.rows(QStringLiteral("select debit, credit from mouvement where numcpte = '%1'").arg(compte));
        if (mouvements.isEmpty()) {
            lignes << compte + QStringLiteral("|-|-");
            continue;
        }
        Money debit;
        Money credit;
        for (const QString& m : mouvements) {
            // Each amount is rounded before it is added, as the totals do. Two movements of
            // 0.03125 give 312 + 312 = 624, whereas rounding their sum, 0.0625, would give 625.
            debit += Money::fromDouble(m.section(u'|', 0, 0).toDouble());
            credit += Money::fromDouble(m.section(u'|', 1, 1).toDouble());
        }
        lignes << compte + u'|' + QString::number(debit.units()) + u'|' + QString::number(credit.units());
    }
    return lignes;
}

// Each test starts with four accounts, two entries and no movements, so every row of totals comes
// from its own writes. The account types matter to the result, which takes only types 3 and 4,
// here 606 and 707.
class TotauxComptes_ : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* sql : {"insert into compte values ('401', 'Fournisseurs', 2)",
                                "insert into compte values ('512', 'Banque', 1)",
                                "insert into compte values ('606', 'Achats', 3)",
                                "insert into compte values ('707', 'Ventes', 4)",
                                "insert into ecriture values (1, '2024-01-02', 'Achat')",
                                "insert into ecriture values (2, '2024-01-03', 'Vente')"})
            db.exec(QString::fromLatin1(sql));
    }

    // The rows of totals an account holds.
    int lignesDeTotaux(const char* compte)
    {
        // Counts rows, not amounts: several rows may add up to one account's total, and folding is
        // what brings them down to one.
        return db.scalar(QStringLiteral("select count(*) from totalcompte where numcpte = '%1'").arg(compte)).toInt();
    }

    ui::ScriptedDialogs dialogs;
    TestDatabase db;
};

} // namespace

TEST(DixMilliemes, TheBooksRoundAnAmountToTheTenThousandthAsTheProgramDoes)
{
    TestDatabase db;
    // Includes ties that go both ways under rounding to even: 0.03125 is 312.5 ten-thousandths and
    // gives 312, 0.09375 is 937.5 and gives 938.
    std::vector<double> montants = {0,         0.00005, 0.00015,    0.03125,  -0.03125, 0.09375,       0.15625,
                                    -0.00005,  100.5,   1234.56785, 0.1 + 0.2, 1e-9,    123456789.12345, -98765.43215,
                                    999999.99995};
    // The fixed seed draws the same amounts at every run of a build, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (int i = 0; i < 300; ++i) {
        // Exact ties (multiples of 1/32), amounts typed with 5 decimals, and any double.
        const double base = double(std::uniform_int_distribution<qint64>(-10000000, 10000000)(random));
        // An odd base gives an exact tie, as base / 32 is base times 312.5 ten-thousandths.
        montants.push_back(base / 32);
        // A base ending in 5 falls next to a tie that a double can't hold exactly, where two ways
        // of rounding most easily part.
        montants.push_back(base / 100000);
        montants.push_back(std::uniform_real_distribution<double>(-1e7, 1e7)(random));
    }
    for (double m : montants) {
        // Seventeen significant digits are enough to identify any double exactly.
        SCOPED_TRACE(QString::number(m, 'g', 17).toStdString());
        const QVariant arrondi = db.connection().execute(QStringLiteral("select dixmilliemes(?) from rdb$database"), {m})[0];
        EXPECT_EQ(arrondi.toLongLong(), Money::fromDouble(m).units());
    }
}

TEST_F(TotauxComptes_, TheBalancesFollowEveryWriteAndEqualTheFullSums)
{
    const char* ecritures[] = {
        "insert into mouvement values (1, '606', 600.10, 0)",
        "insert into mouvement values (1, '401', 0, 600.10)",
        "insert into mouvement values (2, '512', 0.03125, 0)",
        "insert into mouvement values (2, '707', 0, 0.03125)",
        "insert into mouvement values (2, '707', 0, 1234.5)",
        "update mouvement set debit = 900, numcpte = '512' where numcpte = '606'",
        "update mouvement set credit = null where credit = 1234.5",
        "delete from mouvement where numcpte = '401'",
        "insert into mouvement values (1, '999', 5, 0)",
    };
    for (const char* sql : ecritures) {
        SCOPED_TRACE(sql);
        db.exec(QString::fromLatin1(sql));
        EXPECT_EQ(soldes(), sommesCompletes(db));
    }
    // Every movement of an account deleted: no totals, as if it never had any.
    EXPECT_EQ(soldes(), QStringList({"401|-|-", "512|9000312|0", "606|-|-", "707|0|312"}));

    // Folded, each account keeps one row, and the same figures.
    TotauxComptes::tasser(db.connection());
    for (const char* compte : {"512", "707", "999"})
        EXPECT_EQ(lignesDeTotaux(compte), 1) << compte;
    EXPECT_EQ(lignesDeTotaux("401") + lignesDeTotaux("606"), 0);
    EXPECT_EQ(soldes(), sommesCompletes(db));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(TotauxComptes_, TwoDesksPostingToOneAccountAtOnceBothSucceedAndFoldingMissesNeither)
{
    data::Connection autre;
    data::Connection tiers;
    // Each desk is a separate connection to the same file, with its own transactions, and doesn't
    // see what another has yet to commit.
    for (auto [bureau, nom] : {std::pair{&autre, "autreBureau"}, std::pair{&tiers, "tiersBureau"}}) {
        bureau->setDatabaseName(QString::fromLatin1(nom));
        bureau->setParams({db.path(), QStringLiteral("SYSDBA"), QString()});
        bureau->open();
    }

    data::Transaction mienne(db.connection());
    // Both transactions stay open while the desks post in turn to account 512. That works only
    // because a write adds a row of totals; changing one shared row would set the second desk
    // against the first.
    data::Transaction sienne(autre);
    for (int i = 1; i <= 3; ++i) {
        db.connection().execute(QStringLiteral("insert into mouvement values (1, '512', ?, 0)"), {i * 10.0});
        autre.execute(QStringLiteral("insert into mouvement values (2, '512', ?, 0)"), {i * 100.0});
    }
    // A third desk folds meanwhile: it takes the rows it sees, never the others'.
    TotauxComptes::tasser(tiers);
    // Between the two commits, the second fold meets one desk's rows while the other's are still
    // pending.
    mienne.commit();
    TotauxComptes::tasser(tiers);
    sienne.commit();
    EXPECT_EQ(soldes(), sommesCompletes(db));
    // 10 + 20 + 30 from one desk and 100 + 200 + 300 from the other make 660, or 6600000
    // ten-thousandths.
    EXPECT_EQ(soldes().filter(QStringLiteral("512|")), QStringList({"512|6600000|0"}));
    TotauxComptes::tasser(db.connection());
    EXPECT_EQ(lignesDeTotaux("512"), 1);
    EXPECT_EQ(soldes(), sommesCompletes(db));
}

// An import or a year-end writes many movements in one transaction: it leaves one row of
// totals an account, whatever it wrote, changed, deleted or undid meanwhile.
TEST_F(TotauxComptes_, ATransactionAddsItsMovementsToOneRowAnAccount)
{
    {
        data::Transaction t(db.connection());
        for (const char* sql : {
                 // A row of totals undone with its statement, whose place the next row,
                 // of another account, takes: the account gets a row anew.
                 "savepoint avant",
                 "insert into mouvement values (1, '606', 70, 0)",
                 "rollback to savepoint avant",
                 "insert into mouvement values (1, '707', 0, 40)",
                 "insert into mouvement values (1, '606', 7, 0)",
                 "insert into mouvement values (1, '606', 0.0625, 0)",
                 "insert into mouvement values (1, '401', 0, 600.10)",
                 "insert into mouvement values (2, '512', 0.03125, 0)",
                 "insert into mouvement values (2, '707', 0, 1234.5)",
                 "update mouvement set debit = 900, numcpte = '512' where debit = 7",
                 "update mouvement set credit = null where credit = 1234.5",
                 "delete from mouvement where numcpte = '401'",
                 "insert into mouvement values (1, '401', 0, 3)",
             })
            db.connection().execute(QString::fromLatin1(sql));
        t.commit();
    }
    EXPECT_EQ(soldes(), sommesCompletes(db));
    EXPECT_EQ(soldes(), QStringList({"401|0|30000", "512|9000312|0", "606|625|0", "707|0|400000"}));
    for (const char* compte : {"401", "512", "606", "707"})
        EXPECT_EQ(lignesDeTotaux(compte), 1) << compte;
}

// The keys of a transaction's rows are kept for five hundred accounts: the further ones get
// a row a movement, and the transaction can still keep notes of its own.
TEST_F(TotauxComptes_, ATransactionOnSevenHundredAccountsCountsEachExactly)
{
    db.exec("execute block as declare i integer = 1000; begin while (i < 1700) do begin "
            "insert into compte values (:i, 'Compte ' || :i, 1); i = i + 1; end end");
    {
        data::Transaction t(db.connection());
        db.connection().execute(
            QStringLiteral("execute block as declare i integer = 1000; begin while (i < 1700) do begin "
                           "insert into mouvement values (1, :i, 1.5, 0); insert into mouvement values (1, :i, 0, :i / 10000e0); "
                           "i = i + 1; end end"));
        EXPECT_EQ(db.connection()
                      .execute(QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'NOTE', 1) from rdb$database"))[0]
                      .toInt(),
                  0);
        t.commit();
    }
    EXPECT_EQ(soldes(), sommesCompletes(db));
    EXPECT_EQ(db.scalar("select count(*) from totalcompte").toInt(), 500 + 200 * 2);
    EXPECT_EQ(lignesDeTotaux("1000"), 1);
    EXPECT_EQ(lignesDeTotaux("1699"), 2);
}

// While a fold has summed and deleted the rows but not committed, desks post without
// waiting for it, and every balance read counts each row once: the folded rows before the
// fold commits, the sums after, and the rows posted meanwhile in both.
TEST_F(TotauxComptes_, AFoldUnderWayIsNeitherWaitedForNorCountedTwiceNorMissed)
{
    for (int i = 1; i <= 30; ++i)
        db.connection().execute(QStringLiteral("insert into mouvement values (1, ?, ?, 0)"),
                                {QString::fromLatin1(i % 3 ? "606" : "512"), i + 0.03125});
    db.exec("insert into mouvement values (2, '707', 0, 470.9375)");
    data::Connection tasseur;
    data::Connection bureau;
    for (auto [c, nom] : {std::pair{&tasseur, "tasseur"}, std::pair{&bureau, "bureau"}}) {
        c->setDatabaseName(QString::fromLatin1(nom));
        c->setParams({db.path(), QStringLiteral("SYSDBA"), QString()});
        c->open();
    }
    {
        data::Transaction tassement(tasseur, {data::Engine::TransactionMode::Write, data::Engine::Isolation::Snapshot});
        tasseur.execute(QStringLiteral("execute procedure tasser_totaux"));
        // A wait on the fold's rows would end in a refusal after the bounded wait.
        for (const char* compte : {"606", "512", "401"})
            bureau.execute(QStringLiteral("insert into mouvement values (2, ?, 1.5, 0)"), {QString::fromLatin1(compte)});
        EXPECT_EQ(soldes(), sommesCompletes(db));
        EXPECT_EQ(lignesDeTotaux("606"), 21);
        tassement.commit();
    }
    EXPECT_EQ(soldes(), sommesCompletes(db));
    // Each account's rows folded into one, beside the row posted meanwhile.
    EXPECT_EQ(lignesDeTotaux("606"), 2);
    EXPECT_EQ(lignesDeTotaux("512"), 2);
    EXPECT_EQ(lignesDeTotaux("707"), 1);
    EXPECT_EQ(lignesDeTotaux("401"), 1);
    TotauxComptes::tasser(bureau);
    EXPECT_EQ(lignesDeTotaux("606"), 1);
    EXPECT_EQ(soldes(), sommesCompletes(db));
}

// Read committed, a row committed between the sums and the delete would be deleted
// without having been added up.
TEST_F(TotauxComptes_, AFoldOutsideOneViewOfTheBooksIsRefusedAndFoldsNothing)
{
    db.exec("insert into mouvement values (1, '606', 10, 0)");
    db.exec("insert into mouvement values (1, '606', 20, 0)");
    data::Transaction lue(db.connection());
    try {
        db.connection().execute(QStringLiteral("execute procedure tasser_totaux"));
        ADD_FAILURE() << "folded outside one view";
    } catch (const data::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("vue unique"))) << e.message().toStdString();
    }
    lue.rollback();
    EXPECT_EQ(lignesDeTotaux("606"), 2);
    EXPECT_EQ(soldes(), sommesCompletes(db));
}

TEST_F(TotauxComptes_, BooksMadeBeforeTheTotalsGetThemFromTheirMovementsOnce)
{
    db.exec("insert into mouvement values (1, '606', 600.10, 0)");
    db.exec("insert into mouvement values (1, '401', 0, 600.10)");
    db.exec("insert into mouvement values (1, '401', 0.03125, 0)");
    vieillir(db.connection());
    db.exec("insert into mouvement values (2, '707', 0, 5)");

    for (int fois = 0; fois < 2; ++fois) {
        SCOPED_TRACE(fois);
        MiseAJourLivres::appliquer(db.connection());
        EXPECT_EQ(soldes(), sommesCompletes(db));
    }
    EXPECT_EQ(db.scalar("select count(*) from rdb$indices where rdb$index_name = 'IX_ECRITURE_NUMECR_DESC'").toInt(), 1);
    // Now they add up each amount's ten-thousandths: 600,1 and 0,0312, the tie going even.
    EXPECT_EQ(Money::fromDouble(db.scalar("select val from sommedebitecr(1)").toDouble()).units(), 6001312);
    EXPECT_EQ(Money::fromDouble(db.scalar("select res from resultat").toDouble()).units(), -5951000);
    // The totals follow what is written from then on.
    db.exec("delete from mouvement where numcpte = '606'");
    db.exec("insert into mouvement values (2, '512', 5, 0)");
    EXPECT_EQ(soldes(), sommesCompletes(db));
}

TEST_F(TotauxComptes_, ThePurgeTakesTheYearOffOneRowAnAccountWhileAnotherDeskPosts)
{
    // Every amount is a tie, rounded down to 312 past its whole part. Forty of them lose 20
    // ten-thousandths against their plain sum, so a purge that took off the unrounded sum would
    // leave a remainder.
    for (int i = 0; i < 40; ++i) {
        db.connection().execute(QStringLiteral("insert into mouvement values (1, '606', ?, 0)"), {i + 0.03125});
        db.connection().execute(QStringLiteral("insert into mouvement values (1, '401', 0, ?)"), {i + 0.03125});
    }
    db.exec("insert into mouvement values (2, '512', 7, 0)");
    db.exec("insert into mouvement values (2, '707', 0, 7)");
    // Folding first leaves one row for each account, which the row counts at the end start from.
    TotauxComptes::tasser(db.connection());
    data::Connection autre;
    autre.setDatabaseName(QStringLiteral("autreBureau"));
    autre.setParams({db.path(), QStringLiteral("SYSDBA"), QString()});
    autre.open();

    {
        data::Transaction purge(db.connection());
        data::Transaction sienne(autre);
        // The other desk posts to an account the purge empties, before and during it.
        autre.execute(QStringLiteral("insert into mouvement values (2, '606', 2.5, 0)"));
        // The deletes have to run inside the callback for the purge to take them off as one row
        // for each account rather than one for each movement. They spare the other desk's
        // movement, which belongs to entry 2.
        TotauxComptes::purger(db.connection(), [&] {
            db.connection().execute(QStringLiteral("delete from mouvement where numecr < 2"));
        });
        // The purge isn't committed yet, and this post to an account it has just emptied must
        // still go through.
        autre.execute(QStringLiteral("insert into mouvement values (2, '401', 0, 2.5)"));
        // After the purge its own deletes count a row each again.
        db.connection().execute(QStringLiteral("delete from mouvement where numcpte = '707'"));
        purge.commit();
        sienne.commit();
    }
    EXPECT_EQ(soldes(), sommesCompletes(db));
    // Only the other desk's 2.5 is left on 401 and 606, with the 7 on 512; 707 lost its one
    // movement and shows no totals.
    EXPECT_EQ(soldes(), QStringList({"401|0|25000", "512|70000|0", "606|25000|0", "707|-|-"}));
    // Eighty movements purged, two rows of totals: one for each account they were on.
    EXPECT_EQ(lignesDeTotaux("606"), 3);
    // The folded row, the purge's row and the other desk's post.
    EXPECT_EQ(lignesDeTotaux("401"), 3);
    EXPECT_EQ(db.scalar("select count(*) from totalpurge").toInt(), 0);
}

TEST_F(TotauxComptes_, BooksWhoseTotalsCameBeforeThePurgesNotesGetThem)
{
    db.exec("insert into mouvement values (1, '606', 600.10, 0)");
    db.exec("insert into mouvement values (1, '401', 0, 600.10)");
    db.connection().runScript(QStringLiteral(
        "set term ^ ;\n"
        "create or alter trigger mouvement_totaux for mouvement active after insert or update or delete position 0 as\n"
        "begin\n"
        "  if (not inserting) then\n"
        "    insert into totalcompte values (old.numcpte, -dixmilliemes(old.debit), -dixmilliemes(old.credit), -1);\n"
        "  if (not deleting) then\n"
        "    insert into totalcompte values (new.numcpte, dixmilliemes(new.debit), dixmilliemes(new.credit), 1);\n"
        "end^\n"
        "set term ; ^"));
    db.exec("drop table totalpurge");
    db.exec("drop table versionlivres");

    for (int fois = 0; fois < 2; ++fois)
        MiseAJourLivres::appliquer(db.connection());
    {
        data::Transaction purge(db.connection());
        TotauxComptes::purger(db.connection(), [&] { db.connection().execute(QStringLiteral("delete from mouvement")); });
        purge.commit();
    }
    EXPECT_EQ(db.scalar("select count(*) from totalpurge").toInt(), 0);
    EXPECT_EQ(soldes(), sommesCompletes(db));
    db.exec("insert into mouvement values (2, '512', 5, 0)");
    EXPECT_EQ(soldes(), sommesCompletes(db));
}

// Two desks post balanced entries, purchases paid from the bank, while a third folds the
// totals: every balance read shows the books at one moment, the bank's credit always the
// purchases' debit, never a row of totals missed or counted twice.
TEST_F(TotauxComptes_, BalancesReadWhileDesksPostAndAnotherFoldsAreThoseOfOneMoment)
{
    std::atomic<bool> fini{false};
    std::atomic<int> postes{0};
    QStringList refus;
    std::mutex refusGarde;
    // Each desk's connection is made and named here: the program's own lookups of its
    // connection by name go on meanwhile in this thread.
    std::vector<std::unique_ptr<data::Connection>> connexions;
    const auto bureau = [&](const QString& nom, const std::function<void(data::Connection&, int)>& travail) {
        auto& c = *connexions.emplace_back(std::make_unique<data::Connection>());
        c.setDatabaseName(nom);
        c.setParams({db.path(), QStringLiteral("SYSDBA"), QString()});
        c.open();
        return std::thread([&, nom, travail] {
            try {
                for (int i = 0; i < 400 && !fini; ++i)
                    travail(c, i);
            } catch (const data::Error& e) {
                const std::lock_guard garde(refusGarde);
                refus << nom + QStringLiteral(": ") + e.message();
            }
        });
    };
    const auto poster = [&](data::Connection& c, int i) {
        data::Transaction t(c);
        const double montant = 1 + i % 7 * 0.0625;
        c.execute(QStringLiteral("insert into mouvement values (1, '606', ?, 0)"), {montant});
        c.execute(QStringLiteral("insert into mouvement values (1, '512', 0, ?)"), {montant});
        t.commit();
        ++postes;
    };
    std::vector<std::thread> bureaux;
    bureaux.push_back(bureau(QStringLiteral("premier"), poster));
    bureaux.push_back(bureau(QStringLiteral("second"), poster));
    bureaux.push_back(bureau(QStringLiteral("tiers"), [](data::Connection& c, int) { TotauxComptes::tasser(c); }));

    int lectures = 0;
    QString ecart;
    const auto refuse = [&] {
        const std::lock_guard garde(refusGarde);
        return !refus.isEmpty();
    };
    while (postes < 600 && !refuse() && ecart.isEmpty()) {
        const QStringList lus = soldes();
        const QString achats = lus.filter(QStringLiteral("606|")).value(0);
        const QString banque = lus.filter(QStringLiteral("512|")).value(0);
        if (achats.section(u'|', 1, 1) != banque.section(u'|', 2, 2))
            ecart = QString::number(lectures) + QStringLiteral(": ") + lus.join(u' ');
        ++lectures;
    }
    fini = true;
    for (std::thread& b : bureaux)
        b.join();
    EXPECT_TRUE(ecart.isEmpty()) << ecart.toStdString();
    EXPECT_TRUE(refus.isEmpty()) << refus.join('\n').toStdString();
    EXPECT_GT(lectures, 10);
    EXPECT_EQ(soldes(), sommesCompletes(db));
}

// Books written by another program, one row of totals a movement, opened by the program
// while a desk posts: the menu does not wait for the fold, which goes on in the
// background, and every balance read meanwhile is that of one moment.
TEST(TassementEnFond, TheProgramFoldsNeverFoldedBooksInTheBackgroundWhileTheFiguresStayExact)
{
    testsupport::UserHome user;
    ui::ScriptedDialogs dialogs;
    TestDatabase books{QStringLiteral("compta/schema.sql"), QStringLiteral("verification")};
    books.exec("insert into compte values ('512', 'Banque', 1)");
    books.exec("insert into compte values ('606', 'Achats', 3)");
    books.exec("insert into ecriture values (1, '2024-01-02', 'Achats')");
    books.exec("execute block as declare i integer = 0; begin while (i < 10000) do begin "
               "insert into mouvement values (1, '606', 1 + mod(:i, 7) * 0.0625, 0); "
               "insert into mouvement values (1, '512', 0, 1 + mod(:i, 7) * 0.0625); i = i + 1; end end");
    // Totals one row a movement, as desks each posting one left them in books of an
    // earlier layout.
    books.exec("delete from totalcompte");
    books.exec("insert into totalcompte select numcpte, dixmilliemes(debit), dixmilliemes(credit), 1 from mouvement");
    ASSERT_EQ(books.scalar("select count(*) from totalcompte").toInt(), 20000);
    data::AliasSettings::write(QStringLiteral("IBCompta"), {books.path(), QStringLiteral("SYSDBA"), QString()});

    data::Connection bureau;
    bureau.setDatabaseName(QStringLiteral("bureau"));
    bureau.setParams({books.path(), QStringLiteral("SYSDBA"), QString()});
    bureau.open();
    std::atomic<int> postes{0};
    QString refus;
    std::thread poste([&] {
        try {
            for (int i = 0; i < 150; ++i) {
                data::Transaction t(bureau);
                bureau.execute(QStringLiteral("insert into mouvement values (1, '606', ?, 0)"), {i + 0.5});
                bureau.execute(QStringLiteral("insert into mouvement values (1, '512', 0, ?)"), {i + 0.5});
                t.commit();
                ++postes;
            }
        } catch (const data::Error& e) {
            refus = e.message();
        }
    });

    A_compta = ui::DataModule::create<TA_compta>(nullptr);
    ASSERT_FALSE(A_compta->creationFailed());
    QString ecart;
    int lectures = 0;
    while (postes < 150 && refus.isEmpty() && ecart.isEmpty()) {
        const QStringList lus = soldes();
        if (lus.value(1).section(u'|', 1, 1) != lus.value(0).section(u'|', 2, 2))
            ecart = QString::number(lectures) + QStringLiteral(": ") + lus.join(u' ');
        ++lectures;
    }
    poste.join();
    EXPECT_EQ(A_compta->tassement()->attendre(), QString());
    EXPECT_TRUE(ecart.isEmpty()) << ecart.toStdString();
    EXPECT_TRUE(refus.isEmpty()) << refus.toStdString();
    EXPECT_GT(lectures, 3);
    EXPECT_EQ(soldes(), sommesCompletes(books));
    // Folded: one row an account, and at most one a movement posted meanwhile.
    EXPECT_LE(books.scalar("select count(*) from totalcompte").toInt(), 2 + 2 * 150);
    A_compta->free();
    A_compta = nullptr;
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(u'\n').toStdString();
}
