/*
 * Drives the report of recorded changes from SQL writes to the text of its previewed page. Each
 * test starts on new books, makes changes through the program's connection, its own, or both, then
 * calls journalModifications on the module and compares the lines shown. With two dates the report
 * runs directly; without them it first asks for the period in a dialog. Modal windows hold up the
 * calling code, so the tests act on them from zero-delay timers set beforehand, while messages and
 * errors are collected in dialogs.shown.
 */
#include "Au_compta.h"
#include "Fu_periode.h"
#include "Ru_journalModifications.h"

#include "data/AliasSettings.h"
#include "data/Connection.h"
#include "report/PreviewDialog.h"
#include "report/ReportFixture.h"
#include "support/EnvironmentGuard.h"
#include "support/TestDatabase.h"
#include "ui/ScriptedDialogs.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using testsupport::TestDatabase;

namespace {

// The program's module and the report's form on books of their own, which the test also
// writes through a connection of its own, as another program on the same books would.
class JournalModifications : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The alias has to name the test's books before the module is created, as nothing later in
        // the fixture tells the module which file to use.
        data::AliasSettings::write(QStringLiteral("IBCompta"), {books.path(), QStringLiteral("SYSDBA"), QString()});
        A_compta = ui::DataModule::create<TA_compta>(nullptr);
        ASSERT_FALSE(A_compta->creationFailed());
        R_journalModifications = ui::Form::create<TR_journalModifications>(nullptr);
        ASSERT_FALSE(R_journalModifications->creationFailed());
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion stopped SetUp early, so either pointer may still be
        // null here.
        if (R_journalModifications)
            R_journalModifications->free();
        if (A_compta)
            A_compta->free();
        // These pointers outlive the fixture: left set, they would make the next test's TearDown
        // free a dead object if its SetUp stopped before creating a new one.
        R_journalModifications = nullptr;
        A_compta = nullptr;
    }

    // The report's lines for a period, each time of day shown as hh:mm:ss.
    QStringList page(const QDate& du, const QDate& au)
    {
        const report::PreparedPages pages = reporttest::previewed([&] { A_compta->journalModifications(du, au); });
        // A wrong page count is reported without stopping, hence the separate check for no pages
        // before the first one is read.
        EXPECT_EQ(pages.pageCount(), 1);
        if (pages.isEmpty())
            return {};
        // Only the time is masked, with its leading space: "05/01/2024 14:03:27" becomes
        // "05/01/2024 hh:mm:ss", so the dates are still compared.
        static const QRegularExpression heure(QStringLiteral(" \\d\\d:\\d\\d:\\d\\d"));
        QStringList lignes = reporttest::lines(pages.pageAt(0));
        for (QString& l : lignes)
            l.replace(heure, QStringLiteral(" hh:mm:ss"));
        return lignes;
    }

    // Members are destroyed in reverse order and after TearDown, so the books outlast the form and
    // the module that use them.
    testsupport::UserHome user;
    ui::ScriptedDialogs dialogs;
    TestDatabase books{QStringLiteral("compta/schema.sql"), QStringLiteral("verification")};
};

} // namespace

TEST_F(JournalModifications, ListsEveryChangeOfThePeriodWithWhoFromWhereAndTheRecordBeforeAndAfter)
{
    data::Connection& programme = *A_compta->db;
    programme.execute(QStringLiteral("insert into compte values ('512', 'Banque', 1)"));
    programme.execute(QStringLiteral("insert into ecriture values (1, '2024-01-05', 'Fournitures')"));
    programme.execute(QStringLiteral("insert into mouvement values (1, '512', 0, 1234.5)"));
    // From here the writes go through the test's own connection, which is why the last two changes
    // are expected without a host name.
    books.exec("update mouvement set credit = 1234.56 where numecr = 1");
    books.exec("delete from mouvement where numecr = 1");
    const QString aujourdhui = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString poste = QSysInfo::machineHostName();
    const QString quand = aujourdhui + QStringLiteral(" hh:mm:ss");
    // Changes are expected in the order they were made. A creation has only an "après" line, a
    // deletion only an "avant" line, an update both; the 1234,56 written by the update is thus
    // also what the deletion shows as its previous state.
    EXPECT_EQ(page(QDate::currentDate(), QDate::currentDate()),
              QStringList({"2.1:Journal des modifications", "2.1:du " + aujourdhui + " au " + aujourdhui,
                           "2.1:" + quand + " | 40.0:SYSDBA | 80.0:" + poste + " | 140.0:Compte créé",
                           "8.0:après : 512 Banque, Actif",
                           "2.1:" + quand + " | 40.0:SYSDBA | 80.0:" + poste + " | 140.0:Écriture créée",
                           "8.0:après : n° 1 du 05/01/2024 : Fournitures",
                           "2.1:" + quand + " | 40.0:SYSDBA | 80.0:" + poste + " | 140.0:Mouvement créé",
                           "8.0:après : écriture 1, compte 512 : débit 0,00, crédit 1234,50",
                           // The test's own connection names no desk: the embedded engine knows none.
                           "2.1:" + quand + " | 40.0:SYSDBA | 140.0:Mouvement modifié",
                           "8.0:avant : écriture 1, compte 512 : débit 0,00, crédit 1234,50",
                           "8.0:après : écriture 1, compte 512 : débit 0,00, crédit 1234,56",
                           "2.1:" + quand + " | 40.0:SYSDBA | 140.0:Mouvement supprimé",
                           "8.0:avant : écriture 1, compte 512 : débit 0,00, crédit 1234,56"}));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
}

