/*
 * Drives the accounting modules with amounts close to the limit of Money and checks that their
 * sums stay exact to the ten-thousandth. livresAuHasard fills the books with random balanced
 * entries and adds up the same amounts in Money as it writes them, which gives a reference
 * independent of the database. The balances, the stored procedure, the entry totals and the
 * closing are then compared with that reference, resultatDe deriving the expected result from it.
 * Another test types single movements around the limit, to see which are refused and that a
 * refusal leaves the table unchanged.
 */
#include "Au_compta.h"
#include "Cu_compte.h"
#include "Cu_mouvement.h"
#include "Fu_exportFec.h"
#include "Money.h"

#include "data/AliasSettings.h"
#include "data/Connection.h"
#include "data/Error.h"
#include "data/StoredProc.h"
#include "data/Table.h"
#include "data/Transaction.h"
#include "support/EnvironmentGuard.h"
#include "support/TestDatabase.h"
#include "ui/ScriptedDialogs.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <random>

using testsupport::TestDatabase;

namespace {

using Totaux = std::map<QString, std::pair<Money, Money>>;  // debit, credit of each account

// Books whose amounts reach a thousand million with four decimals, written as floats the
// way the movement window writes them: 14 accounts, entries of two to four movements
// balanced to the ten-thousandth, each account's debit and credit under the limit. Gives
// the exact sums of what was written.
Totaux livresAuHasard(data::Connection& livres, int ecritures)
{
    // Number, title and an integer kept as text until toInt. The draw of an account below uses
    // indexes 0 to 13, so its range must follow any row added or removed here.
    const char* comptes[][3] = {{"101", "Capital", "2"},   {"164", "Emprunts", "2"},   {"211", "Terrains", "1"},
                                {"401", "Fournisseurs", "2"}, {"411", "Clients", "1"}, {"512", "Banque", "1"},
                                {"530", "Caisse", "1"},    {"601", "Achats", "3"},     {"613", "Locations", "3"},
                                {"641", "Salaires", "3"},  {"661", "Intérêts", "3"},  {"701", "Ventes", "4"},
                                {"706", "Services", "4"},  {"764", "Placements", "4"}};
    Totaux totaux;
    data::Transaction transaction(livres);
    for (const auto& c : comptes) {
        livres.execute(QStringLiteral("insert into compte values (?, ?, ?)"),
                       {QString::fromUtf8(c[0]), QString::fromUtf8(c[1]), QString::fromUtf8(c[2]).toInt()});
        // The bare lookup creates a pair of zero amounts, so an account that no movement happens
        // to draw still has its totals, and totals.at() finds it later.
        totaux[QString::fromUtf8(c[0])];
    }
    // A fixed seed gives the same books on each run with a given standard library, so a failure
    // can be reproduced.
    std::mt19937_64 hasard(42);
    std::uniform_int_distribution<qint64> montant(1, 10'000'000'000'000);  // up to 1 000 000 000,0000
    std::uniform_int_distribution<int> compte(0, 13);
    std::uniform_int_distribution<int> lignes(1, 3);
    for (int numEcr = 1; numEcr <= ecritures; ++numEcr) {
        livres.execute(QStringLiteral("insert into ecriture values (?, '2025-06-30', 'Opération')"), {numEcr});
        Money solde;
        // Writes one row as floats and adds the same amounts to the account in Money. Both go
        // through here so that the reference cannot drift from what the table received.
        const auto mouvement = [&](const QString& numCpte, Money debit, Money credit) {
            livres.execute(QStringLiteral("insert into mouvement values (?, ?, ?, ?)"),
                           {numEcr, numCpte, debit.toDouble(), credit.toDouble()});
            totaux[numCpte].first += debit;
            totaux[numCpte].second += credit;
        };
        // One to three debits come first, because the closing credit needs their sum.
        for (int i = lignes(hasard); i > 0; --i) {
            const Money m = Money::fromUnits(montant(hasard));
            mouvement(QString::fromUtf8(comptes[compte(hasard)][0]), m, Money());
            solde += m;
        }
        // The single credit carries the whole sum, up to 3 000 000 000, and may fall on an account
        // the same entry has just debited. The entry balances whatever was drawn.
        mouvement(QString::fromUtf8(comptes[compte(hasard)][0]), Money(), solde);
    }
    transaction.commit();
    // The ranges alone do not keep the totals under the limit: 400 entries of three debits of 1
    // 000 000 000 would make 1 200 000 000 000. Spread over 14 accounts, about 800 debits
    // averaging 500 000 000 come to some 29 000 000 000 each, and this check reports a draw that
    // strays beyond.
    for (const auto& [numCpte, t] : totaux)
        EXPECT_TRUE(t.first <= Money::maximum() && t.second <= Money::maximum()) << numCpte.toStdString();
    return totaux;
}

// Credits minus debits of the charges (6) and products (7).
Money resultatDe(const Totaux& totaux)
{
    // Positive for a profit: 500 credited to 701 and 300 debited to 601 give 500 - 300 = 200.
    // Accounts of the other classes are left out.
    Money resultat;
    for (const auto& [numCpte, t] : totaux)
        if (numCpte.startsWith(u'6') || numCpte.startsWith(u'7'))
            resultat += t.second - t.first;
    return resultat;
}

// Members are destroyed in reverse order, so owner, which is handed to the modules created in the
// tests, goes before the database and the dialogs.
class MontantsLimites : public ::testing::Test {
protected:
    ui::ScriptedDialogs dialogs;
    TestDatabase db;
    QObject owner;
};

} // namespace

