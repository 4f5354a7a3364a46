/*
 * Checks how ui::Application creates, runs and destroys a program's modules and windows, with
 * small classes whose handlers write into a shared journal. A test creates instances into the
 * global pointers, queues steps with inTurns, calls run and then compares the whole journal, so
 * both the order of events and the absence of others are checked. Further tests cover signals,
 * errors in actions and at creation, Qt's translated texts and the warning about a readable
 * password. The journal and the pointers are shared by all the fixture's tests, hence its SetUp
 * and TearDown.
 */
#include "ui/Application.h"

#include "data/AliasSettings.h"
#include "data/Connection.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "support/EnvironmentGuard.h"
#include "support/TestDatabase.h"
#include "support/EndWatch.h"
#include "ui/DataModule.h"
#include "ui/ScriptedDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>

namespace {

// ---- a tiny program whose handlers write into a log ----------------------------------

QStringList journal;

class TA_essai;
class TF_essai;
class TF_fiche;
class TC_essai;
// Filled by app.create and null again once the application has destroyed the instance; instances()
// and nameOf() rely on both.
TF_essai* F_menu = nullptr;
TA_essai* A_essai = nullptr;
TF_fiche* F_fiche = nullptr;
TA_essai* M_essai = nullptr;

QString instances();
QString nameOf(const QObject* object);

class TA_essai : public ui::DataModule {
public:
    explicit TA_essai(QObject* owner) : ui::DataModule(owner) {}
    // The name is found by comparing pointers, so this line also shows that the global variable is
    // set before the creation handler runs.
    void DataModuleCreate(QObject*) override { journal << QStringLiteral("create ") + nameOf(this); }
    // The list in brackets still holds the instance being destroyed: its variable is cleared only
    // after this handler.
    void DataModuleDestroy(QObject*) override { journal << QStringLiteral("destroy %1 (%2)").arg(nameOf(this), instances()); }
};

// Logs a fixed name, since no global variable holds a controller and nameOf() could not find it.
class TC_essai : public ui::DataModule {
public:
    explicit TC_essai(QObject* owner) : ui::DataModule(owner) {}
    void DataModuleCreate(QObject*) override { journal << QStringLiteral("create controller"); }
    void DataModuleDestroy(QObject*) override { journal << QStringLiteral("destroy controller"); }
};

class TF_essai : public ui::Form {
public:
    explicit TF_essai(QObject* owner) : ui::Form(owner) {}
    void FormCreate(QObject*) override { journal << QStringLiteral("create ") + nameOf(this); }
    // Runs at each showing, so a window hidden and shown again is logged twice.
    void FormShow(QObject*) override { journal << QStringLiteral("show ") + nameOf(this); }
    void FormDestroy(QObject*) override { journal << QStringLiteral("destroy %1 (%2)").arg(nameOf(this), instances()); }
};

// A window that owns a controller, made in its creation handler and freed in its destruction handler.
class TF_fiche : public TF_essai {
public:
    explicit TF_fiche(QObject* owner) : TF_essai(owner) {}
    void FormCreate(QObject* sender) override
    {
        TF_essai::FormCreate(sender);
        // Made after the base handler has logged, which puts "create controller" right after
        // "create F_fiche" in the journal.
        controleur = ui::DataModule::create<TC_essai>(this);
    }
    void FormDestroy(QObject* sender) override
    {
        TF_essai::FormDestroy(sender);
        // Freed here, so "destroy controller" follows the window's own line and comes before the
        // next instance is destroyed.
        controleur->free();
    }
    TC_essai* controleur = nullptr;
};

// The program's instances that are still there, in the order they are made by both programs below.
QString instances()
{
    QStringList names;
    // The lists in the journal follow this table and not the order of creation; moving an entry
    // changes the expected lines that name several instances.
    const std::pair<const void*, const char*> all[] = {
        {A_essai, "A_essai"}, {F_menu, "F_menu"}, {F_fiche, "F_fiche"}, {M_essai, "M_essai"}};
    for (const auto& [instance, name] : all) {
        if (instance)
            names << QString::fromLatin1(name);
    }
    return names.join(QLatin1Char(' '));
}

// An instance's name, or the object's own name for one the program keeps elsewhere.
QString nameOf(const QObject* object)
{
    if (object == A_essai)
        return QStringLiteral("A_essai");
    if (object == M_essai)
        return QStringLiteral("M_essai");
    if (object == F_menu)
        return QStringLiteral("F_menu");
    if (object == F_fiche)
        return QStringLiteral("F_fiche");
    // Classes local to a test set an object name for this case, as their variables are not among
    // the four above.
    return object->objectName();
}

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    void TearDown() override
    {
        EXPECT_EQ(instances(), QString()) << "an instance outlived its application";
        // Cleared even after a failed check, so that a dangling pointer does not reach the next
        // test.
        F_menu = nullptr;
        A_essai = nullptr;
        F_fiche = nullptr;
        M_essai = nullptr;
    }

