/*
 * Runs the brisel program and checks what it shows, what it holds and what it leaves behind, then
 * checks its window, report form and controller one at a time. Tests of a whole run in this
 * process give runBrisel a list of steps; the steps read the globals A_, F_ and R_ while the
 * program is up, and the last step closes F_ so that the run returns its exit code. One test
 * starts the real executable instead, because it needs a process to send a signal to. Dialogs are
 * replaced by a recorder, so a run does not wait for a user and its texts can be compared
 * afterwards.
 */
#include "brisel/Au.h"
#include "brisel/Brisel.h"
#include "brisel/Cu.h"
#include "brisel/Fu.h"
#include "brisel/Ru.h"

#include "data/AliasSettings.h"
#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Messages.h"
#include "data/Table.h"
#include "report/DataText.h"
#include "report/Report.h"
#include "report/ReportFixture.h"
#include "support/EnvironmentGuard.h"
#include "support/HeldFile.h"
#include "support/EventTurns.h"
#include "support/Isql.h"
#include "support/TestDatabase.h"
#include "support/WindowLayout.h"
#include "ui/DbEdit.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>
#include <vector>

using testsupport::TestDatabase;
using testsupport::isqlAttempt;
using testsupport::UserHome;

namespace {


// The accounting books in a temporary folder, configured as the database "maBase" and
// left closed, as another program would leave them.
struct ConfiguredBooks {
    ConfiguredBooks()
    {
        // The fixture must let go of the books first: the probes with isqlAttempt look for the
        // program's hold on the file, and a connection left open here would be mistaken for it.
        db.connection().close();
        data::AliasSettings::write(QStringLiteral("maBase"), {db.path(), QStringLiteral("SYSDBA"), QString()});
    }
    // Members are built in this order and destroyed in reverse, so the home is in place before the
    // database is made and is still there while the database is taken down.
    UserHome user;
    TestDatabase db{QStringLiteral("compta/schema.sql"), QStringLiteral("modele")};
};

// Records each text shown with the windows on the screen at that moment.
class RecordingDialogs final : public ui::Dialogs {
public:
    // Installs itself for its whole lifetime, so it has to be declared before the program or a
    // form is started, or early messages would not be recorded.
    RecordingDialogs() { ui::Dialogs::install(this); }
    // Puts back null and not whatever was installed before, so two of these must not overlap in
    // one test.
    ~RecordingDialogs() override { ui::Dialogs::install(nullptr); }
    void message(const QString& text) override { record(QStringLiteral("message: ") + text); }
    void error(const QString& text) override { record(QStringLiteral("error: ") + text); }
    bool confirm(const QString& text) override
    {
        record(QStringLiteral("confirm: ") + text);
        // Each question is answered yes at once, so a confirmation cannot hold up a run.
        return true;
    }

    QStringList shown;

private:
    void record(const QString& text)
    {
        // The titles are collected during the call itself, which makes the record a proof of
        // order: "[on screen: ]" means the text came before any window was visible, "[on screen:
        // Fiche]" that it came after.
        QStringList windows;
        // Qt also lists top-level widgets that exist but are hidden, hence the test on isVisible.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible())
                windows << w->windowTitle();
        }
        shown << text + QStringLiteral(" [on screen: ") + windows.join(QLatin1Char(',')) + QLatin1Char(']');
    }
};

int runBrisel(const std::vector<std::function<void()>>& steps)
{
    // The window is passed as a function that reads F_ when called, since the pointer is set
    // during the run and its value at this point would be of no use.
    return testsupport::runInTurns(brisel::run, [] { return F_; }, "\"Fiche\"", steps);
}

} // namespace

