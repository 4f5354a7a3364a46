/*
 * Checks ui::DbEdit, an edit tied to one field of a dataset through a DataSource. The first
 * keystroke puts the record in edit; the text then stays in the control until it is left, Enter is
 * pressed or the record is posted, and at that moment the field takes or refuses it. A refusal on
 * leaving or on Enter shows a message, collected in dialogs.shown, while one met by post() is
 * thrown as a data::Error. Much of this hangs on the keyboard focus, so the window is shown and
 * made active before anything is typed.
 */
#include "data/DataSource.h"
#include "data/Error.h"
#include "data/Query.h"
#include "data/Table.h"
#include "support/TestDatabase.h"
#include "ui/DbEdit.h"
#include "ui/ScriptedDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

using data::Dataset;
using testsupport::TestDatabase;
using ui::DbEdit;

namespace {

// The chart of accounts with an edit on the number, the title and the type, as a window shows them.
class DbEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests count on these three in this order: 401 is current after opening, next() gives
        // 512 and last() gives 606.
        db.exec("insert into compte values ('401', 'Fournisseurs', 2)");
        db.exec("insert into compte values ('512', 'Banque', 1)");
        db.exec("insert into compte values ('606', 'Achats', 3)");
        comptes.setName("tb");
        comptes.setDatabaseName("maBase");
        comptes.setTableName("COMPTE");
        comptes.open();
        ds.setDataset(&comptes);
        // The first pair spells out its type, and the two braced ones after it are converted to
        // it.
        for (auto [edit, field] : {std::pair{numero, "numCpte"}, {intitule, "intituleCpte"}, {type, "typeCpte"}}) {
            edit->setDataSource(&ds);
            edit->setFieldName(field);
        }
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // Gives the focus to an edit, as a click or the tab key would.
    static void focus(QWidget* w)
    {
        w->setFocus(Qt::OtherFocusReason);
        // A fatal assertion ends this helper, not the test that called it. Where the focus is
        // expected to be refused, call setFocus directly instead.
        ASSERT_TRUE(w->hasFocus());
    }

    // Destroyed from the last to the first: the window and its edits go before the data source,
    // the table and the database they depend on.
    TestDatabase db;
    ui::ScriptedDialogs dialogs;
    data::Table comptes;
    data::DataSource ds;
    QWidget window;
    // Qt's tab order follows the order of creation, so Tab goes from the number to the title and
    // then to the type. The tests with the Tab key depend on it.
    DbEdit* numero = new DbEdit(&window);
    DbEdit* intitule = new DbEdit(&window);
    DbEdit* type = new DbEdit(&window);
};

} // namespace

TEST_F(DbEditTest, ShowsTheCurrentRecordAndFollowsTheCursor)
{
    EXPECT_EQ(numero->text(), "401");
    EXPECT_EQ(intitule->text(), "Fournisseurs");
    comptes.next();
    EXPECT_EQ(numero->text(), "512");
    EXPECT_EQ(type->text(), "1");
    comptes.last();
    EXPECT_EQ(intitule->text(), "Achats");
}