    // Runs each step in a turn of its own of app's event loop, once it runs.
    void inTurns(ui::Application& app, std::vector<std::function<void()>> steps)
    {
        steps_ = std::move(steps);
        next_ = 0;
        // What is left of an earlier run goes with its context.
        context_ = std::make_unique<QObject>();
        // A zero timer fires only once events are processed, so no step runs before the loop does.
        // The main window is looked up at that moment and must exist by then.
        QTimer::singleShot(0, context_.get(), [this, &app] {
            new testsupport::EndWatch(*app.mainWindow(), "the main window");
            turn();
        });
    }

    ui::ScriptedDialogs dialogs;

private:
    void turn()
    {
        if (next_ == steps_.size())
            return;
        // The index moves on before the step runs, and the next step is scheduled only after this
        // one has returned. The loop thus gets a turn between two steps, in which queued events
        // can be handled.
        steps_[next_++]();
        QTimer::singleShot(0, context_.get(), [this] { turn(); });
    }

    std::unique_ptr<QObject> context_;
    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
};

} // namespace

namespace {

// Handlers of SIGTERM and SIGINT that the process had before an application came, to
// see that the application puts them back; the test's own are put back at its end.
class SignalsOfTheProcess {
public:
    SignalsOfTheProcess()
    {
        struct sigaction own {};
        // A handler with an address of its own can be recognised later, and since it does nothing,
        // a signal that reaches it does not end the test run.
        own.sa_handler = ignore;
        sigemptyset(&own.sa_mask);
        ::sigaction(SIGTERM, &own, &savedTerm_);
        ::sigaction(SIGINT, &own, &savedInt_);
    }
    ~SignalsOfTheProcess()
    {
        ::sigaction(SIGTERM, &savedTerm_, nullptr);
        ::sigaction(SIGINT, &savedInt_, nullptr);
    }
    bool handlersAreItsOwn() const
    {
        // With no new action given, sigaction only reports the handler in place.
        struct sigaction term {}, interrupt {};
        ::sigaction(SIGTERM, nullptr, &term);
        ::sigaction(SIGINT, nullptr, &interrupt);
        return term.sa_handler == ignore && interrupt.sa_handler == ignore;
    }

private:
    static void ignore(int) {}
    struct sigaction savedTerm_ {};
    struct sigaction savedInt_ {};
};

} // namespace

// ---- start, run, stop ----------------------------------------------------------------