TEST_F(MontantsLimites, BalancesResultAndEntryTotalsAreExactOnBooksOfLargeAmounts)
{
    const Totaux totaux = livresAuHasard(db.connection(), 400);

    auto* compte = ui::DataModule::create<TC_compte>(&owner);
    compte->utiliserSoldes();
    data::Dataset& soldes = *compte->ensembleCourant();
    int comptes = 0;
    for (soldes.first(); !soldes.eof(); soldes.next(), ++comptes) {
        // at() throws on an account that livresAuHasard did not write, so a stray row fails the
        // test instead of comparing with zero.
        const auto [debit, credit] = totaux.at(compte->rq_soldesNUMCPTE->asString());
        // Rounds the float to the nearest ten-thousandth, so the comparison is between whole units
        // and not between floats.
        const auto lu = [](const data::Field* f) { return Money::fromDouble(f->asFloat()); };
        EXPECT_EQ(lu(compte->rq_soldesSOMMEDEBIT), debit) << compte->rq_soldesNUMCPTE->asString().toStdString();
        EXPECT_EQ(lu(compte->rq_soldesSOMMECREDIT), credit);
        EXPECT_EQ(lu(compte->rq_soldesSolde), credit - debit);
    }
    // Without the count, accounts missing from the balances would pass unnoticed, since the loop
    // checks only the rows it meets.
    EXPECT_EQ(comptes, 14);

    data::StoredProc procedure;
    procedure.setDatabaseName(QStringLiteral("maBase"));
    procedure.setProcName(QStringLiteral("RESULTAT"));
    procedure.execProc();
    EXPECT_EQ(Money::fromDouble(procedure.paramByName(QStringLiteral("RES")).asFloat()), resultatDe(totaux));

    auto* mouvement = ui::DataModule::create<TC_mouvement>(&owner);
    for (int numEcr = 1; numEcr <= 400; ++numEcr) {
        Money debit;
        Money credit;
        // Each row comes as its columns joined by a bar. The amounts are converted one by one and
        // added in Money, so no float addition enters the expected sums.
        for (const QString& ligne : db.rows(QStringLiteral("select debit, credit from mouvement where numecr = %1").arg(numEcr))) {
            debit += Money::fromDouble(ligne.section(u'|', 0, 0).toDouble());
            credit += Money::fromDouble(ligne.section(u'|', 1, 1).toDouble());
        }
        ASSERT_EQ(mouvement->sommeDebitEcr(numEcr), debit) << numEcr;
        ASSERT_EQ(mouvement->sommeCreditEcr(numEcr), credit) << numEcr;
        // Confirms from the stored rows that the entry still balances after its amounts went
        // through floats.
        ASSERT_EQ(debit, credit) << numEcr;
    }
}