TEST_F(DbEditTest, TheFirstKeystrokePutsTheRecordInEditAndThePostWritesWhatWasTyped)
{
    comptes.next();
    focus(intitule);
    intitule->selectAll();
    // Sent alone, so that the state is checked after a single character and not after the whole
    // word.
    QTest::keyClick(intitule, 'C');
    EXPECT_EQ(comptes.state(), Dataset::State::Edit);
    QTest::keyClicks(intitule, "aisse");
    EXPECT_EQ(intitule->text(), "Caisse");
    EXPECT_EQ(comptes.fieldByName("intituleCpte").asString(), "Banque");  // still in the control only
    // The edit still has the focus and its text is not yet in the field; the post has to fetch it
    // before it writes the record.
    comptes.post();
    EXPECT_EQ(db.scalar("select intitulecpte from compte where numcpte = '512'").toString(), "Caisse");
    EXPECT_EQ(intitule->text(), "Caisse");
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(DbEditTest, LeavingTheControlOrPressingEnterWritesTheField)
{
    const std::function<void()> leaving[] = {
        [this] { focus(numero); },
        [this] { QTest::keyClick(intitule, Qt::Key_Return); },
        [this] { QTest::keyClick(intitule, Qt::Key_Enter); },
    };
    for (const auto& leave : leaving) {
        // Brings back "Fournisseurs" before each way of leaving. Without it the second pass would
        // find "Clients" already in the field and prove nothing.
        comptes.cancel();
        focus(intitule);
        intitule->selectAll();
        QTest::keyClicks(intitule, "Clients");
        leave();
        EXPECT_EQ(comptes.fieldByName("intituleCpte").asString(), "Clients");
        // Leaving the edit writes the field and not the record, which stays in edit until a post
        // or a cancel.
        EXPECT_EQ(comptes.state(), Dataset::State::Edit);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(DbEditTest, RefusedTextShowsTheFieldsMessageStaysTypedAndKeepsTheRecordInEdit)
{
    struct Case {
        DbEdit* edit;
        QString typed;
        QString message;
    };
    // Three kinds of refusal: a number that isn't whole, one above the upper limit of 32767, and
    // 51 characters for a column of 50.
    const Case cases[] = {
        {type, "1,5", "'1,5' n'est pas un nombre entier valide pour le champ 'TYPECPTE'"},
        {type, "40000", "40000 est hors des limites du champ 'TYPECPTE' (de -32768 à 32767)"},
        {intitule, QString(51, 'x'), "Le texte du champ 'INTITULECPTE' dépasse 50 caractères"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        DbEdit* edit = c.edit;
        // Drops the text refused in the pass before. While it stood, its edit would hold on to the
        // focus, and focus() would fail on the way from the type to the title.
        comptes.cancel();
        dialogs.shown.clear();
        focus(edit);
        edit->selectAll();
        QTest::keyClicks(edit, c.typed);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(dialogs.shown, QStringList{"error: " + c.message});
        EXPECT_EQ(edit->text(), c.typed);
        EXPECT_EQ(comptes.state(), Dataset::State::Edit);

        // Posting tries the text again, and is refused the same way.
        try {
            // Here the refusal comes as an exception and not as a message. ADD_FAILURE catches the
            // opposite case, a post that goes through without throwing.
            comptes.post();
            ADD_FAILURE() << "posted";
        } catch (const data::Error& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(comptes.state(), Dataset::State::Edit);
        EXPECT_EQ(edit->text(), c.typed);
    }
    // The record must be as it was inserted: neither Enter nor the post let a refused text
    // through.
    comptes.cancel();
    EXPECT_EQ(db.rows("select numcpte, intitulecpte, typecpte from compte where numcpte = '401'"),
              QStringList{"401|Fournisseurs|2"});
}

// Limited, an edit does not take what its field cannot hold: a whole number takes its
// digits, a sign, the spaces between thousands and a decimal separator (to be refused
// when written, rather than its digits run together), a text no more characters than its
// column, an emoji counting as one; a paste that would break the rule is not taken.
TEST_F(DbEditTest, LimitedWhatTheFieldCannotHoldIsNotTyped)
{
    for (DbEdit* e : {numero, intitule, type})
        e->setTypingLimited(true);
    const QString emoji = QStringLiteral("\U0001F642");
    struct Case {
        DbEdit* edit;
        QString typed;
        QString shown;
    };
    // A character that doesn't fit is skipped and the typing goes on: "4-4" loses its sign, which
    // belongs at the front, and becomes "44". "1,5" is let in though the field would refuse it, so
    // it has to be typed over before the focus moves; the last text given to the type, 1 000, is
    // one the field accepts.
    const Case cases[] = {
        {type, "1,5", "1,5"},
        {type, "2.5x", "2.5"},
        {type, "-3a", "-3"},
        {type, "+12", "+12"},
        {type, "4-4", "44"},
        {type, QStringLiteral("1\u00A0000"), QStringLiteral("1\u00A0000")},
        {intitule, QString(51, 'x'), QString(50, 'x')},
        {numero, "40112345678", "4011234567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        focus(c.edit);
        c.edit->selectAll();
        // Each character is its own keystroke, carrying its text and no real key code, so the
        // limit judges them one at a time and the no-break space is typed like the rest.
        for (const QChar ch : c.typed)
            QTest::sendKeyEvent(QTest::Click, c.edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        EXPECT_EQ(c.edit->text(), c.shown);
    }
    // An emoji is one character of the column.
    focus(intitule);
    intitule->selectAll();
    // The emoji is two QChars, a surrogate pair, and is sent whole in one keystroke. Of the 51
    // sent, 50 stay, which is 100 QChars: the limit counts characters of the column and not
    // QChars.
    for (int i = 0; i < 51; ++i)
        QTest::sendKeyEvent(QTest::Click, intitule, Qt::Key_unknown, emoji, Qt::NoModifier);
    EXPECT_EQ(intitule->text(), emoji.repeated(50));

    focus(type);
    type->selectAll();
    QTest::keyClicks(type, "7");
    // A paste is judged as a whole: "12a" leaves "7" in place and doesn't come in as "12", as it
    // would if typed.
    QApplication::clipboard()->setText(QStringLiteral("12a"));
    QTest::keyClick(type, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(type->text(), "7");
    comptes.cancel();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}

// A text the field refused keeps the focus in its edit, left by the tab key or by a click
// into another edit, until it is put right.
TEST_F(DbEditTest, ARefusedTextKeepsTheFocusInItsEdit)
{
    focus(type);
    type->selectAll();
    QTest::keyClicks(type, "40000");
    QTest::keyClick(type, Qt::Key_Tab);
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), type);

    // focus() would fail here, since it asserts that the focus arrives. The title is refused the
    // focus, and the attempt shows the message a second time.
    intitule->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(QApplication::focusWidget(), type);

    type->selectAll();
    QTest::keyClicks(type, "4");
    // 4 is within the limits, so this time Tab goes through: the count of messages stays at two
    // and the field holds the number.
    QTest::keyClick(type, Qt::Key_Tab);
    EXPECT_EQ(dialogs.shown.size(), 2);
    EXPECT_NE(QApplication::focusWidget(), type);
    EXPECT_EQ(comptes.fieldByName("typeCpte").asInteger(), 4);
    comptes.cancel();
}

TEST_F(DbEditTest, EscapeDropsWhatWasTyped)
{
    focus(intitule);
    intitule->selectAll();
    QTest::keyClicks(intitule, "Clients");
    QTest::keyClick(intitule, Qt::Key_Escape);
    EXPECT_EQ(intitule->text(), "Fournisseurs");
    // Posting after Escape shows that the dropped text isn't kept somewhere to be written later.
    comptes.post();
    EXPECT_EQ(db.scalar("select intitulecpte from compte where numcpte = '401'").toString(), "Fournisseurs");
}

TEST_F(DbEditTest, RefusesTypingWhenItOrItsDatasetIsReadOnly)
{
    data::Table lectureSeule;
    lectureSeule.setDatabaseName("maBase");
    lectureSeule.setTableName("COMPTE");
    lectureSeule.setReadOnly(true);
    lectureSeule.open();
    data::Query soldes;
    soldes.setDatabaseName("maBase");
    soldes.setSql({"select numcpte, intitulecpte from compte order by numcpte"});
    soldes.open();

    struct Case {
        const char* name;
        Dataset* dataset;
        bool controlReadOnly;
    };
    // Account 401 comes first in all three, so the same title is expected. In the last two the
    // control's own flag is off and the dataset alone forbids the typing, yet isReadOnly() must
    // still say true.
    const Case cases[] = {
        {"read-only control", &comptes, true},
        {"read-only table", &lectureSeule, false},
        {"query result", &soldes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ds.setDataset(c.dataset);
        intitule->setReadOnly(c.controlReadOnly);
        focus(intitule);
        QTest::keyClicks(intitule, "zz");
        EXPECT_TRUE(intitule->isReadOnly());
        EXPECT_EQ(intitule->text(), "Fournisseurs");
        EXPECT_EQ(c.dataset->state(), Dataset::State::Browse);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // With a writable table and the flag off, the edit can be typed into again. The switch also
    // takes the source off the two local datasets before they are destroyed.
    ds.setDataset(&comptes);
    intitule->setReadOnly(false);
    EXPECT_FALSE(intitule->isReadOnly());
}

TEST_F(DbEditTest, WithoutATabStopTheTabKeySkipsIt)
{
    intitule->setTabStop(false);
    focus(numero);
    QTest::keyClick(numero, Qt::Key_Tab);
    EXPECT_TRUE(type->hasFocus());
    intitule->setTabStop(true);
    focus(numero);
    QTest::keyClick(numero, Qt::Key_Tab);
    EXPECT_TRUE(intitule->hasFocus());
}

TEST_F(DbEditTest, IsEmptyWithoutDatasetFieldOrRecord)
{
    data::Table ecritures;  // no entry yet
    ecritures.setDatabaseName("maBase");
    ecritures.setTableName("ECRITURE");
    ecritures.open();

    struct Case {
        const char* name;
        std::function<void()> make;
        bool readOnly;
    };
    // Without a record the edit is empty but not read-only, because a keystroke there starts a new
    // record; without an open dataset or a known field there is nothing to type into.
    const Case cases[] = {
        {"no dataset", [&] { ds.setDataset(nullptr); }, true},
        {"closed dataset", [&] { comptes.close(); }, true},
        {"no such field", [&] { intitule->setFieldName("intitule"); }, true},
        {"no record", [&] { ds.setDataset(&ecritures); intitule->setFieldName("libelleEcr"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the case before did. The assertion that follows makes sure a text is shown
        // first, so that the emptiness checked afterwards comes from make().
        ds.setDataset(&comptes);
        comptes.open();
        intitule->setFieldName("intituleCpte");
        ASSERT_EQ(intitule->text(), "Fournisseurs");
        c.make();
        EXPECT_EQ(intitule->text(), "");
        EXPECT_EQ(intitule->isReadOnly(), c.readOnly);
    }
}

TEST_F(DbEditTest, TypingWhereThereIsNoRecordStartsANewOne)
{
    data::Table ecritures;
    ecritures.setDatabaseName("maBase");
    ecritures.setTableName("ECRITURE");
    ecritures.open();
    ds.setDataset(&ecritures);
    numero->setFieldName("numEcr");
    intitule->setFieldName("libelleEcr");
    focus(intitule);
    QTest::keyClicks(intitule, "Ouverture");
    EXPECT_EQ(ecritures.state(), Dataset::State::Insert);
    // The number comes from the program and the label from the edit, which has kept the focus: the
    // post has to join the two in one row.
    ecritures.fieldByName("numEcr").setValue(1);
    ecritures.post();
    EXPECT_EQ(db.rows("select numecr, libelleecr from ecriture"), QStringList{"1|Ouverture"});
    EXPECT_EQ(numero->text(), "1");
}

TEST_F(DbEditTest, FollowsTheDatasetItsSourceIsSwitchedTo)
{
    data::Query inverse;
    inverse.setDatabaseName("maBase");
    // Sorted downwards, so that its first record, 606, differs from 401, where the table stands.
    inverse.setSql({"select numcpte, intitulecpte, typecpte from compte order by numcpte desc"});
    inverse.open();
    ds.setDataset(&inverse);
    EXPECT_EQ(numero->text(), "606");
    comptes.next();  // no longer shown
    EXPECT_EQ(numero->text(), "606");
    inverse.next();
    EXPECT_EQ(numero->text(), "512");
    EXPECT_EQ(intitule->text(), "Banque");
}

TEST_F(DbEditTest, WithoutTheFocusShowsItsTextFromTheFirstCharacter)
{
    const QString longTitle = QStringLiteral("Fournisseurs d'immobilisations - retenues garantie");
    const QString typedTitle = QStringLiteral("Clients douteux ou litigieux et autres creances");
    db.exec("insert into compte values ('404', 'Fournisseurs d''immobilisations - retenues garantie', 2)");
    // In order of number, 404 comes right after 401, so first() and next() reach it.
    comptes.setIndexFieldNames("numCpte");
    const auto show404 = [this] {
        comptes.first();
        comptes.next();
    };
    intitule->setGeometry(56, 48, 121, 21);
    numero->move(88, 16);
    // The test means nothing unless the title is wider than the edit: a text that fits shows its
    // first character wherever the cursor is.
    ASSERT_GT(intitule->fontMetrics().horizontalAdvance(longTitle), intitule->width());
    // Where the cursor stands on screen once painted: at the start, the first character
    // shows at the control's left edge.
    const auto cursorLeft = [this] {
        intitule->grab();
        return intitule->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        QString shown;
    };
    // The cases build on each other: the second types the title that the third posts and reads
    // again. Typing leaves the cursor at the end of the text, so leaving the edit has to bring it
    // back to 0.
    const Case cases[] = {
        {"the record becomes current", show404, longTitle},
        {"typed, then left",
         [&] {
             focus(intitule);
             intitule->selectAll();
             QTest::keyClicks(intitule, typedTitle);
             focus(numero);
         },
         typedTitle},
        {"posted, then shown again",
         [&] {
             comptes.post();
             comptes.last();
             show404();
         },
         typedTitle},
        {"changed by the program",
         [&] {
             comptes.edit();
             comptes.fieldByName("intituleCpte").setText(longTitle);
         },
         longTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        ASSERT_FALSE(intitule->hasFocus());
        EXPECT_EQ(intitule->text(), c.shown);
        EXPECT_EQ(intitule->cursorPosition(), 0);
        // cursorPosition() gives the place in the text and not what is painted, so the cursor's
        // place on screen is checked too, with 4 pixels allowed for the edge.
        EXPECT_LE(cursorLeft(), 4);
    }
    comptes.cancel();
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST(DbEditAmounts, ShowsTheMaskedTextAndEditsThePlainOne)
{
    TestDatabase db;
    db.exec("insert into ecriture values (1, '2024-02-29', 'Achat')");
    db.exec("insert into mouvement values (1, '606', 1234.5, 0)");
    ui::ScriptedDialogs dialogs;
    data::Table mouvements;
    mouvements.setDatabaseName("maBase");
    mouvements.setTableName("MOUVEMENT");
    mouvements.open();
    // From here the field has two texts: 1234.5 shows as "1 234,50 F" while the edit is without
    // the focus, and as "1234,5" once it has it.
    mouvements.fieldByName("debit").setCurrency(true);
    data::DataSource ds;
    ds.setDataset(&mouvements);
    QWidget window;
    auto* debit = new DbEdit(&window);
    auto* credit = new DbEdit(&window);
    debit->setDataSource(&ds);
    debit->setFieldName("DEBIT");
    credit->setDataSource(&ds);
    credit->setFieldName("CREDIT");
    window.show();
    QApplication::setActiveWindow(&window);

    credit->setFocus();
    EXPECT_EQ(debit->text(), "1 234,50 F");
    debit->setFocus();
    EXPECT_EQ(debit->text(), "1234,5");
    debit->selectAll();
    QTest::keyClicks(debit, "12a");
    // Moving the focus is what tries the text. The message it brings is the only one of this test:
    // the count is still one at the end.
    credit->setFocus();
    EXPECT_EQ(dialogs.shown, QStringList{"error: '12a' n'est pas un nombre valide pour le champ 'DEBIT'"});
    EXPECT_EQ(debit->text(), "12a");

    debit->setFocus();
    debit->selectAll();
    // A space between thousands is accepted in what is typed; the field holds 1000.25 and gives it
    // back masked.
    QTest::keyClicks(debit, "1 000,25");
    credit->setFocus();
    EXPECT_EQ(debit->text(), "1 000,25 F");
    mouvements.post();
    EXPECT_DOUBLE_EQ(db.scalar("select debit from mouvement").toDouble(), 1000.25);
    EXPECT_EQ(dialogs.shown.size(), 1);

    // Posted while the control keeps the focus, the amount shows masked as everywhere
    // else; the next keystroke goes on from the editing text, or replaces it all when it
    // is all selected.
    debit->setFocus();
    debit->selectAll();
    QTest::keyClicks(debit, "2,5");
    mouvements.post();
    ASSERT_TRUE(debit->hasFocus());
    EXPECT_EQ(debit->text(), "2,50 F");
    // The edit shows "2,50 F", but Backspace works on the editing text "2,5" and takes its last
    // character, leaving "2,". Typing "75" then gives "2,75", where working on the masked text
    // would have removed the F.
    QTest::keyClick(debit, Qt::Key_Backspace);
    EXPECT_EQ(debit->text(), "2,");
    QTest::keyClicks(debit, "75");
    mouvements.post();
    EXPECT_EQ(debit->text(), "2,75 F");
    debit->selectAll();
    QTest::keyClicks(debit, "3");
    EXPECT_EQ(debit->text(), "3");
    mouvements.post();
    EXPECT_DOUBLE_EQ(db.scalar("select debit from mouvement").toDouble(), 3);
    EXPECT_EQ(dialogs.shown.size(), 1);
}
