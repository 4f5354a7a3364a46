/*
 * Checks the controllers for accounts, entries and movements against a real test database. The
 * tests put rows in with plain SQL, let a controller read or change them, and compare the result
 * through the controller's fields or by querying the tables directly. Rows added by SQL after a
 * dataset was read are seen once the controller reads again, so such tests call utiliserSoldes or
 * rafraichir first. Several cases use amounts such as 0.1, 0.2 and 0.3, which would not add up
 * exactly as doubles.
 */
#include "Cu_compte.h"
#include "Cu_ecriture.h"
#include "Cu_mouvement.h"

#include "data/DataSource.h"
#include "data/Error.h"
#include "data/Query.h"
#include "data/Table.h"
#include "support/TestDatabase.h"
#include "ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

using testsupport::TestDatabase;

namespace {

// GoogleTest builds a new fixture for each test, so no rows carry over. Members are destroyed in
// reverse order: the owner goes first, while the database and the dialogs still exist.
class ComptaTest : public ::testing::Test {
protected:
    void exec(std::initializer_list<const char*> statements)
    {
        // Statements run in the order given, which lets a list put an entry in before its
        // movements.
        for (const char* sql : statements)
            db.exec(sql);
    }
    ui::ScriptedDialogs dialogs;
    TestDatabase db;
    QObject owner;
};

} // namespace

TEST_F(ComptaTest, BalancesFollowTheWorkedExample)
{
    exec({"insert into compte values ('512', 'Banque', 1)", "insert into compte values ('101', 'Capital', 2)",
          "insert into compte values ('606', 'Achats', 3)", "insert into compte values ('706', 'Prestations', 4)",
          "insert into compte values ('411', 'Clients', 1)", "insert into compte values ('707', 'Ventes', 4)",
          "insert into compte values ('608', 'Rabais obtenus', 3)", "insert into compte values ('999', 'Hors plan', 7)",
          "insert into compte values ('401', 'Fournisseurs', 2)", "insert into ecriture values (1, null, null)",
          "insert into mouvement values (1, '512', 1500, 0)", "insert into mouvement values (1, '512', 0, 400)",
          "insert into mouvement values (1, '101', 0, 1000)", "insert into mouvement values (1, '606', 250, 0)",
          "insert into mouvement values (1, '706', 0, 900)", "insert into mouvement values (1, '411', 300, 300)",
          "insert into mouvement values (1, '608', 0, 30)", "insert into mouvement values (1, '999', 10, 0)",
          "insert into mouvement values (1, '401', 0, 1234.5)"});
    auto* c = ui::DataModule::create<TC_compte>(&owner);
    c->utiliserSoldes();
    // The accounts are inserted out of order, so the sort is what makes the rows line up with the
    // table below.
    c->trier("numCpte");
    struct Row {
        const char* compte;
        const char* solde;
        const char* debiteur;
        const char* crediteur;
        const char* affiche;
        const char* shown;  // SOMMEDEBIT|SOMMECREDIT|Solde|SoldeDebiteur|SoldeCrediteur|AffSolde as displayed
    };
    // Solde is credits less debits: for 512, 400 - 1500 = -1100, shown as 1100 on the debit side
    // and 0 on the credit side. AffSolde turns the sign for types 1 and 3, so 512 gives 1100 and
    // 608, of type 3 with 30 in credit, gives -30; types 2 and 4 keep it, and so does the 7 of
    // account 999. Account 707 has no movements: its balance is null, not 0, and all six texts are
    // empty.
    const Row expected[] = {
        {"101", "1000", "0", "1000", "1000", " 0,00 F|1 000,00 F|1 000,00 F||1 000,00 F|1 000,00 F"},
        {"401", "1234.5", "0", "1234.5", "1234.5", " 0,00 F|1 234,50 F|1 234,50 F||1 234,50 F|1 234,50 F"},
        {"411", "0", "0", "0", "0", " 300,00 F| 300,00 F|0,00 F|||0,00 F"},
        {"512", "-1100", "1100", "0", "1100", "1 500,00 F| 400,00 F|-1 100,00 F|1 100,00 F||1 100,00 F"},
        {"606", "-250", "250", "0", "250", " 250,00 F| 0,00 F|-250,00 F| 250,00 F||250,00 F"},
        {"608", "30", "0", "30", "-30", " 0,00 F| 30,00 F|30,00 F|| 30,00 F|-30,00 F"},
        {"706", "900", "0", "900", "900", " 0,00 F| 900,00 F|900,00 F|| 900,00 F|900,00 F"},
        {"707", "null", "null", "0", "null", "|||||"},
        {"999", "-10", "10", "0", "-10", " 10,00 F| 0,00 F|-10,00 F| 10,00 F||-10,00 F"},
    };
    // Null becomes a word of its own so that it cannot pass for 0, and twelve digits hide the
    // rounding noise of doubles.
    auto value = [](const data::Field* f) { return f->isNull() ? QString("null") : QString::number(f->asFloat(), 'g', 12); };
    data::Dataset& d = *c->ensembleCourant();
    d.first();
    for (const Row& r : expected) {
        // Stops the test when there are too few rows, before fields are read past the end.
        ASSERT_FALSE(d.eof()) << r.compte;
        EXPECT_EQ(c->rq_soldesNUMCPTE->asString(), r.compte);
        EXPECT_EQ(value(c->rq_soldesSolde), r.solde) << r.compte;
        EXPECT_EQ(value(c->rq_soldesSoldeDebiteur), r.debiteur) << r.compte;
        EXPECT_EQ(value(c->rq_soldesSoldeCrediteur), r.crediteur) << r.compte;
        EXPECT_EQ(value(c->rq_soldesAffSolde), r.affiche) << r.compte;
        QStringList shown;
        // Same order as the parts of the shown text, since they are joined and compared as one
        // string.
        for (const data::Field* f : {c->rq_soldesSOMMEDEBIT, c->rq_soldesSOMMECREDIT, c->rq_soldesSolde, c->rq_soldesSoldeDebiteur,
                                     c->rq_soldesSoldeCrediteur, c->rq_soldesAffSolde})
            shown << f->displayText();
        EXPECT_EQ(shown.join('|'), QString::fromUtf8(r.shown)) << r.compte;
        d.next();
    }
    // Together with the check inside the loop, this proves there are exactly as many rows as
    // expected.
    EXPECT_TRUE(d.eof());
}