// What the movement window refuses: an amount beyond the limit as it is typed, and a
// movement that would take its account's or its entry's totals beyond it when posted.
TEST_F(MontantsLimites, AmountsAndTotalsBeyondTheLimitAreRefusedInFrenchAndNothingIsWritten)
{
    // Entry 1 and account 512 start with their debit exactly at the limit. Entry 2 and account 101
    // start with a credit of 50 000 000 000, which leaves room for 49 999 999 999,9999.
    for (const char* sql : {"insert into compte values ('512', 'Banque', 1)", "insert into compte values ('101', 'Capital', 2)",
                            "insert into ecriture values (1, '2025-01-02', 'Apport')",
                            "insert into ecriture values (2, '2025-01-03', 'Apport')",
                            "insert into mouvement values (1, '512', 99999999999.9999, 0)",
                            "insert into mouvement values (2, '101', 0, 50000000000)"})
        db.exec(QString::fromUtf8(sql));
    auto* m = ui::DataModule::create<TC_mouvement>(&owner);
    data::Table& tb = *m->tb;

    struct Saisie {
        const char* numEcr;
        const char* numCpte;
        const char* debit;
        const char* credit;
        const char* refus;  // the start of the French refusal, empty when the movement is written
    };
    // The last two cases sit on either side of the limit: 50 000 000 000 more makes 100 000 000
    // 000 and is refused, while 49 999 999 999,9999 makes 99 999 999 999,9999 and is written.
    const Saisie saisies[] = {
        {"3", "512", "100000000000", "0", "100000000000 est hors des limites du champ 'DEBIT'"},
        {"3", "512", "0", "-100000000000", "-100000000000 est hors des limites du champ 'CREDIT'"},
        {"3", "512", "0,0001", "0", "Le total au débit du compte 512 dépasse 99 999 999 999,9999"},
        {"1", "101", "0,0001", "0", "Le total au débit de l'écriture 1 dépasse"},  // fits the account, not the entry
        {"2", "101", "0", "50000000000", "Le total au crédit du compte 101 dépasse"},
        {"2", "101", "0", "49999999999,9999", ""},
    };
    for (const Saisie& s : saisies) {
        SCOPED_TRACE(std::string(s.debit) + " / " + s.credit);
        // Sorting on the four columns makes the two lists comparable whatever order the rows are
        // stored in.
        const QStringList avant = db.rows("select numecr, numcpte, debit, credit from mouvement order by 1, 2, 3, 4");
        tb.append();
        QString refus;
        // A refusal may come from setText, for an amount out of range, or from post, for a total.
        // One catch takes both, and the text tells them apart.
        try {
            m->tbNUMECR->setText(QString::fromUtf8(s.numEcr));
            m->tbNUMCPTE->setText(QString::fromUtf8(s.numCpte));
            m->tbDEBIT->setText(QString::fromUtf8(s.debit));
            m->tbCREDIT->setText(QString::fromUtf8(s.credit));
            tb.post();
        } catch (const data::Error& e) {
            refus = e.message();
        }
        if (*s.refus == '\0') {
            EXPECT_TRUE(refus.isEmpty()) << refus.toStdString();
            // The two movements of the setup and this one.
            EXPECT_EQ(db.rows("select count(*) from mouvement"), QStringList({"3"}));
            continue;
        }
        EXPECT_TRUE(refus.startsWith(QString::fromUtf8(s.refus))) << refus.toStdString();
        // A refused movement stays in insertion with what was typed. The cancel then drops it, so
        // that the next case appends from a clean state.
        EXPECT_EQ(tb.state(), data::Dataset::State::Insert);
        tb.cancel();
        EXPECT_EQ(db.rows("select numecr, numcpte, debit, credit from mouvement order by 1, 2, 3, 4"), avant);
    }
    EXPECT_TRUE(
        m->sommeCreditEcr(1) == Money() && m->sommeDebitEcr(1) == Money::maximum() && m->sommeCreditEcr(2) == Money::maximum());

    // A movement at the limit is changed within it: its own old amount is not counted twice.
    for (tb.first(); m->tbNUMCPTE->asString() != QStringLiteral("512"); tb.next())
        ASSERT_FALSE(tb.eof());
    tb.edit();
    m->tbDEBIT->setText(QStringLiteral("99999999999,9998"));
    tb.post();
    // The stored totals count ten-thousandths: 99 999 999 999,9998 is 999999999999998. Adding the
    // new amount without removing the old one would have gone beyond the limit.
    EXPECT_EQ(db.scalar("select sum(debit) from totalcompte where numcpte = '512'").toLongLong(), 999999999999998LL);
}