TEST_F(JournalModifications, APeriodWithoutChangesIsSaidWithoutAnEmptyReport)
{
    books.exec("insert into compte values ('512', 'Banque', 1)");
    QObject attente;
    bool apercu = false;
    // Should a preview open, its event loop runs this callback, which notes it and closes it so
    // that the call below can return.
    QTimer::singleShot(0, &attente, [&] {
        if (auto* d = qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget())) {
            apercu = true;
            d->reject();
        }
    });
    A_compta->journalModifications(QDate(2026, 1, 1), QDate(2026, 12, 31));
    // Gives the timer its turn if no event loop ran during the call, so that the flag is checked
    // after the callback.
    QApplication::processEvents();
    EXPECT_FALSE(apercu);
    EXPECT_EQ(dialogs.shown, QStringList({"message: Aucune modification enregistrée du 01/01/2026 au 31/12/2026."}));
}

// The period is typed and checked before anything is read: a wrong one is said, and the
// dialog stays as typed until the user puts it right.
TEST_F(JournalModifications, ThePeriodAskedIsCheckedAndOfferedAsThisMonth)
{
    books.exec("insert into compte values ('512', 'Banque', 1)");
    const QDate aujourdhui = QDate::currentDate();
    QStringList offert;
    QStringList lignes;
    QObject attente;
    // Set before the call that opens the period dialog, since that call returns only once the
    // dialogs are closed.
    QTimer::singleShot(0, &attente, [&] {
        auto* d = qobject_cast<TF_periode*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), "Journal des modifications");
        offert << d->ed_du->text() << d->ed_au->text();
        // Selecting the whole text first makes the typed date replace the one in the field instead
        // of being added to it.
        const auto taper = [&](QLineEdit* champ, const QString& texte) {
            champ->selectAll();
            QTest::keyClicks(champ, texte);
        };
        taper(d->ed_du, "31/02/2026");
        QTest::mouseClick(d->bc_ok, Qt::LeftButton);
        // The end date still holds today, so a start of tomorrow is a real date but puts the
        // period the wrong way round.
        taper(d->ed_du, aujourdhui.addDays(1).toString("dd/MM/yyyy"));
        QTest::mouseClick(d->bc_ok, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        taper(d->ed_du, aujourdhui.toString("dd/MM/yyyy"));
        // Set before the click that accepts the period, because the preview that follows is modal
        // too and must be read and closed from its own event loop.
        QTimer::singleShot(0, &attente, [&] {
            auto* apercu = qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(apercu);
            lignes = reporttest::lines(apercu->pages().pageAt(0));
            apercu->reject();
        });
        QTest::mouseClick(d->bc_ok, Qt::LeftButton);
    });
    A_compta->journalModifications();
    // The period offered runs from the first of the month to today: on 17 March, 01/03 to 17/03.
    EXPECT_EQ(offert, QStringList({QDate(aujourdhui.year(), aujourdhui.month(), 1).toString("dd/MM/yyyy"),
                                   aujourdhui.toString("dd/MM/yyyy")}));
    const QString jour = aujourdhui.toString("dd/MM/yyyy");
    // Exactly two errors, one for each refused click; the third click adds none.
    EXPECT_EQ(dialogs.shown,
              QStringList({"error: La date de début « 31/02/2026 » n'est pas une date (jj/mm/aaaa attendu).",
                           "error: La période commence le " + aujourdhui.addDays(1).toString("dd/MM/yyyy")
                               + ", après sa fin le " + jour + " : échangez les deux dates."}));
    ASSERT_GE(lignes.size(), 4);
    EXPECT_EQ(lignes[1], "2.1:du " + jour + " au " + jour);
    EXPECT_EQ(lignes[3], "8.0:après : 512 Banque, Actif");
}