TEST(Brisel, WithoutItsDatabaseShowsTheErrorThenTheWindowFicheAndEndsCleanly)
{
    // No alias is written in this test, so the program finds "maBase" without a configuration.
    UserHome user;
    RecordingDialogs dialogs;
    const QString notConfigured = data::msg::aliasNotConfigured.arg(QStringLiteral("maBase"), data::AliasSettings::filePath());
    // Pins the wording itself. The comparison in the first step builds its expected text from the
    // same constant, so it would agree with any wording.
    ASSERT_TRUE(notConfigured.startsWith(QStringLiteral("Base de données 'maBase' non configurée : ")));

    const int exitCode = runBrisel({[&] {
                                        EXPECT_EQ(dialogs.shown,
                                                  QStringList({"error: " + notConfigured + " [on screen: ]"}));
                                        // A failed ASSERT inside a step leaves that step alone,
                                        // here before the pointers are dereferenced; the steps
                                        // after it belong to separate functions.
                                        ASSERT_TRUE(A_ && F_ && R_);
                                        // A database that cannot be opened does not stop the
                                        // start: the application module exists, with its
                                        // connection closed.
                                        EXPECT_FALSE(A_->db->isOpen());
                                        EXPECT_TRUE(F_->isVisible());
                                        EXPECT_FALSE(R_->isVisible());
                                        EXPECT_EQ(F_->windowTitle(), QStringLiteral("Fiche"));
                                        // 493 × 230 outside, less the border and the caption.
                                        EXPECT_EQ(F_->size(), QSize(493 - 8, 230 - 27));
                                        // With no open table the edit has nothing to show, so its
                                        // text is empty and not an error.
                                        EXPECT_FALSE(F_->fiche->tb->isActive());
                                        EXPECT_EQ(F_->dbe_jeu->text(), QString());
                                    },
                                    [&] {
                                        // Without books the report is not previewed, and the user is told why.
                                        QTest::mouseClick(F_->bc_apercu, Qt::LeftButton);
                                        // Skips the start-up error, already compared in the first
                                        // step, and leaves what the click added.
                                        EXPECT_EQ(dialogs.shown.mid(1),
                                                  QStringList({"error: " + data::msg::noConnection.arg("maBase")
                                                               + " [on screen: Fiche]"}));
                                    },
                                    [] { F_->close(); }});
    EXPECT_EQ(exitCode, 0);
    // The globals must be null again after the run, because the next test in this process may call
    // brisel::run afresh.
    EXPECT_EQ(A_, nullptr);
    EXPECT_EQ(F_, nullptr);
    EXPECT_EQ(R_, nullptr);
    // One error at the start and one for the click; closing the window adds no third.
    EXPECT_EQ(dialogs.shown.size(), 2);
}

TEST(Brisel, WithItsDatabaseConfiguredHoldsTheConnectionForTheRunAndReleasesIt)
{
    ConfiguredBooks books;
    RecordingDialogs dialogs;
    QString whileRunning;
    const int exitCode = runBrisel({[&] {
                                        ASSERT_TRUE(A_);
                                        EXPECT_TRUE(A_->db->isOpen());
                                        // Compares addresses: the connection found by name must be
                                        // the very object the application module holds, not a
                                        // second one to the same file.
                                        EXPECT_EQ(&data::Connection::named(QStringLiteral("maBase")), A_->db);
                                        EXPECT_TRUE(F_->isVisible());
                                        // Kept in a variable outside the step, so that it can be
                                        // compared with the same attempt made after the run.
                                        whileRunning = isqlAttempt(books.db.path());
                                    },
                                    [] { F_->close(); }});
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
    EXPECT_FALSE(whileRunning.contains(QStringLiteral("ouverte"))) << whileRunning.toStdString();
    // This second attempt gives the first its meaning. "ouverte" is absent while the program runs
    // and present once it has ended, so the refusal came from the program's hold and the hold was
    // released.
    EXPECT_TRUE(isqlAttempt(books.db.path()).contains(QStringLiteral("ouverte")));
}