TEST_F(ComptaTest, BalancesAreReadAfreshAtEachCallAndFilteredByType)
{
    exec({"insert into compte values ('512', 'Banque', 1)", "insert into compte values ('707', 'Ventes', 4)",
          "insert into ecriture values (1, null, null)"});
    auto* c = ui::DataModule::create<TC_compte>(&owner);
    // Added after the controller was made, so 900 can only appear if utiliserSoldes reads the
    // database when it is called.
    exec({"insert into mouvement values (1, '707', 0, 900)"});
    c->utiliserSoldes();
    // Account 512 is of type 1 and drops out, which leaves 707.
    c->filtrer("typeCpte=3 or typeCpte=4");
    EXPECT_EQ(c->ensembleCourant()->recordCount(), 1);
    EXPECT_EQ(c->rq_soldesSOMMECREDIT->asFloat(), 900.0);
    exec({"insert into mouvement values (1, '707', 0, 100)"});
    // The second call must take in the new movement, 900 + 100 = 1000, and keep the filter: it is
    // not set again, yet one row remains.
    c->utiliserSoldes();
    EXPECT_EQ(c->ensembleCourant()->recordCount(), 1);
    EXPECT_EQ(c->rq_soldesSOMMECREDIT->asFloat(), 1000.0);
}

