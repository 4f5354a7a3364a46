/*
 * Tests the printed list of employees through its preview: the text and position of each cell, the
 * page breaks, the total, the PDF export and the case where the data cannot be read. The fixture
 * registers the test database under the alias the program uses, then makes the application module,
 * the employee window and the listing. Most tests write rows with ecrire(), run the listing with
 * apercu() and compare the prepared pages as lines of text with their positions in millimetres.
 */
#include "Au_morvic.h"
#include "Cu_employe.h"
#include "Fu_employe.h"
#include "Ru_listing.h"

#include "data/AliasSettings.h"
#include "data/Dataset.h"
#include "report/PreparedPage.h"
#include "report/PreparedText.h"
#include "report/PreviewDialog.h"
#include "report/ReportFixture.h"
#include "support/EnvironmentGuard.h"
#include "support/TestDatabase.h"
#include "ui/ScriptedDialogs.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using report::PreparedPages;
using reporttest::lines;
using testsupport::TestDatabase;
using testsupport::UserHome;

namespace {

// The title and heading lines as lines() writes them: left edge in millimetres, then the text,
// cells parted by a bar. Figures aligned on the right are written the other way round, the text
// and then its right edge, as in 7000:184.2.
const QStringList enTete = {"2.1:Liste des employés", "2.1:Matricule | 25.4:Nom | 93.1:Service | 169.3:Salaire"};

// The staff books as the program reaches them through "IBmorvic", with the application
// module, the employee window and the listing made as start-up makes them.
class Listing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The alias must exist before the module is created, because the program finds its books
        // by this name.
        data::AliasSettings::write(QStringLiteral("IBmorvic"), {books.path(), QStringLiteral("SYSDBA"), QString()});
        A_morvic = ui::DataModule::create<TA_morvic>(nullptr);
        ASSERT_FALSE(A_morvic->creationFailed());
        F_employe = ui::Form::create<TF_employe>(nullptr);
        R_listing = ui::Form::create<TR_listing>(nullptr);
        ASSERT_FALSE(R_listing->creationFailed());
    }
    // Frees in the reverse order of creation, then clears the global pointers so that no later
    // test meets a deleted object.
    void TearDown() override
    {
        R_listing->free();
        F_employe->free();
        A_morvic->free();
        R_listing = nullptr;
        F_employe = nullptr;
        A_morvic = nullptr;
    }

    void ecrire(std::initializer_list<const char*> statements)
    {
        for (const char* sql : statements)
            books.exec(QString::fromUtf8(sql));
    }

    // Runs the listing and returns the pages of its preview; pendant, when given, receives the
    // dialog while it is open.
    PreparedPages apercu(const std::function<void(report::PreviewDialog&)>& pendant = {})
    {
        return reporttest::previewed([] { A_morvic->listing(); }, pendant);
    }

    UserHome user;
    ui::ScriptedDialogs dialogs;
    TestDatabase books{QStringLiteral("morvic/schema.sql"), QStringLiteral("verification")};
};

} // namespace