TEST(Brisel, TheProgramItselfEndsCleanlyAtTheSessionsEndAndReleasesItsDatabase)
{
    ConfiguredBooks books;
    QProcess brisel;
    // The child starts from the environment this process has now, with one variable added, so
    // changes made earlier in the test reach it too.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform lets the program run on a machine without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    brisel.setProcessEnvironment(environment);
    // Error output is merged in, so the readAll calls in the failure messages show it as well.
    brisel.setProcessChannelMode(QProcess::MergedChannels);
    brisel.start(QStringLiteral(BRISEL_EXECUTABLE), {});
    ASSERT_TRUE(brisel.waitForStarted(60000)) << brisel.errorString().toStdString();

    // It holds the database once its application module is made.
    ASSERT_TRUE(testsupport::waitUntilHolding(brisel, books.db.path())) << brisel.readAll().toStdString();

    ::kill(static_cast<pid_t>(brisel.processId()), SIGTERM);
    ASSERT_TRUE(brisel.waitForFinished(60000)) << "brisel did not end after SIGTERM";
    // A process killed by the signal's default action is reported as CrashExit. NormalExit
    // therefore shows that the program received SIGTERM and ended by itself.
    EXPECT_EQ(brisel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(brisel.exitCode(), 0) << brisel.readAll().toStdString();
    EXPECT_TRUE(isqlAttempt(books.db.path()).contains(QStringLiteral("ouverte")));
}

TEST(Brisel, FicheShowsTheBooksCharacterSetOnTheButtonFaceInTheClassicFont)
{
    TestDatabase db;
    RecordingDialogs dialogs;
    // Locals go in reverse order, so the owner is destroyed while the dialogs and the database are
    // still there.
    QObject owner;
    TF_* fiche = ui::Form::create<TF_>(&owner);
    ASSERT_FALSE(fiche->creationFailed());
    EXPECT_EQ(fiche->windowTitle(), QStringLiteral("Fiche"));
    EXPECT_EQ(fiche->size(), QSize(493 - 8, 230 - 27));
    // Compared with the palette's own button colour and not with a fixed value, so the check holds
    // under any colour scheme.
    EXPECT_EQ(fiche->palette().color(QPalette::Window), fiche->palette().color(QPalette::Button));
    // QFontInfo describes the font actually found, while QFont would give back the one asked for.
    // The test thus needs Liberation Sans on the machine.
    EXPECT_EQ(QFontInfo(fiche->font()).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(fiche->font()).pixelSize(), 10);
    EXPECT_EQ(fiche->ds->objectName(), QStringLiteral("ds"));
    // The window's controller opened its table on creation; showing the window binds its
    // data source to the controller's current dataset.
    EXPECT_EQ(fiche->ds->dataset(), nullptr);
    ASSERT_TRUE(fiche->fiche->tb->isActive());
    fiche->show();
    EXPECT_EQ(fiche->ds->dataset(), fiche->fiche->ensembleCourant());
    EXPECT_EQ(fiche->dbe_jeu->text(), QStringLiteral("UTF8"));
    testsupport::expectCaptionsWhole(*fiche);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
}

TEST(Brisel, ItsButtonPreviewsTheReportOfTheBooksAsTheyStand)
{
    ConfiguredBooks books;
    RecordingDialogs dialogs;
    QStringList page;
    const int exitCode = runBrisel({[&] {
                                        // The click is passed as a function so that previewed can
                                        // run it and hand back the pages it produced.
                                        const report::PreparedPages pages = reporttest::previewed(
                                            [] { QTest::mouseClick(F_->bc_apercu, Qt::LeftButton); });
                                        ASSERT_EQ(pages.pageCount(), 1);
                                        // The pages end with this step, so their text is copied
                                        // out. If the ASSERT above stops the step, page stays
                                        // empty and the comparison after the run fails as well.
                                        page = reporttest::lines(pages.pageAt(0));
                                    },
                                    [] { F_->close(); }});
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(page, QStringList({"2.1:Jeu de caractères", "2.1:UTF8"}));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
}

TEST(Brisel, TheReportFormHoldsItsReportWithThePageSetUpOfThePrograms)
{
    TestDatabase db;
    QObject owner;
    TR_* report = ui::Form::create<TR_>(&owner);
    EXPECT_EQ(report->windowTitle(), QStringLiteral("Report"));
    EXPECT_FALSE(report->isVisible());
    const report::Report& rp = *report->rp;
    EXPECT_EQ(rp.objectName(), QStringLiteral("rp"));

    // Values of different types fit in one table as QVariant, and the name identifies the failing
    // line.
    struct Setting {
        const char* name;
        QVariant value;
        QVariant expected;
    };
    const QPageLayout& page = rp.page;
    const Setting settings[] = {
        {"paper", page.pageSize().id(), QPageSize::A4},
        {"orientation", page.orientation(), QPageLayout::Portrait},
        {"width mm", page.fullRect(QPageLayout::Millimeter).width(), 210.0},
        {"length mm", page.fullRect(QPageLayout::Millimeter).height(), 297.0},
        {"top margin mm", page.margins(QPageLayout::Millimeter).top(), 10.0},
        {"bottom margin mm", page.margins(QPageLayout::Millimeter).bottom(), 10.0},
        {"left margin mm", page.margins(QPageLayout::Millimeter).left(), 10.0},
        {"right margin mm", page.margins(QPageLayout::Millimeter).right(), 10.0},
        {"columns", rp.columns, 1},
        {"column space mm", rp.columnSpaceMm, 0.0},
        {"zoom percent", rp.zoomPercent, 100},
        {"font", rp.font.family(), QStringLiteral("Arial")},
        {"font size", rp.font.pointSize(), 10},
        {"page header on the first page", rp.pageHeaderOnFirstPage, true},
        {"page footer on the last page", rp.pageFooterOnLastPage, true},
        {"print when empty", rp.printIfEmpty, true},
        {"copies", rp.printer.copies, 1},
        {"duplex", rp.printer.duplex, false},
        {"first page", rp.printer.firstPage, 0},
        {"last page", rp.printer.lastPage, 0},
        {"paper bin chosen by the printer", rp.printer.paperBin == report::PrinterSettings::PaperBin::ChosenByPrinter, true},
        {"frame", rp.frame.top || rp.frame.bottom || rp.frame.left || rp.frame.right, false},
        {"dataset before the first print", rp.dataset == nullptr, true},
    };
    // EXPECT lets the loop go on, so one run reports every setting that differs.
    for (const Setting& s : settings)
        EXPECT_EQ(s.value, s.expected) << s.name;

    QStringList functions;
    for (const report::Report::Function& f : rp.functions)
        functions << f.name + QLatin1Char('=') + f.startValue.toString() + QLatin1Char(':') + f.startValue.typeName();
    EXPECT_EQ(functions, QStringList({"PAGENUMBER=0:int", "COLUMNNUMBER=0:int", "REPORTTITLE=:QString"}));

    struct BandCase {
        report::Band* band;
        const char* name;
        report::Band::Kind kind;
    };
    // The order counts: entry i is compared with the report's band i.
    const BandCase bands[] = {
        {report->TitleBand1, "TitleBand1", report::Band::Kind::Title},
        {report->DetailBand1, "DetailBand1", report::Band::Kind::Detail},
        {report->SummaryBand1, "SummaryBand1", report::Band::Kind::Summary},
    };
    // Must stop the test on a mismatch, as the loop indexes three bands.
    ASSERT_EQ(rp.bands().size(), 3);
    for (int i = 0; i < 3; ++i) {
        const BandCase& b = bands[i];
        // The same checks run for three bands, so the trace adds the band's name to a failure.
        SCOPED_TRACE(b.name);
        EXPECT_EQ(rp.bands()[i], b.band);
        EXPECT_EQ(b.band->objectName(), QString::fromLatin1(b.name));
        EXPECT_EQ(b.band->kind(), b.kind);
        EXPECT_DOUBLE_EQ(b.band->heightMm, 10.583);
        // An A4 page 210 mm wide less 10 mm on each side leaves 190.
        EXPECT_DOUBLE_EQ(b.band->widthMm(), 190.0);
        EXPECT_EQ(b.band->colour, QColor(Qt::white));
        EXPECT_FALSE(b.band->frame.top || b.band->frame.bottom);
        EXPECT_FALSE(b.band->forceNewPage);
        EXPECT_FALSE(b.band->forceNewColumn);
    }

    // The bands stay as wide as the page between its margins.
    report->rp->page.setOrientation(QPageLayout::Landscape);
    report->rp->page.setMargins(QMarginsF(15, 10, 5, 10));
    // On its side the page is 297 mm wide; less 15 on the left and 5 on the right that makes 277.
    // The width is thus computed from the present page and not stored when the form is made.
    EXPECT_DOUBLE_EQ(report->TitleBand1->widthMm(), 277.0);

    // Before each print the report and its printed field read the controller's current dataset.
    ASSERT_TRUE(rp.beforePrint);
    bool print = true;
    // The handler is called by hand, without printing. The dataset was null in the table above, so
    // what is found next was set by this call.
    report->rp->beforePrint(*report->rp, print);
    EXPECT_EQ(rp.dataset, report->fiche->ensembleCourant());
    EXPECT_EQ(report->rpt_jeu->dataset, report->fiche->ensembleCourant());
}

TEST(Brisel, ItsControllerIsTheControllerBaseAndOpensItsTableOnTheConnectionMaBase)
{
    TestDatabase db;
    QObject owner;
    TC_* controleur = ui::DataModule::create<TC_>(&owner);
    EXPECT_FALSE(controleur->creationFailed());
    // Asserted first, because the checks below read tb and the last one goes through
    // ensembleCourant.
    ASSERT_EQ(controleur->ensembleCourant(), controleur->tb);
    EXPECT_EQ(controleur->tb->databaseName(), QStringLiteral("maBase"));
    ASSERT_TRUE(controleur->tb->isActive());
    EXPECT_EQ(controleur->tb->recordCount(), 1);
    EXPECT_EQ(controleur->tbCHARSET->asString(), QStringLiteral("UTF8"));
    // Reading again must replace the rows and not add to them: the count stays at 1.
    controleur->rafraichir();
    EXPECT_EQ(controleur->ensembleCourant()->recordCount(), 1);
}