TEST_F(ComptaTest, EntriesBalanceWhenTheirDebitsEqualTheirCredits)
{
    exec({"insert into ecriture values (7, null, null)", "insert into ecriture values (8, null, null)",
          "insert into ecriture values (9, null, null)", "insert into mouvement values (7, '606', 250, 0)",
          "insert into mouvement values (7, '512', 0, 250)", "insert into mouvement values (8, '606', 250, 0)",
          "insert into mouvement values (8, '512', 0, 240)", "insert into mouvement values (9, '606', 0.1, 0)",
          "insert into mouvement values (9, '606', 0.2, 0)", "insert into mouvement values (9, '512', 0, 0.3)"});
    auto* e = ui::DataModule::create<TC_ecriture>(&owner);
    e->trier("numEcr");
    // Entry 7 has 250 on both sides, entry 8 has 250 against 240. Entry 9 has 0.1 + 0.2 against
    // 0.3, which differ as doubles, so it balances only if the totals are compared as money.
    const std::pair<int, bool> cases[] = {{7, true}, {8, false}, {9, true}};
    e->ensembleCourant()->first();
    for (const auto& [numero, equilibree] : cases) {
        EXPECT_EQ(e->tbNUMECR->asInteger(), numero);
        // The check concerns the entry the dataset stands on, which is why the loop moves the
        // dataset between cases.
        EXPECT_EQ(e->verifier(), equilibree) << numero;
        e->ensembleCourant()->next();
    }
    // Temporary movement controllers are freed before the check returns.
    EXPECT_TRUE(e->findChildren<TC_mouvement*>().isEmpty());

    exec({"insert into ecriture values (10, null, null)"});
    // The open dataset does not know the row just inserted by SQL. After the refresh the sort by
    // number still applies, so last() stands on entry 10.
    e->rafraichir();
    e->ensembleCourant()->last();
    EXPECT_TRUE(e->verifier());  // no movement: both totals read 0
}

TEST_F(ComptaTest, CheckingWithoutAnyEntryFailsWithAnError)
{
    auto* e = ui::DataModule::create<TC_ecriture>(&owner);
    // Having no entry to check is an error, unlike an entry without movements, which counts as
    // balanced.
    EXPECT_THROW(e->verifier(), data::Error);
}

TEST_F(ComptaTest, ProvisionalResultGoesToAccount12OnTheSideOfItsSign)
{
    struct Case {
        double montant;
        const char* mouvement;
    };
    // Each text reads entry|account|debit|credit. 900 goes to the credit side, -250 to the debit
    // side without its sign, and 0 leaves both sides at 0. 0.03125 is 312.5 ten-thousandths; four
    // decimals are kept and the tie goes down to 0.0312.
    const Case cases[] = {{900, "0|12|0|900"}, {-250, "0|12|250|0"}, {0, "0|12|0|0"}, {0.03125, "0|12|0|0.0312"}};
    auto* e = ui::DataModule::create<TC_ecriture>(&owner);
    for (const Case& c : cases) {
        e->ajouterIntermediaire(Money::fromDouble(c.montant));
        EXPECT_EQ(db.rows("select numecr, numcpte, debit, credit from mouvement"), QStringList({c.mouvement})) << c.montant;
        EXPECT_EQ(db.rows("select numecr, dateecr, libelleecr from ecriture"), QStringList({"0|null|null"}));
        // Has to remove both the entry and its movement before the next case, because the queries
        // above read the whole tables.
        e->supprimerIntermediaire();
        EXPECT_EQ(db.scalar("select count(*) from mouvement").toInt(), 0);
        EXPECT_EQ(db.scalar("select count(*) from ecriture").toInt(), 0);
    }
    // The controllers used for the movements must not pile up as children of the entry controller.
    EXPECT_TRUE(e->findChildren<TC_mouvement*>().isEmpty());
}

TEST_F(ComptaTest, PurgingKeepsTheGivenEntryAndLaterOnesAndRemovesEntry0)
{
    exec({"insert into ecriture values (0, null, null)", "insert into ecriture values (3, null, null)",
          "insert into ecriture values (5, null, null)", "insert into ecriture values (6, null, null)",
          "insert into mouvement values (0, 12, 0, 5)", "insert into mouvement values (3, '512', 1, 0)",
          "insert into mouvement values (5, '512', 2, 0)", "insert into mouvement values (6, '512', 3, 0)"});
    auto* m = ui::DataModule::create<TC_mouvement>(&owner);
    auto* e = ui::DataModule::create<TC_ecriture>(&owner);
    // The number given is the first one kept: 0 and 3 go, 5 and 6 stay. Both controllers get the
    // same number, so no movement is left without its entry.
    m->supprimerAnterieurs(5);
    e->supprimerAnterieurs(5);
    EXPECT_EQ(db.rows("select numecr from ecriture order by numecr"), QStringList({"5", "6"}));
    EXPECT_EQ(db.rows("select numecr from mouvement order by numecr"), QStringList({"5", "6"}));
}