TEST_F(Listing, EveryEmployeeByNameWithDepartmentSalaryAndTheTotal)
{
    // Written in an order that is neither by name nor by number, so the sorting has to come from
    // the listing. The total is 12500 + 7000 + 1234567 = 1254067, the missing salary adding
    // nothing.
    ecrire({"insert into service values ('INF', 'Informatique')", "insert into service values ('CPT', 'Comptabilité')",
            "insert into employe values ('002', 'Martin', 12500, 'INF')",
            "insert into employe values ('001', 'Durand', 7000, 'CPT')",
            "insert into employe values ('003', 'Petit', null, 'XXX')",
            "insert into employe values ('004', 'Bernard', 1234567, null)"});
    const PreparedPages pages = apercu();
    ASSERT_EQ(pages.pageCount(), 1);
    // An unknown or missing department and a missing salary print empty cells; the
    // figures keep their right edges whatever their widths.
    EXPECT_EQ(lines(pages.pageAt(0)), enTete + QStringList({
                                                  "2.1:004 | 25.4:Bernard | 1234567:184.2",
                                                  "2.1:001 | 25.4:Durand | 93.1:Comptabilité | 7000:184.2",
                                                  "2.1:002 | 25.4:Martin | 93.1:Informatique | 12500:184.2",
                                                  "2.1:003 | 25.4:Petit",
                                                  "1254067:183.6",
                                              }));
    // The title band of 19.84 mm, its headings 14.82 mm down, a line every 10.58 mm, each
    // text 2.12 mm below its band's top; a rule under the title and one over the total.
    const report::PreparedPage& page = pages.pageAt(0);
    // Texts of one line share exactly the same height, so keeping each distinct value once gives
    // one entry for each printed line.
    std::vector<double> tops;
    for (const report::PreparedText& t : page.texts) {
        if (std::find(tops.begin(), tops.end(), t.yMm) == tops.end())
            tops.push_back(t.yMm);
        EXPECT_EQ(t.font.family(), "Arial") << t.text.toStdString();
        EXPECT_EQ(t.font.pointSize(), 10) << t.text.toStdString();
        EXPECT_FALSE(t.font.bold()) << t.text.toStdString();
    }
    std::sort(tops.begin(), tops.end());
    // From a top margin of 10 mm: the headings are at 10 + 14.82, the first employee at 10 + 19.84
    // + 2.12 = 31.96, then 10.58 more for each line, and the total at 74.28. Its rule lies 2.12
    // higher, at 72.16.
    const std::vector<double> expected = {14.23, 24.82, 31.96, 42.54, 53.12, 63.70, 74.28};
    // The loop below indexes both lists, so a different number of lines must stop the test first.
    ASSERT_EQ(tops.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(tops[i], expected[i], 1e-9) << i;
    ASSERT_EQ(page.rules.size(), 2u);
    EXPECT_NEAR(page.rules[0].y1Mm, 29.84, 1e-9);
    EXPECT_NEAR(page.rules[1].y1Mm, 72.16, 1e-9);
    EXPECT_EQ(dialogs.shown, QStringList());
}

TEST_F(Listing, WithoutEmployeesThePageStillHasItsHeadingsAndAZeroTotal)
{
    const PreparedPages pages = apercu();
    ASSERT_EQ(pages.pageCount(), 1);
    // The total prints 0 and not an empty cell, and both rules are still drawn.
    EXPECT_EQ(lines(pages.pageAt(0)), enTete + QStringList({"0:183.6"}));
    ASSERT_EQ(pages.pageAt(0).rules.size(), 2u);
}

TEST_F(Listing, ManyEmployeesRunOnOverPagesWithTheTitleOnTheFirstAndTheTotalAfterTheLast)
{
    qint64 total = 0;
    for (int i = 1; i <= 60; ++i) {
        // The numbers are padded to three digits, so the order by name is also the order by
        // number: 'Employé 010' comes after 'Employé 009'.
        books.exec(QStringLiteral("insert into employe values ('%1', 'Employé %1', %2, null)")
                       .arg(i, 3, 10, QChar(u'0'))
                       .arg(i * 1000));
        total += i * 1000;
    }
    const PreparedPages pages = apercu();
    // 60 employees make 24 + 26 + 10, hence three pages.
    ASSERT_EQ(pages.pageCount(), 3);
    // 24 lines under the title, then 26 a page, the total after the 10 last.
    const QStringList premiere = lines(pages.pageAt(0));
    EXPECT_EQ(premiere.mid(0, 2), enTete);
    EXPECT_EQ(premiere.size(), 2 + 24);
    EXPECT_EQ(lines(pages.pageAt(1)).size(), 26);
    const QStringList derniere = lines(pages.pageAt(2));
    // The last page starts with employee 24 + 26 + 1 = 51 and has 11 lines, ten employees and the
    // total. The headings are not repeated on it.
    EXPECT_EQ(derniere.first(), "2.1:051 | 25.4:Employé 051 | 51000:184.2");
    EXPECT_EQ(derniere.size(), 11);
    EXPECT_EQ(derniere.last(), QString::number(total) + ":183.6");
}

TEST_F(Listing, EachListingReadsTheBooksAfreshAndKeepsItsOwnOrder)
{
    ecrire({"insert into service values ('INF', 'Informatique')",
            "insert into employe values ('001', 'Martin', 9000, null)",
            "insert into employe values ('002', 'Durand', 3000, 'INF')"});
    // Gives the employee window another order than the listing's, to see at the end that neither
    // has disturbed the other.
    A_morvic->trierParSalaire();
    // The pages are not looked at: this run only makes the listing read the books once before they
    // change.
    apercu();
    // Added or renamed by another window or desk after the first listing.
    ecrire({"insert into employe values ('003', 'Albert', 100, null)",
            "update service set designation = 'Systèmes' where code = 'INF'"});
    // Skips the title and the headings and takes the three employees, where Albert and the new
    // department name must already appear.
    const QStringList l = lines(apercu().pageAt(0));
    EXPECT_EQ(l.mid(2, 3), QStringList({"2.1:003 | 25.4:Albert | 100:184.2",
                                        "2.1:002 | 25.4:Durand | 93.1:Systèmes | 3000:184.2",
                                        "2.1:001 | 25.4:Martin | 9000:184.2"}));
    // The employee window keeps its order by salary.
    EXPECT_EQ(F_employe->employe->champsTri, "salaire");
    // The window and the listing each have their own employee controller, hence two sort orders
    // side by side.
    EXPECT_EQ(R_listing->employe->champsTri, "nom");
}

TEST_F(Listing, TheListingExportedToPdfReadsBack)
{
    ecrire({"insert into service values ('INF', 'Informatique')",
            "insert into employe values ('001', 'Martin', 12500, 'INF')"});
    // Removed with its content when the test ends, so the PDF leaves nothing behind.
    QTemporaryDir dir;
    const QString chemin = dir.filePath("listing.pdf");
    apercu([&](report::PreviewDialog& dialog) { dialog.exportPdf(chemin); });

    QProcess pdftotext;
    // Needs the pdftotext program on the machine; if it cannot start, the wait below returns false
    // and the test fails there. The last argument sends the text to standard output, and -layout
    // keeps the cells of one row on one line.
    pdftotext.start("pdftotext", {"-layout", chemin, "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    ASSERT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
    QStringList lus;
    // The layout fills the columns with spaces and leaves blank lines. Those lines are dropped and
    // runs of spaces reduced to one, so only the words and their order are compared.
    for (const QString& l : QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\n'))
        if (!l.trimmed().isEmpty())
            lus << l.simplified();
    EXPECT_EQ(lus, QStringList({"Liste des employés", "Matricule Nom Service Salaire", "001 Martin Informatique 12500",
                                "12500"}));
}

TEST_F(Listing, AListingThatCannotReadTheEmployeesShowsItsErrorAndNoPreview)
{
    ecrire({"insert into employe values ('001', 'Martin', 9000, null)",
            // The employees lose the column the listing is ordered by.
            "alter table employe alter column nom to nomFamille"});
    // In this test the name stands for the flag and hides the fixture's function apercu().
    bool apercu = false;
    QObject attente;
    // Set before the click because a modal preview would hold up click() until it is closed. If
    // one opens, the timer fires inside it, notes it and closes it; otherwise it fires in
    // processEvents() below and finds none.
    QTimer::singleShot(0, &attente, [&] {
        if (auto* dialog = qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget())) {
            apercu = true;
            dialog->reject();
        }
    });
    QPushButton bouton;
    R_listing->connectAction(&bouton, &QPushButton::clicked, [] { A_morvic->listing(); });
    // The renamed column makes the query fail, and connectAction turns the error into a box.
    bouton.click();
    QApplication::processEvents();
    EXPECT_FALSE(apercu);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].startsWith("error: ")) << dialogs.shown[0].toStdString();
}

// A name or a department too long for its column never prints over the next one: it stops
// where that one starts, cut with "…".
TEST_F(Listing, LongNamesAndDepartmentsAreCutAtTheNextColumn)
{
    const QString nom = QString(30, u'W');
    const QString service = QStringLiteral("Direction des ressources humaines et de la paie W");
    books.connection().execute("insert into service values ('RH', ?)", {service});
    books.connection().execute("insert into employe values ('001', ?, 2500, 'RH')", {nom});
    // An employee with a short name and no salary: only the department is too long here, and the
    // cell after it is empty.
    books.connection().execute("insert into employe values ('002', ?, null, 'RH')", {QStringLiteral("Court")});
    const PreparedPages pages = apercu();
    // The limit is the 10 mm margin plus the start of the next column, less 1 mm: 102.13 for the
    // name and 178.33 for the department. The first ten characters are enough to find a text whose
    // end has been cut.
    const struct {
        QString debut;
        double suivante;  // where the next column starts, from the paper's left edge
    } coupes[] = {{nom.left(10), 10 + 93.13 - 1}, {service.left(10), 10 + 169.33 - 1}};
    for (const auto& c : coupes) {
        SCOPED_TRACE(c.debut.toStdString());
        const report::PreparedPage& page = pages.pageAt(0);
        const auto t = std::find_if(page.texts.begin(), page.texts.end(),
                                    [&](const report::PreparedText& p) { return p.text.startsWith(c.debut); });
        // Without a match the iterator must not be read, so the test stops here.
        ASSERT_NE(t, page.texts.end());
        EXPECT_TRUE(t->text.endsWith(u'…')) << t->text.toStdString();
        // The text has to be shortened on its single line, not wrapped onto a second one.
        EXPECT_FALSE(t->wordWrap);
        EXPECT_LE(t->xMm + t->widthMm, c.suivante);
    }
    // The same for the employee without a salary, whose column is empty.
    const QString ligne = lines(pages.pageAt(0)).filter("2.1:002 ").value(0);
    // An empty salary cell does not let the department run on into its column. If the row were not
    // found, ligne would be empty and both checks would fail.
    EXPECT_TRUE(ligne.startsWith("2.1:002 | 25.4:Court | 93.1:Direction ")) << ligne.toStdString();
    EXPECT_TRUE(ligne.endsWith(u'…')) << ligne.toStdString();
}
