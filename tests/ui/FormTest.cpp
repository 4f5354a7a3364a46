/*
 * Drives ui::Form through small windows declared for each purpose, from their creation to their
 * end. ui::Form::create() builds a window and runs its FormCreate, show() leads to FormShow, and
 * free() runs FormDestroy and deletes the window. Errors thrown by handlers and actions end up in
 * ScriptedDialogs, whose list of shown messages the tests compare with what they expect. The
 * closing tests add a database, a controller and bound edits behind the window, and the last one
 * runs a whole ui::Application.
 */
#include "ui/Form.h"

#include "Cu_controleur.h"
#include "data/DataSource.h"
#include "data/Error.h"
#include "data/Table.h"
#include "support/TestDatabase.h"
#include "data/Messages.h"
#include "ui/Application.h"
#include "ui/DbEdit.h"
#include "ui/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// A window that writes each of its handlers into a log, and fails in the one it is told to.
class TF_journal : public ui::Form {
public:
    explicit TF_journal(QObject* owner) : ui::Form(owner) { setWindowTitle(QStringLiteral("Journal")); }

    // Static because FormCreate runs inside create(), before the test has a window to configure.
    // handle() writes through this pointer unchecked, so it must point to a list for as long as a
    // TF_journal lives.
    static inline QStringList* log = nullptr;
    // Holds "create", "show" or "destroy"; when empty it matches no handler and none fails.
    static inline QString failIn;

    void FormCreate(QObject* sender) override { handle(QStringLiteral("create"), sender); }
    void FormShow(QObject* sender) override { handle(QStringLiteral("show"), sender); }
    void FormDestroy(QObject* sender) override { handle(QStringLiteral("destroy"), sender); }

private:
    // The title set in the constructor shows that the whole window is there.
    void handle(const QString& handler, QObject* sender)
    {
        *log << handler + QLatin1Char(' ') + windowTitle() + (sender == this ? QString() : QStringLiteral(" (other sender)"));
        // The entry is already written by now, so a handler that fails still appears in the log.
        if (failIn == handler)
            throw data::Error(QStringLiteral("Echec de ") + handler);
    }
};

// Gives each test a fresh log and dialogs. Windows have to be freed within the test body, because
// their FormDestroy still writes to the log.
class FormHandlers : public ::testing::Test {
protected:
    void SetUp() override
    {
        TF_journal::log = &log;
        // The log is new with each fixture object, but this static would keep the name set by an
        // earlier test.
        TF_journal::failIn.clear();
    }
    void TearDown() override { TF_journal::log = nullptr; }

    ui::ScriptedDialogs dialogs;
    QStringList log;
};

} // namespace