TEST_F(ComptaTest, NewEntriesAreNumberedAtOnceAndInIncreasingOrder)
{
    exec({"insert into ecriture values (41, null, null)"});
    auto* e = ui::DataModule::create<TC_ecriture>(&owner);
    const int premier = e->ajouterEcriture("Loyer", QDate(2024, 1, 31));
    const int second = e->ajouterEcriture("Salaires", QDate(2024, 1, 31));
    // Entry 41 came in by SQL, yet the next number must still lie above it. The exact number is
    // left open, so gaps are allowed.
    EXPECT_GT(premier, 41);
    EXPECT_GT(second, premier);
    EXPECT_EQ(db.rows(QString("select libelleecr, dateecr from ecriture where numecr = %1").arg(second)),
              QStringList({"Salaires|2024-01-31"}));

    // The number is drawn on append and not on post, so a record still being typed already has
    // one.
    e->tb->append();
    EXPECT_GT(e->tbNUMECR->asInteger(), second);  // shown before the entry is posted
    EXPECT_EQ(e->tb->state(), data::Dataset::State::Insert);
    // Drops the unposted record, so nothing of it is written.
    e->tb->cancel();
}

TEST_F(ComptaTest, MovementsShowTheirAccountTitleAndStartAtZero)
{
    exec({"insert into compte values ('512', 'Banque', 1)", "insert into compte values ('606', 'Achats', 3)",
          "insert into ecriture values (1, null, null)", "insert into mouvement values (1, '512', 0, 250)"});
    auto* m = ui::DataModule::create<TC_mouvement>(&owner);
    EXPECT_EQ(m->tbIntituleCompte->asString(), "Banque");
    EXPECT_EQ(m->tbCREDIT->displayText(), " 250,00 F");
    // A zero amount is displayed as an empty text, although the field holds 0.
    EXPECT_EQ(m->tbDEBIT->displayText(), "");
    m->tb->append();
    // A new record starts with 0 on both sides and not with null, so a line typed on one side
    // alone posts 0 on the other.
    EXPECT_EQ(m->tbDEBIT->value().toDouble(), 0.0);
    EXPECT_EQ(m->tbCREDIT->value().toDouble(), 0.0);
    m->tbNUMECR->setValue(1);
    m->tbNUMCPTE->setText("606");
    // The title follows the account number at once, while the record is still unposted.
    EXPECT_EQ(m->tbIntituleCompte->asString(), "Achats");
    m->tbNUMCPTE->setText("999");
    // An unknown account gives a null title and no error, and the previous title does not linger.
    EXPECT_TRUE(m->tbIntituleCompte->isNull());
    m->tbNUMCPTE->setText("606");
    // Typed text uses a decimal comma; the value posted is -12.5.
    m->tbDEBIT->setText("-12,5");
    EXPECT_EQ(m->tbDEBIT->displayText(), "-  12,50 F");
    m->tb->post();
    EXPECT_EQ(db.rows("select numcpte, debit, credit from mouvement where numcpte = '606'"), QStringList({"606|-12.5|0"}));
}