TEST_F(ProgramFixture, MakesInTheProgramsOrderAndDestroysInTheReverseOrderTheMainWindowBeingTheFirstWindow)
{
    // Each case gives an order of creation and the complete journal expected from it, from the
    // first creation to the last destruction.
    struct Case {
        const char* program;
        std::function<void(ui::Application&)> start;
        QStringList expected;
    };
    const Case cases[] = {
        {"main window first, as the accounting program",
         [](ui::Application& app) {
             app.create(F_menu);
             app.create(A_essai);
             app.create(F_fiche);
             app.create(M_essai);
         },
         {"create F_menu", "create A_essai", "create F_fiche", "create controller", "create M_essai", "show F_menu",
          "destroy M_essai (A_essai F_menu F_fiche M_essai)", "destroy F_fiche (A_essai F_menu F_fiche)",
          "destroy controller", "destroy A_essai (A_essai F_menu)", "destroy F_menu (F_menu)"}},
        {"application module first, as the template",
         [](ui::Application& app) {
             // The module comes first here, yet F_menu must still be the main window: the first
             // window counts, not the first instance.
             app.create(A_essai);
             app.create(F_menu);
             app.create(F_fiche);
         },
         {"create A_essai", "create F_menu", "create F_fiche", "create controller", "show F_menu",
          "destroy F_fiche (A_essai F_menu F_fiche)", "destroy controller", "destroy F_menu (A_essai F_menu)",
          "destroy A_essai (A_essai)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // SetUp clears the journal once for the test, so each case has to clear it again.
        journal.clear();
        ui::Application app;
        c.start(app);
        EXPECT_EQ(app.mainWindow(), F_menu);
        EXPECT_EQ(F_fiche->controleur->parent(), F_fiche);
        // The first step looks at the windows once the loop runs: only the main one is shown by
        // itself. The second closes it, which ends run.
        inTurns(app, {[&] {
                     EXPECT_TRUE(F_menu->isVisible());
                     EXPECT_FALSE(F_fiche->isVisible());
                 },
                 [] { F_menu->close(); }});
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(journal, c.expected);
        // Checked while app still exists: the instances are destroyed by run, not by the
        // application's destructor.
        EXPECT_EQ(instances(), QString());
        EXPECT_EQ(app.mainWindow(), nullptr);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ProgramFixture, ClosingTheMainWindowInAnyWayEndsTheProgramAfterDestroyingEverything)
{
    // Put in place before the application exists, so these are the handlers it finds and has to
    // restore.
    SignalsOfTheProcess process;
    struct Case {
        const char* how;
        std::function<void()> close;
    };
    // F_menu is a global read when the step runs, so these functions can be built while it is
    // still null.
    const Case cases[] = {
        {"by the program, as \"Quitter\"", [] { F_menu->close(); }},
        {"by its close box", [] { F_menu->windowHandle()->close(); }},
        {"at the session's end", [] { ::raise(SIGTERM); }},
        {"by an interrupt", [] { ::raise(SIGINT); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        journal.clear();
        {
            ui::Application app;
            app.create(F_menu);
            app.create(A_essai);
            inTurns(app, {c.close});
            EXPECT_EQ(app.run(), 0);
        }
        // The journal must be the same however the program was ended, signals included.
        EXPECT_EQ(journal, QStringList({"create F_menu", "create A_essai", "show F_menu", "destroy A_essai (A_essai F_menu)",
                                        "destroy F_menu (F_menu)"}));
        // Tested after the block that holds the application, so its destructor has run by then.
        EXPECT_TRUE(process.handlersAreItsOwn());
    }
}

TEST_F(ProgramFixture, ASignalDuringStartUpEndsTheProgramBeforeItsLoop)
{
    SignalsOfTheProcess process;
    // Receives SIGTERM in the middle of its own creation, with F_menu already made and the loop
    // not yet started.
    class TA_interrompu : public TA_essai {
    public:
        explicit TA_interrompu(QObject* owner) : TA_essai(owner) { setObjectName(QStringLiteral("A_interrompu")); }
        void DataModuleCreate(QObject* sender) override
        {
            TA_essai::DataModuleCreate(sender);
            ::raise(SIGTERM);
            // As an error box would while start-up waits for its answer.
            QCoreApplication::processEvents();
        }
    };
    TA_interrompu* interrompu = nullptr;
    bool looped = false;
    {
        ui::Application app;
        app.create(F_menu);
        app.create(interrompu);
        // This step must not run. If the loop starts after all, it closes the window, so the test
        // fails instead of hanging.
        inTurns(app, {[&] {
                          looped = true;
                          F_menu->close();
                      }});
        EXPECT_EQ(app.run(), 0);
    }
    EXPECT_FALSE(looped);
    // The module was destroyed like the others, and its variable cleared with it.
    EXPECT_EQ(interrompu, nullptr);
    // There is no "show F_menu": the main window never appears. The brackets after A_interrompu
    // name only F_menu because instances() does not know this module.
    EXPECT_EQ(journal, QStringList({"create F_menu", "create A_interrompu", "destroy A_interrompu (F_menu)",
                                    "destroy F_menu (F_menu)"}));
    EXPECT_TRUE(process.handlersAreItsOwn());
}

TEST_F(ProgramFixture, WithoutAWindowTheProgramEndsAtOnce)
{
    // inTurns is not used here, as it needs a main window; run has to return by itself, with the
    // modules destroyed in reverse order.
    ui::Application app;
    app.create(A_essai);
    app.create(M_essai);
    EXPECT_EQ(app.mainWindow(), nullptr);
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(journal, QStringList({"create A_essai", "create M_essai", "destroy M_essai (A_essai M_essai)",
                                    "destroy A_essai (A_essai)"}));
}

TEST_F(ProgramFixture, ClosingAnotherWindowOnlyHidesItAndTheProgramGoesOn)
{
    ui::Application app;
    app.create(F_menu);
    app.create(F_fiche);
    // A QPointer becomes null when its object is deleted, which tells a hidden window from one
    // destroyed behind the global variable.
    QPointer<TF_fiche> fiche = F_fiche;
    QPointer<TC_essai> controleur = F_fiche->controleur;
    // F_fiche is closed once by the program and once through its platform window, and shown again
    // in between, so both ways are seen to leave it usable.
    inTurns(app, {[] { F_fiche->show(); },
             [] { F_fiche->close(); },
             [&] {
                 EXPECT_FALSE(F_fiche->isVisible());
                 EXPECT_TRUE(F_menu->isVisible());
                 EXPECT_EQ(F_fiche, fiche.data());
                 EXPECT_TRUE(controleur);
             },
             [] { F_fiche->windowHandle()->close(); },
             [] { F_fiche->show(); },
             [] { F_menu->close(); }});
    EXPECT_EQ(app.run(), 0);
    // The two "show F_fiche" lines come from the two showings; the closings log nothing, and the
    // window is destroyed only when the program ends.
    EXPECT_EQ(journal, QStringList({"create F_menu", "create F_fiche", "create controller", "show F_menu", "show F_fiche",
                                    "show F_fiche", "destroy F_fiche (F_menu F_fiche)", "destroy controller",
                                    "destroy F_menu (F_menu)"}));
}

TEST_F(ProgramFixture, AnErrorInAButtonsActionIsShownAndTheLoopGoesOn)
{
    class TF_boutons : public TF_essai {
    public:
        explicit TF_boutons(QObject* owner)
            : TF_essai(owner), bc_casse(new QPushButton(QStringLiteral("Casse"), this)),
              bc_suite(new QPushButton(QStringLiteral("Suite"), this))
        {
            // Needed by nameOf(), since the variable boutons is not one of the globals.
            setObjectName(QStringLiteral("F_boutons"));
            connectAction(bc_casse, &QPushButton::clicked, [] {
                journal << QStringLiteral("casse");
                // The error has to be caught before click() returns: if it reached turn(), the
                // following step would not be scheduled.
                throw data::Error(QStringLiteral("Opération impossible"));
            });
            connectAction(bc_suite, &QPushButton::clicked, [] { journal << QStringLiteral("suite"); });
        }
        QPushButton* bc_casse;
        QPushButton* bc_suite;
    };
    TF_boutons* boutons = nullptr;
    ui::Application app;
    app.create(boutons);
    // The failing button is clicked again after the other one, to see that an error leaves both
    // actions connected.
    inTurns(app, {[&] { boutons->bc_casse->click(); },
             [&] {
                 EXPECT_EQ(dialogs.shown, QStringList({"error: Opération impossible"}));
                 EXPECT_TRUE(boutons->isVisible());
                 boutons->bc_suite->click();
             },
             [&] { boutons->bc_casse->click(); },
             [&] { boutons->close(); }});
    EXPECT_EQ(app.run(), 0);
    // The brackets are empty because instances() lists only the four globals.
    EXPECT_EQ(journal, QStringList({"create F_boutons", "show F_boutons", "casse", "suite", "casse", "destroy F_boutons ()"}));
    EXPECT_EQ(dialogs.shown, QStringList({"error: Opération impossible", "error: Opération impossible"}));
}

// ---- a connection that cannot be opened at start -------------------------------------

namespace {

// An application module whose creation opens a connection to a database that is not there.
class TA_sansBase : public ui::DataModule {
public:
    explicit TA_sansBase(QObject* owner) : ui::DataModule(owner), db(new data::Connection(this))
    {
        db->setDatabaseName(QStringLiteral("essai"));
        // The constructor only sets the parameters; the opening is left to the creation handler,
        // so that the failure comes while the application is creating the module.
        db->setParams({missing(), QStringLiteral("SYSDBA"), QString()});
    }
    void DataModuleCreate(QObject*) override
    {
        journal << QStringLiteral("create A_sansBase");
        db->open();
    }
    void DataModuleDestroy(QObject*) override { journal << QStringLiteral("destroy A_sansBase (%1)").arg(instances()); }

    // The folder exists but nothing creates this file in it, so opening fails on the missing file.
    static QString missing() { return folder().filePath(QStringLiteral("absente.fdb")); }
    static const QTemporaryDir& folder()
    {
        // One folder for the whole process: the module and the expected message must name the same
        // path.
        static const QTemporaryDir dir;
        return dir;
    }

    data::Connection* db;
};

TA_sansBase* A_sansBase = nullptr;

} // namespace

TEST_F(ProgramFixture, AConnectionThatCannotOpenAtStartEndsTheProgramUnlessItGoesOn)
{
    // The message takes the path twice, hence the repeated argument.
    const QString error = QStringLiteral("error: ")
        + data::msg::databaseFileMissing.arg(TA_sansBase::missing(), TA_sansBase::missing());
    struct Case {
        ui::Application::OnCreateError onError;
        int exitCode;
        QStringList expected;
    };
    // EndProgram must give exit code 1 without showing a window; GoOn runs the program as usual
    // and gives 0.
    const Case cases[] = {
        {ui::Application::OnCreateError::EndProgram, 1,
         {"create F_menu", "create A_sansBase", "destroy A_sansBase (F_menu)", "destroy F_menu (F_menu)"}},
        {ui::Application::OnCreateError::GoOn, 0,
         {"create F_menu", "create A_sansBase", "create F_fiche", "create controller", "show F_menu",
          "destroy F_fiche (F_menu F_fiche)", "destroy controller", "destroy A_sansBase (F_menu)",
          "destroy F_menu (F_menu)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitCode);
        journal.clear();
        dialogs.shown.clear();
        ui::Application app;
        app.create(F_menu);
        // The module is kept although its connection failed: create returns it, and it is
        // destroyed with the rest.
        EXPECT_NE(app.create(A_sansBase, c.onError), nullptr);
        const bool goesOn = c.onError == ui::Application::OnCreateError::GoOn;
        // Once the program is to end, later calls create nothing and return null, so F_fiche is
        // missing from the first journal.
        EXPECT_EQ(app.create(F_fiche) != nullptr, goesOn);
        EXPECT_EQ(F_fiche != nullptr, goesOn);
        EXPECT_FALSE(A_sansBase->db->isOpen());
        EXPECT_EQ(dialogs.shown, QStringList({error}));
        bool looped = false;
        // When the program ends early this step stays queued and does not run; the next call of
        // inTurns discards it with its context.
        inTurns(app, {[&] {
                          looped = true;
                          F_menu->close();
                      }});
        EXPECT_EQ(app.run(), c.exitCode);
        EXPECT_EQ(looped, goesOn);
        EXPECT_EQ(journal, c.expected);
        EXPECT_EQ(A_sansBase, nullptr);
        // Compared a second time after run, to see that the error was not shown again.
        EXPECT_EQ(dialogs.shown, QStringList({error}));
    }
}

TEST_F(ProgramFixture, QtsOwnDialogsSpeakFrenchWhileTheProgramRuns)
{
    // Makes a new box at each call, because the buttons take their texts when they are created.
    // The "&" marking the shortcut letter is removed before comparing.
    const auto texts = [] {
        QDialogButtonBox box(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
        return QStringList{box.button(QDialogButtonBox::Save)->text().remove('&'),
                           box.button(QDialogButtonBox::Cancel)->text().remove('&')};
    };
    {
        ui::Application app;
        EXPECT_EQ(texts(), QStringList({"Enregistrer", "Annuler"}));
    }
    // Once the application is gone the texts are English again, so the translation does not
    // outlive it.
    EXPECT_EQ(texts(), QStringList({"Save", "Cancel"}));
}

// ---- the alias file's password ---------------------------------------------------------

TEST(ProgramStart, WarnsOnceWhenTheAliasFileLetsOthersReadItsPassword)
{
    testsupport::UserHome user;
    ui::ScriptedDialogs dialogs;
    // The second section has spaces around the equals sign; the value is a password all the same.
    const QString withPassword = QStringLiteral("[IBCompta]\ndatabase=serveur:/srv/compta.fdb\nuser=MARIE\npassword=s3cr3t\n"
                                                "[IBmorvic]\ndatabase=/srv/morvic.fdb\npassword = autre\n");
    // Neither a commented password nor an empty one may count, even when everybody can read the
    // file.
    const QString withoutPassword = QStringLiteral("[IBCompta]\ndatabase=/srv/compta.fdb\nuser=MARIE\n; password=ancien\n"
                                                   "password=\n");
    const auto rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    struct Case {
        const char* what;
        // Without a value no file is written at all, which differs from an empty file.
        std::optional<QString> contents;
        QFileDevice::Permissions permissions;
        bool warned;
    };
    const Case cases[] = {
        {"no alias file", std::nullopt, rw, false},
        {"a password its owner alone reads", withPassword, rw, false},
        {"a password the group reads", withPassword, rw | QFileDevice::ReadGroup, true},
        {"a password everybody reads", withPassword, rw | QFileDevice::ReadGroup | QFileDevice::ReadOther, true},
        {"a password others read", withPassword, rw | QFileDevice::ReadOther, true},
        {"no password, or one in a comment, everybody reads", withoutPassword,
         rw | QFileDevice::ReadGroup | QFileDevice::ReadOther, false},
    };
    // Both "%1" are replaced by the single arg call, so the path stands in the sentence and in the
    // command.
    const QString warning = QStringLiteral("message: Le fichier des alias %1 contient un mot de passe et d'autres "
                                           "utilisateurs peuvent le lire : protégez-le par la commande « chmod 600 %1 »")
                                .arg(data::AliasSettings::filePath());
    QDir().mkpath(QFileInfo(data::AliasSettings::filePath()).absolutePath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without a file, so no contents or permissions remain from the one
        // before.
        QFile::remove(data::AliasSettings::filePath());
        if (c.contents) {
            QFile file(data::AliasSettings::filePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.contents->toUtf8());
            file.close();
            // Set explicitly, because the permissions of a newly created file depend on the
            // process's umask.
            ASSERT_TRUE(file.setPermissions(c.permissions));
        }
        dialogs.shown.clear();
        {
            ui::Application app;
            // Compared before run: the warning comes from the application's construction.
            EXPECT_EQ(dialogs.shown, c.warned ? QStringList{warning} : QStringList());
            // With no instance created, run returns at once.
            EXPECT_EQ(app.run(), 0);
        }
        // Counted again after the application's end, to see that neither run nor the destructor
        // repeats the warning.
        EXPECT_EQ(dialogs.shown.size(), c.warned ? 1 : 0);
    }
    // Saved by a program, the file is its owner's alone and the warning goes.
    data::AliasSettings::write(QStringLiteral("IBCompta"), {QStringLiteral("/srv/compta.fdb"), QStringLiteral("MARIE"),
                                                          QStringLiteral("s3cr3t")});
    // The file left by the last case was readable by everybody, so write must have narrowed its
    // permissions and not merely kept them.
    EXPECT_EQ(QFileInfo(data::AliasSettings::filePath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_EQ(data::AliasSettings::exposedPasswordWarning(), std::nullopt);
}