TEST_F(FormHandlers, CreateRunsOnceOnTheWholeWindowAndDestroyRunsOnceBeforeItGoes)
{
    // Each case ends the window in one of two ways, using whichever of the two arguments it needs
    // and ignoring the other.
    struct Case {
        const char* how;
        std::function<void(TF_journal*, std::unique_ptr<QObject>&)> end;
    };
    const Case cases[] = {
        {"freed", [](TF_journal* w, std::unique_ptr<QObject>&) { w->free(); }},
        {"its owner goes", [](TF_journal*, std::unique_ptr<QObject>& owner) { owner.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        log.clear();
        auto owner = std::make_unique<QObject>();
        // A QPointer turns null when its object is deleted, which is how the end of the window is
        // seen below.
        QPointer<TF_journal> window = ui::Form::create<TF_journal>(owner.get());
        ASSERT_TRUE(window);
        // The title is set in TF_journal's own constructor, so finding it here shows that
        // FormCreate ran after that constructor and not from the base one.
        EXPECT_EQ(log, QStringList({"create Journal"}));
        EXPECT_FALSE(window->isVisible());
        // The owner is a plain QObject and not a widget, so the window stays top-level although
        // something owns it.
        EXPECT_TRUE(window->isWindow());
        EXPECT_FALSE(window->creationFailed());
        c.end(window, owner);
        EXPECT_EQ(log, QStringList({"create Journal", "destroy Journal"}));
        // No event loop has run since the end, so the window was deleted at once and not queued
        // for later.
        EXPECT_TRUE(window.isNull());
        // After free() the owner must have nothing left to destroy: a second FormDestroy would
        // make the log three entries long. In the other case the owner is already gone and this
        // does nothing.
        owner.reset();
        EXPECT_EQ(log.size(), 2);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(FormHandlers, AnErrorInAHandlerIsShownAndTheWindowGoesOn)
{
    struct Case {
        const char* failIn;
        bool creationFailed;
        bool visible;
    };
    // Only a failure in FormCreate marks the creation as failed, and even then the window can be
    // shown.
    const Case cases[] = {
        {"create", true, true},
        {"show", false, true},
        {"destroy", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failIn);
        log.clear();
        dialogs.shown.clear();
        TF_journal::failIn = QString::fromLatin1(c.failIn);
        // With no owner, nothing else deletes the window, so the test frees it itself.
        QPointer<TF_journal> window = ui::Form::create<TF_journal>(nullptr);
        window->show();
        EXPECT_EQ(window->creationFailed(), c.creationFailed);
        EXPECT_EQ(window->isVisible(), c.visible);
        window->free();
        EXPECT_TRUE(window.isNull());
        // All three handlers run whichever one fails, and an error in FormDestroy does not stop
        // the deletion.
        EXPECT_EQ(log, QStringList({"create Journal", "show Journal", "destroy Journal"}));
        EXPECT_EQ(dialogs.shown, QStringList({QStringLiteral("error: Echec de ") + c.failIn}));
    }
}

TEST_F(FormHandlers, ShowRunsEachTimeAHiddenWindowBecomesVisibleAndNotWhenAVisibleOneIsShownAgain)
{
    TF_journal* window = ui::Form::create<TF_journal>(nullptr);
    struct Step {
        const char* what;
        std::function<void()> act;
        // A running total since the first step, not a count for this step: it goes 1, 1, 1, 1, 2,
        // 2, 3.
        int shows;
        bool visible;
    };
    const Step steps[] = {
        {"first show", [&] { window->show(); }, 1, true},
        {"show again", [&] { window->show(); }, 1, true},
        {"made visible again", [&] { window->setVisible(true); }, 1, true},
        {"hidden", [&] { window->hide(); }, 1, false},
        {"shown after hiding", [&] { window->show(); }, 2, true},
        {"closed", [&] { window->close(); }, 2, false},
        {"shown after closing", [&] { window->show(); }, 3, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(log.count(QStringLiteral("show Journal")), s.shows);
        EXPECT_EQ(window->isVisible(), s.visible);
    }
    window->free();
}

TEST_F(FormHandlers, ShowingAVisibleWindowBringsItToTheFront)
{
    TF_journal* first = ui::Form::create<TF_journal>(nullptr);
    TF_journal* second = ui::Form::create<TF_journal>(nullptr);
    first->show();
    second->show();
    second->activateWindow();
    // Activation arrives as events, so they have to be handled before the active window is asked
    // for.
    QApplication::processEvents();
    // Without this starting point, finding the first window active below would prove nothing about
    // show().
    ASSERT_EQ(QApplication::activeWindow(), second);

    first->show();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), first);
    // Both windows have the same title and share the log, so 2 is one FormShow each. Bringing the
    // first one to the front adds none.
    EXPECT_EQ(log.count(QStringLiteral("show Journal")), 2);
    first->free();
    second->free();
}

TEST(FormLook, PlacedAndSizedInPixelsOnTheButtonFaceInTheClassicFont)
{
    ui::ScriptedDialogs dialogs;
    // The sizes are outer ones: the inside is 8 pixels narrower and 27 lower.
    struct Geometry {
        int left, top, width, height;
    };
    // The first case, 392 by 340 outside, must give 384 by 313 inside.
    const Geometry cases[] = {{240, 197, 392, 340}, {456, 198, 139, 247}, {0, 0, 493, 230}};
    // The label is there to show that a child control takes on the window's colour and font.
    class TF_essai : public ui::Form {
    public:
        explicit TF_essai(QObject* owner) : ui::Form(owner), label(new QLabel(QStringLiteral("Matricule"), this)) {}
        QLabel* label;
    };
    for (const Geometry& g : cases) {
        TF_essai* window = ui::Form::create<TF_essai>(nullptr);
        window->setGeometryPx(g.left, g.top, g.width, g.height);
        window->show();
        EXPECT_EQ(window->pos(), QPoint(g.left, g.top));
        EXPECT_EQ(window->size(), QSize(g.width - 8, g.height - 27));
        EXPECT_EQ(window->windowHandle()->geometry().size(), QSize(g.width - 8, g.height - 27));
        EXPECT_EQ(window->palette().color(QPalette::Window), window->palette().color(QPalette::Button));
        EXPECT_EQ(window->label->palette().color(QPalette::Window), window->palette().color(QPalette::Button));
        // QFontInfo tells which font is really used, where QFont gives the one asked for, so these
        // checks need Liberation Sans to be installed.
        EXPECT_EQ(QFontInfo(window->font()).pixelSize(), 10);
        EXPECT_EQ(QFontInfo(window->label->font()).pixelSize(), 10);
        EXPECT_EQ(QFontInfo(window->label->font()).family(), QStringLiteral("Liberation Sans"));
        window->free();
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// A menu bar goes above the controls once they are placed: the window grows by the bar's
// height, the controls keep their places under it, and the bar spans the window.
TEST(FormLook, AMenuBarGoesAboveTheControlsThatKeepTheirPlacesUnderIt)
{
    ui::ScriptedDialogs dialogs;
    class TF_essai : public ui::Form {
    public:
        explicit TF_essai(QObject* owner) : ui::Form(owner), label(new QLabel(QStringLiteral("Matricule"), this))
        {
            // Placed before the menus are added: the inside is 292 by 173, and the bar's height
            // then comes on top of that.
            setGeometryPx(0, 0, 300, 200);
            label->move(8, 16);
            fichier = addMenu(QStringLiteral("&Fichier"));
            // The second menu goes into the same bar, so the window must not grow, nor the label
            // move down, a second time.
            aide = addMenu(QStringLiteral("&Aide"));
        }
        QLabel* label;
        QMenu* fichier;
        QMenu* aide;
    };
    TF_essai* window = ui::Form::create<TF_essai>(nullptr);
    window->show();
    QMenuBar* bar = window->menuBar();
    ASSERT_TRUE(bar);
    // The height depends on style and font, so it is read from the bar and the expected positions
    // are built on it.
    const int heightPx = bar->height();
    EXPECT_GE(heightPx, QFontInfo(window->font()).pixelSize());
    EXPECT_EQ(bar->actions(), QList<QAction*>({window->fichier->menuAction(), window->aide->menuAction()}));
    EXPECT_EQ(window->size(), QSize(300 - 8, 200 - 27 + heightPx));
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 300 - 8, heightPx));
    EXPECT_EQ(window->label->pos(), QPoint(8, 16 + heightPx));
    // The bar has to follow a later change of width as well as the one it was given at first.
    window->resize(400, window->height());
    EXPECT_EQ(bar->width(), 400);
    window->free();
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST(FormActions, AnErrorInAButtonsOrAMenusActionIsShownAndTheNextOneRuns)
{
    ui::ScriptedDialogs dialogs;
    class TF_boutons : public ui::Form {
    public:
        explicit TF_boutons(QObject* owner)
            : ui::Form(owner), bc_casse(new QPushButton(QStringLiteral("Casse"), this)),
              bc_suite(new QPushButton(QStringLiteral("Suite"), this)), menuCasse(new QAction(QStringLiteral("Casse"), this))
        {
            // Qt does not support exceptions that leave a slot. click() calls the action directly,
            // with no event loop in between, so the error has to be caught on the way before it
            // gets back to the test.
            connectAction(bc_casse, &QPushButton::clicked, [] { throw data::Error(QStringLiteral("Action impossible")); });
            // A standard exception, to show that errors other than data::Error are caught and
            // shown in the same way.
            connectAction(menuCasse, &QAction::triggered, [] { throw std::runtime_error("Menu impossible"); });
            connectAction(bc_suite, &QPushButton::clicked, [this] { ++suites; });
        }
        QPushButton* bc_casse;
        QPushButton* bc_suite;
        QAction* menuCasse;
        int suites = 0;
    };
    TF_boutons* window = ui::Form::create<TF_boutons>(nullptr);
    window->show();
    window->bc_casse->click();
    window->bc_suite->click();
    window->menuCasse->trigger();
    window->bc_suite->click();
    // Both errors are shown in order, and the second button, clicked after each of them, has
    // counted 2.
    EXPECT_EQ(dialogs.shown, QStringList({"error: Action impossible", "error: Menu impossible"}));
    EXPECT_EQ(window->suites, 2);
    window->free();
}

// The tab key reaches the buttons, and Enter, or the keypad's Enter, presses the one that
// has the focus; in an edit it presses none.
TEST(FormActions, EnterPressesTheButtonThatHasTheFocus)
{
    ui::ScriptedDialogs dialogs;
    class TF_boutons : public ui::Form {
    public:
        // Qt's tab order follows the order in which the children are created: the edit, the first
        // button, the second, and back to the edit.
        explicit TF_boutons(QObject* owner)
            : ui::Form(owner), saisie(new QLineEdit(this)), bc_un(new QPushButton(QStringLiteral("Un"), this)),
              bc_deux(new QPushButton(QStringLiteral("Deux"), this))
        {
            bc_un->move(0, 30);
            bc_deux->move(0, 60);
            connectAction(bc_un, &QPushButton::clicked, [this] { presses << QStringLiteral("un"); });
            connectAction(bc_deux, &QPushButton::clicked, [this] { presses << QStringLiteral("deux"); });
        }
        QLineEdit* saisie;
        QPushButton* bc_un;
        QPushButton* bc_deux;
        QStringList presses;
    };
    TF_boutons* window = ui::Form::create<TF_boutons>(nullptr);
    window->show();
    // Focus belongs to the active window; without this focusWidget() could be null when the first
    // key is sent.
    QApplication::setActiveWindow(window);
    window->saisie->setFocus();
    QApplication::processEvents();
    // Each step starts from the focus the one before left, and its presses are the whole list so
    // far. The last step expects the same list as the second, because Enter in the edit adds
    // nothing.
    const struct {
        const char* keys;
        Qt::Key move;
        Qt::Key press;
        Qt::KeyboardModifiers modifiers;
        QWidget* focused;
        QStringList presses;
    } steps[] = {
        {"tab, enter", Qt::Key_Tab, Qt::Key_Return, Qt::NoModifier, window->bc_un, {"un"}},
        {"tab, the keypad's enter", Qt::Key_Tab, Qt::Key_Enter, Qt::KeypadModifier, window->bc_deux, {"un", "deux"}},
        {"tab back to the edit, enter", Qt::Key_Tab, Qt::Key_Return, Qt::NoModifier, window->saisie, {"un", "deux"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.keys);
        QTest::keyClick(QApplication::focusWidget(), s.move);
        ASSERT_EQ(QApplication::focusWidget(), s.focused);
        QTest::keyClick(s.focused, s.press, s.modifiers);
        EXPECT_EQ(window->presses, s.presses);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
    window->free();
}

namespace {

// A window over the chart of accounts, as the programs' windows are: its controller
// made in FormCreate, its data source bound in FormShow, the controller freed in FormDestroy.
class TF_comptes : public ui::Form {
public:
    // Made in the constructor, so that a derived window can bind its edits to it before there is
    // any dataset.
    explicit TF_comptes(QObject* owner) : ui::Form(owner), ds(new data::DataSource(this)) {}

    class TC_compte : public TC_controleur {
    public:
        // The table is named during construction because DataModuleCreate opens it.
        explicit TC_compte(QObject* owner) : TC_controleur(owner) { tb->setTableName(QStringLiteral("COMPTE")); }
        void DataModuleCreate(QObject* sender) override
        {
            TC_controleur::DataModuleCreate(sender);
            tb->open();
        }
    };

    void FormCreate(QObject*) override { compte = ui::DataModule::create<TC_compte>(this); }
    // Runs at each showing after a hiding, so the source is bound again to whatever
    // ensembleCourant() returns by then.
    void FormShow(QObject*) override { ds->setDataset(compte->ensembleCourant()); }
    // Called while the window is still whole, so the controller goes before the window that owns
    // it.
    void FormDestroy(QObject*) override { compte->free(); }

    data::DataSource* ds;
    TC_compte* compte = nullptr;
};

} // namespace

TEST(FormClose, ClosingAWindowOnlyHidesItAndItsControllerKeepsItsState)
{
    ui::ScriptedDialogs dialogs;
    testsupport::TestDatabase db;
    for (const char* sql : {"insert into compte values ('512', 'Banque', 1)", "insert into compte values ('606', 'Achats', 3)",
                            "insert into compte values ('707', 'Ventes', 4)"})
        db.exec(QString::fromLatin1(sql));

    QPointer<TF_comptes> window = ui::Form::create<TF_comptes>(nullptr);
    // Watches the controller apart from the window, to tell a hidden window from one whose
    // controller was freed.
    QPointer<TF_comptes::TC_compte> compte = window->compte;
    window->show();
    // Sorted by title and kept to types above 1, the accounts are Achats (3) and Ventes (4);
    // Banque (1) drops out. The last one is therefore 707.
    compte->trier(QStringLiteral("intituleCpte"));
    compte->filtrer(QStringLiteral("typeCpte>1"));
    compte->ensembleCourant()->last();
    ASSERT_EQ(compte->ensembleCourant()->fieldByName(QStringLiteral("numCpte")).asString(), QStringLiteral("707"));

    window->close();
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(window);
    ASSERT_TRUE(compte);
    EXPECT_TRUE(compte->tb->isActive());

    window->show();
    // FormShow has run a second time and bound the source again; that must not reopen the dataset
    // or move it from its record.
    data::Dataset* shown = window->ds->dataset();
    ASSERT_EQ(shown, compte->ensembleCourant());
    EXPECT_EQ(compte->champsTri, QStringLiteral("intituleCpte"));
    EXPECT_EQ(shown->fieldByName(QStringLiteral("numCpte")).asString(), QStringLiteral("707"));
    // Two of the three accounts means that the filter is still on. The record alone would not
    // tell, as 707 comes last by title without it too.
    EXPECT_EQ(shown->recordCount(), 2);

    window->free();
    EXPECT_TRUE(compte.isNull());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

namespace {

// The chart window with the edits a user types the account's number and title into.
class TF_saisieCompte : public TF_comptes {
public:
    explicit TF_saisieCompte(QObject* owner) : TF_comptes(owner), numero(new ui::DbEdit(this)), titre(new ui::DbEdit(this))
    {
        // The dataset is not bound yet: the edits only get the source and a field name here, and
        // the data comes with FormShow.
        numero->setDataSource(ds);
        numero->setFieldName(QStringLiteral("NUMCPTE"));
        titre->setDataSource(ds);
        titre->setFieldName(QStringLiteral("INTITULECPTE"));
        titre->move(0, 30);
    }

    // Types into an edit as the user does: focus, select what is there, keys.
    static void type(ui::DbEdit* edit, const QString& text)
    {
        edit->setFocus();
        // Lets the edit take in its focus before the text is selected and the keys arrive.
        QApplication::processEvents();
        // With the old text selected, the first key replaces it: typing "Banque courante" over
        // "Banque" leaves just that and not both joined.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    ui::DbEdit* numero;
    ui::DbEdit* titre;
};

} // namespace

TEST(FormClose, ClosingAWindowPostsWhatWasTypedAndStaysOpenWhenThePostIsRefused)
{
    ui::ScriptedDialogs dialogs;
    testsupport::TestDatabase db;
    db.exec(QStringLiteral("insert into compte values ('512', 'Banque', 1)"));
    QPointer<TF_saisieCompte> window = ui::Form::create<TF_saisieCompte>(nullptr);
    data::Dataset* comptes = window->compte->tb;
    window->show();
    window->activateWindow();

    // Typed and closed by its close box: the title is written.
    TF_saisieCompte::type(window->titre, QStringLiteral("Banque courante"));
    // Closing the native window takes the route of the close box, and returns true only if the
    // window accepts.
    ASSERT_TRUE(window->windowHandle()->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(db.rows(QStringLiteral("select numcpte, intitulecpte from compte")), QStringList{"512|Banque courante"});

    // A new account with a title but no number cannot be written: the window stays, the typing too.
    window->show();
    // Puts the dataset in the Insert state on an empty record, which the typed title then begins
    // to fill.
    comptes->append();
    TF_saisieCompte::type(window->titre, QStringLiteral("Caisse"));
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dialogs.shown, QStringList{"error: " + data::msg::requiredField.arg(QStringLiteral("NUMCPTE"))});
    // The refused record is still being inserted, so what was typed is neither written nor lost
    // and can be completed.
    EXPECT_EQ(comptes->state(), data::Dataset::State::Insert);
    EXPECT_EQ(window->titre->text(), QStringLiteral("Caisse"));

    // The missing number goes into the same record, so this close writes it together with the
    // title typed before.
    TF_saisieCompte::type(window->numero, QStringLiteral("530"));
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(db.rows(QStringLiteral("select numcpte, intitulecpte from compte order by numcpte")),
              QStringList({"512|Banque courante", "530|Caisse"}));

    // A new record where nothing was typed goes without a trace.
    window->show();
    comptes->append();
    window->close();
    EXPECT_FALSE(window->isVisible());
    // The untouched record was dropped, not posted: posting it would have been refused for its
    // missing number, as above.
    EXPECT_EQ(comptes->state(), data::Dataset::State::Browse);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from compte")).toInt(), 2);
    // The one message is the earlier refusal; the closings since then have shown none.
    EXPECT_EQ(dialogs.shown.size(), 1);
    window->free();
}

// Before a window closes, its own question is asked: it closes when the answer lets it,
// and stays open when the answer or an error keeps it, the error shown.
TEST(FormClose, TheWindowsOwnQuestionLetsItCloseOrKeepsItOpen)
{
    ui::ScriptedDialogs dialogs;
    class TF_question : public ui::Form {
    public:
        explicit TF_question(QObject* owner) : ui::Form(owner) {}
        void FormCloseQuery(QObject* sender, bool& canClose) override
        {
            ++asked;
            if (sender != this)
                throw data::Error(QStringLiteral("Autre fenêtre"));
            if (fails)
                throw data::Error(QStringLiteral("Fermeture impossible"));
            // Reached only when nothing was thrown, so an error leaves canClose as the caller set
            // it.
            canClose = answer;
        }
        bool answer = true;
        bool fails = false;
        int asked = 0;
    };
    // The two cases that keep the window open come first, because it is shown only once, before
    // the loop. The error case has an answer of true, so it is the error itself that keeps the
    // window open.
    const struct {
        const char* what;
        bool answer;
        bool fails;
        bool closes;
        QStringList shown;
    } cases[] = {
        {"an answer that keeps it", false, false, false, {}},
        {"an error", true, true, false, {"error: Fermeture impossible"}},
        {"an answer that lets it close", true, false, true, {}},
    };
    TF_question* window = ui::Form::create<TF_question>(nullptr);
    window->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.shown.clear();
        window->answer = c.answer;
        window->fails = c.fails;
        // Taken before closing, to check that one closing asks the question exactly once.
        const int asked = window->asked;
        window->windowHandle()->close();
        EXPECT_EQ(window->asked, asked + 1);
        EXPECT_EQ(window->isVisible(), !c.closes);
        EXPECT_EQ(dialogs.shown, c.shown);
    }
    window->free();
}

namespace {

// The program's main window, with nothing of its own to save: closing it is what ends run().
class TF_principale : public ui::Form {
public:
    explicit TF_principale(QObject* owner) : ui::Form(owner) {}
};

// Filled by app.create(), anew in each case; the steps queued below reach the windows through
// these two.
TF_principale* F_principale = nullptr;
TF_saisieCompte* F_saisie = nullptr;

} // namespace

TEST(FormClose, QuittingOverTypingItsBooksRefusedAsksWhetherToQuitWithoutIt)
{
    const struct {
        const char* what;
        bool quitWithoutSaving;
        QStringList books;
    } cases[] = {
        {"staying to put it right, then quitting", false, {"530|Caisse"}},
        {"quitting without it", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::ScriptedDialogs dialogs;
        // One answer is enough for either case: after staying, the second closing has nothing left
        // to ask.
        dialogs.answer({c.quitWithoutSaving});
        testsupport::TestDatabase db;
        // Locals go in reverse order, so the application is gone before the database and the
        // dialogs.
        ui::Application app;
        app.create(F_principale);
        app.create(F_saisie);

        // What is still to run goes with the case when the program ends before it.
        QObject turns;
        bool stayedAsTyped = false;
        // Runs once app.run() has started its event loop. The test does not show the main window
        // itself, so run() has to.
        QTimer::singleShot(0, &turns, [&] {
            F_saisie->show();
            F_saisie->compte->tb->append();
            TF_saisieCompte::type(F_saisie->titre, QStringLiteral("Caisse"));
            // The typing is in the other window: quitting has to try to write it, is refused for
            // want of a number, and asks.
            F_principale->close();
            // Left for a later turn of the loop, so that a granted quit ends run() first. This
            // step then never runs and stayedAsTyped stays false.
            QTimer::singleShot(0, &turns, [&] {
                stayedAsTyped = F_principale->isVisible() && F_saisie->compte->tb->state() == data::Dataset::State::Insert
                                && F_saisie->titre->text() == QStringLiteral("Caisse");
                // Once the number is there, the same closing writes the account and ends the
                // program without a question.
                TF_saisieCompte::type(F_saisie->numero, QStringLiteral("530"));
                F_principale->close();
            });
        });
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(stayedAsTyped, !c.quitWithoutSaving);
        // The question is built from the inside out: the reason for the refusal, then the field
        // and text that were typed, then whether to quit without them.
        EXPECT_EQ(dialogs.shown,
                  QStringList{"confirm: "
                              + data::msg::quitWithoutSaving.arg(data::msg::typingNotWritten.arg(
                                  data::msg::requiredField.arg(QStringLiteral("NUMCPTE")), QStringLiteral("INTITULECPTE « Caisse »")))});
        // Staying ends with 530 in the books; quitting without saving leaves the table empty.
        EXPECT_EQ(db.rows(QStringLiteral("select numcpte, intitulecpte from compte")), c.books);
    }
}