// The closing entries of such books clear the charges and products to the ten-thousandth
// and carry the exact result to account 12.
TEST(ClotureMontantsLimites, TheClosingOfBooksOfLargeAmountsLeavesNoResidue)
{
    testsupport::UserHome user;
    ui::ScriptedDialogs dialogs;
    TestDatabase books{QStringLiteral("compta/schema.sql"), QStringLiteral("verification")};
    const Totaux totaux = livresAuHasard(books.connection(), 400);
    // The alias has to lead to the test books before TA_compta is created.
    data::AliasSettings::write(QStringLiteral("IBCompta"), {books.path(), QStringLiteral("SYSDBA"), QString()});
    auto* A_compta = ui::DataModule::create<TA_compta>(nullptr);
    ASSERT_FALSE(A_compta->creationFailed());
    dialogs.answer({true});
    // The closing date asked is the one offered.
    QTimer::singleShot(0, [] {
        // regroupement blocks while its modal window is open. The timer is therefore set
        // beforehand and fires from that window's own event loop, where the click can reach it.
        if (auto* demande = qobject_cast<TF_exportFec*>(QApplication::activeModalWidget()))
            QTest::mouseClick(demande->bc_ok, Qt::LeftButton);
    });
    A_compta->regroupement();
    A_compta->free();
    // The books hold no account 12: the closing offers to make it, and the user agrees.
    EXPECT_EQ(dialogs.shown, QStringList({QStringLiteral("confirm: Le regroupement est irréversible, continuer ?"),
                                          QStringLiteral("confirm: Le compte 12, qui reçoit le résultat, n'est pas au plan "
                                                         "de comptes : aucun état ne montrerait le résultat. Le créer "
                                                         "(« Résultat de l'exercice », Passif) et continuer ?")}));

    // Text order puts 12 before the accounts in 6 and 7, which is also the order in which the map
    // gives its keys, so the expected list needs no sorting.
    const QStringList soldes = books.rows("select numcpte, sum(credit) - sum(debit) from totalcompte "
                                          "where numcpte starting with '6' or numcpte starting with '7' or numcpte = '12' "
                                          "group by numcpte order by numcpte");
    // The sums read are whole ten-thousandths, hence units() and not a float.
    QStringList attendus{QStringLiteral("12|%1").arg(resultatDe(totaux).units())};
    for (const auto& [numCpte, t] : totaux)
        if (numCpte.startsWith(u'6') || numCpte.startsWith(u'7'))
            attendus << numCpte + QStringLiteral("|0");
    EXPECT_EQ(soldes, attendus);
}