TEST_F(ComptaTest, MovementsAreAddedWithParametersByPositionAndTotalledAsMoney)
{
    exec({"insert into ecriture values (4, null, null)"});
    auto* m = ui::DataModule::create<TC_mouvement>(&owner);
    // The apostrophe would end a quoted SQL text early, so this name gets through intact only when
    // passed as a parameter. The check below has to double it because it writes the SQL by hand.
    m->ajouterMouvement(4, "O'Brien", Money::fromDouble(0.1), Money());
    m->ajouterMouvement(4, "512", Money::fromDouble(0.2), Money());
    m->ajouterMouvement(4, "701", Money(), Money::fromDouble(0.3));
    EXPECT_EQ(db.scalar("select count(*) from mouvement where numcpte = 'O''Brien'").toInt(), 1);
    // Exact equality is meant: 0.1 + 0.2 totals 0.3 in Money.
    EXPECT_EQ(m->sommeDebitEcr(4), Money::fromDouble(0.3));
    EXPECT_EQ(m->sommeCreditEcr(4), Money::fromDouble(0.3));
    // An entry without movements totals zero and does not fail.
    EXPECT_EQ(m->sommeDebitEcr(99), Money());
}

TEST_F(ComptaTest, TheLedgerQueryFollowsTheAccountsAndSortsByEntry)
{
    exec({"insert into compte values ('512', 'Banque', 1)", "insert into compte values ('606', 'Achats', 3)",
          "insert into ecriture values (1, '2024-01-02', 'Achat')", "insert into ecriture values (2, '2024-01-03', 'Retour')",
          "insert into mouvement values (2, '512', 40, 0)", "insert into mouvement values (1, '512', 0, 250)",
          "insert into mouvement values (1, '606', 250, 0)", "insert into mouvement values (2, '606', 0, 40)"});
    auto* comptes = ui::DataModule::create<TC_compte>(&owner);
    data::DataSource ds_compte;
    ds_compte.setDataset(comptes->ensembleCourant());
    auto* m = ui::DataModule::create<TC_mouvement>(&owner);
    m->utiliserAvecEcrCpte();
    // From here the movements are limited to the account that ds_compte stands on, at first 512.
    m->synchroCompte(&ds_compte);
    // The movements of 512 were inserted with entry 2 first, so the order expected below comes
    // from this sort.
    m->trier("numEcr");
    auto lignes = [&] {
        QStringList seen;
        data::Dataset& d = *m->ensembleCourant();
        // Starts from the first row each time, so the function can be called again after the
        // account has changed.
        for (d.first(); !d.eof(); d.next())
            seen << d.fieldByName("numEcr").asString() + ' ' + d.fieldByName("libelleEcr").asString() + ' '
                        + d.fieldByName("debit").displayText() + '/' + d.fieldByName("credit").displayText();
        return seen;
    };
    EXPECT_EQ(lignes(), QStringList({"1 Achat / 250,00 F", "2 Retour  40,00 F/"}));
    // Only the account dataset is moved; the movements must follow it to 606 without another call
    // on their controller.
    comptes->ensembleCourant()->next();
    EXPECT_EQ(lignes(), QStringList({"1 Achat  250,00 F/", "2 Retour / 40,00 F"}));
}

TEST_F(ComptaTest, MovementsFollowTheEntryShownAndNewOnesCarryItsNumber)
{
    exec({"insert into ecriture values (1, null, 'un')", "insert into ecriture values (2, null, 'deux')",
          "insert into mouvement values (1, '512', 10, 0)", "insert into mouvement values (1, '606', 0, 10)"});
    auto* e = ui::DataModule::create<TC_ecriture>(&owner);
    data::DataSource ds_ecriture;
    auto* m = ui::DataModule::create<TC_mouvement>(&owner);
    // Linked while the source has no dataset yet. The link must take effect when one is assigned
    // below.
    m->synchroEcriture(&ds_ecriture);
    m->trier("credit");
    ds_ecriture.setDataset(e->ensembleCourant());
    EXPECT_EQ(m->ensembleCourant()->recordCount(), 2);
    e->tb->append();  // a new entry, numbered at once: no movements yet
    // The new entry's number has no movements, so the two lines of entry 1 must disappear as soon
    // as the entry is appended.
    EXPECT_TRUE(m->ensembleCourant()->isEmpty());
    m->tb->append();
    // The number is copied from the linked entry although neither record has been posted.
    EXPECT_EQ(m->tbNUMECR->asInteger(), e->tbNUMECR->asInteger());
}
