#include "FenetresCompta.h"

#include "Cu_ecriture.h"
#include "Cu_mouvement.h"

#include "data/Dataset.h"
#include "data/Messages.h"
#include "support/CaseName.h"
#include "support/UserInput.h"
#include "ui/DbNavigator.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QApplication>

#include <optional>
#include <ostream>
#include <utility>
#include <vector>

using testsupport::press;
using testsupport::typeAtFocus;
using ui::DbNavigator;

namespace {

// The boxes of a line of the entry window, as the user sees them from left to right.
enum class Case { Compte, Debit, Credit };

// Across a line of the grid, a point inside each box.
int across(Case box)
{
    switch (box) {
    case Case::Compte: return 100;
    case Case::Debit: return 280;
    case Case::Credit: return 400;
    }
    return 0;
}

constexpr int hauteurLigne = 38;

// A click on a box of a line of the entry window, and what is typed next where the focus is.
struct Clic {
    const char* quoi;
    int ligneDepart;     // the line current before, 1 at the top
    Case caseDepart;     // the box that has the focus before
    QString tapeAvant;   // typed there before the click; empty: nothing
    int ligne;           // the line clicked, 1 at the top
    Case caseCliquee;
    QString tape;        // typed after the click: an amount, or the start of an account as its list shows it
    // The movements that change, "account|debit|credit" before and after.
    std::vector<std::pair<QString, QString>> changes;
};

void PrintTo(const Clic& c, std::ostream* os)
{
    *os << c.quoi;
}

const Clic clics[] = {
    {"the credit of the next line, from a debit being typed", 1, Case::Debit, "7", 2, Case::Credit, "45",
     {{"512|150|0", "512|7|0"}, {"101|0|40", "101|0|45"}}},
    {"the debit of the last line, from the account list", 1, Case::Compte, {}, 3, Case::Debit, "5",
     {{"706|0|110", "706|5|110"}}},
    {"the account list of the first line, from a credit being typed", 3, Case::Credit, "120", 1, Case::Compte, "606",
     {{"706|0|110", "706|0|120"}, {"512|150|0", "606|150|0"}}},
    {"the credit of the line above, from its debit", 2, Case::Debit, {}, 1, Case::Credit, "10000",
     {{"512|150|0", "512|150|10000"}}},
    {"the credit of the current line, from its debit", 2, Case::Debit, {}, 2, Case::Credit, "41",
     {{"101|0|40", "101|0|41"}}},
    {"the debit of the current line, from its account list", 3, Case::Compte, {}, 3, Case::Debit, "2,5",
     {{"706|0|110", "706|2.5|110"}}},
    {"the account list of the current line, from its credit", 3, Case::Credit, {}, 3, Case::Compte, "606",
     {{"706|0|110", "606|0|110"}}},
    {"the account list of the current line, from its debit", 2, Case::Debit, {}, 2, Case::Compte, "512",
     {{"101|0|40", "512|0|40"}}},
};

// Entry 1 balances on three lines, shown in this order: the bank's debit of 150, then the
// credits of 40 to the capital and of 110 to the sales.
class ClicsDansLaGrille : public FenetresCompta, public ::testing::WithParamInterface<Clic> {
protected:
    void SetUp() override
    {
        books.exec("insert into ecriture values (1, '2024-01-10', 'Apport et vente')");
        books.exec("insert into mouvement values (1, '512', 150, 0)");
        books.exec("insert into mouvement values (1, '101', 0, 40)");
        books.exec("insert into mouvement values (1, '706', 0, 110)");
        FenetresCompta::SetUp();
    }

    QWidget* live(Case box) const
    {
        switch (box) {
        case Case::Compte: return liveCombo();
        case Case::Debit: return liveEdit(QStringLiteral("dbe_debitMvt"));
        case Case::Credit: return liveEdit(QStringLiteral("dbe_creditMvt"));
        }
        return nullptr;
    }

    static void click(int ligne, Case box)
    {
        testsupport::clickAt(F_ecriture->DBCtrlGrid1, QPoint(across(box), (ligne - 1) * hauteurLigne + 18));
    }

    QStringList mouvements()
    {
        QStringList lignes = books.rows("select numcpte, debit, credit from mouvement");
        lignes.sort();
        return lignes;
    }
};

} // namespace

// Wherever the cursor was, a click on a box of any line of the entry window puts it in
// that box of that line, its amount selected whole or the account list dropped down: what
// is typed then replaces that line's value there, and the line left is posted as typed.
TEST_P(ClicsDansLaGrille, PutTheCursorInTheBoxClickedOfItsLine)
{
    const Clic& c = GetParam();
    QStringList attendus = mouvements();
    for (const auto& [avant, apres] : c.changes) {
        ASSERT_TRUE(attendus.contains(avant)) << avant.toStdString();
        attendus.replace(attendus.indexOf(avant), apres);
    }
    attendus.sort();
    A_compta->ecritures();
    QApplication::processEvents();
    data::Dataset* lignes = F_ecriture->mouvement->ensembleCourant();
    lignes->moveBy(c.ligneDepart - 1);
    QWidget* depart = live(c.caseDepart);
    depart->setFocus();
    QApplication::processEvents();
    if (!c.tapeAvant.isEmpty())
        testsupport::type(depart, c.tapeAvant);

    click(c.ligne, c.caseCliquee);
    EXPECT_EQ(lignes->recNo(), c.ligne);
    if (c.caseCliquee == Case::Compte) {
        ASSERT_TRUE(liveCombo()->view()->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), liveCombo()->view());
    } else {
        auto* montant = static_cast<ui::DbEdit*>(live(c.caseCliquee));
        EXPECT_EQ(QApplication::focusWidget(), montant);
        EXPECT_EQ(montant->selectedText(), montant->text());
    }
    typeAtFocus(c.tape);
    press(F_ecriture->nv_mouvement, DbNavigator::Post);
    EXPECT_EQ(mouvements(), attendus);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cas, ClicsDansLaGrille, ::testing::ValuesIn(clics),
                         [](const ::testing::TestParamInfo<Clic>& info) { return testsupport::caseName(info.param.quoi); });

namespace {

// Entry 1 balances; entry 2 does not; entry 3 has no line yet.
class SaisieAuClavier : public FenetresCompta {
protected:
    void SetUp() override
    {
        books.exec("insert into ecriture values (1, '2024-01-10', 'Vente')");
        books.exec("insert into mouvement values (1, '512', 100, 0)");
        books.exec("insert into mouvement values (1, '706', 0, 100)");
        books.exec("insert into ecriture values (2, '2024-01-11', 'Achat')");
        books.exec("insert into mouvement values (2, '606', 30, 0)");
        books.exec("insert into ecriture values (3, '2024-01-12', 'Vente comptant')");
        FenetresCompta::SetUp();
        A_compta->ecritures();
        QApplication::setActiveWindow(F_ecriture);
        QApplication::processEvents();
    }

    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, k, modifiers);
    }
};

} // namespace

// From the entry's label, the tab key reaches the entries' navigator, where Enter presses
// the button the arrows picked, then the check button, which Enter presses too.
TEST_F(SaisieAuClavier, EnterPressesTheNavigatorsButtonAndTheCheckButton)
{
    F_ecriture->dbe_libelleEcr->setFocus();
    QApplication::processEvents();
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), F_ecriture->nv_ecriture);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    ASSERT_EQ(F_ecriture->nv_ecriture->keyButton(), DbNavigator::Next);
    key(Qt::Key_Return);
    EXPECT_EQ(F_ecriture->dbe_numEcr->text(), "2");
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), F_ecriture->bc_verifier);
    key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(dialogs.shown, QStringList{"message: Ecriture incorrecte : débit 30,00 F, crédit 0,00 F : écart 30,00 F"});
}

// A line of an entry is typed without the mouse: its account found by the first letter of
// its title typed with the list closed; Enter from box to box, and from the credit to a new
// line, which posts the line typed.
TEST_F(SaisieAuClavier, AnEntrysLinesAreTypedWithTheKeysEachPostedAsTheNextOneBegins)
{
    press(F_ecriture->nv_ecriture, DbNavigator::Last);
    ASSERT_EQ(F_ecriture->dbe_numEcr->text(), "3");
    EXPECT_EQ(F_ecriture->DBCtrlGrid1->toolTip(), data::msg::gridEnterAddsLines);
    data::Dataset* lignes = F_ecriture->mouvement->ensembleCourant();
    F_ecriture->dbe_libelleEcr->setFocus();
    QApplication::processEvents();
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), liveCombo());

    struct Etape {
        const char* quoi;
        std::vector<Qt::Key> touches;
        QString tape;  // typed after the keys
        QWidget* focus;
        data::Dataset::State etat;
        QStringList livres;  // the movements of entry 3, "account|debit|credit"
    };
    ui::DbEdit* debit = liveEdit(QStringLiteral("dbe_debitMvt"));
    ui::DbEdit* credit = liveEdit(QStringLiteral("dbe_creditMvt"));
    const Etape etapes[] = {
        {"the first letter of the bank's title", {Qt::Key_B}, {}, liveCombo(), data::Dataset::State::Insert, {}},
        {"enter, the debit", {Qt::Key_Return}, "100", debit, data::Dataset::State::Insert, {}},
        {"enter twice", {Qt::Key_Return, Qt::Key_Return}, {}, liveCombo(), data::Dataset::State::Insert,
         {"512|100|0"}},
        {"the first letter of the sales' title", {Qt::Key_V}, {}, liveCombo(), data::Dataset::State::Insert,
         {"512|100|0"}},
        {"enter twice, the credit", {Qt::Key_Return, Qt::Key_Return}, "100", credit, data::Dataset::State::Insert,
         {"512|100|0"}},
        {"enter", {Qt::Key_Return}, {}, liveCombo(), data::Dataset::State::Insert, {"512|100|0", "706|0|100"}},
        {"enter on the new line", {Qt::Key_Return}, {}, debit, data::Dataset::State::Insert,
         {"512|100|0", "706|0|100"}},
    };
    for (const Etape& e : etapes) {
        SCOPED_TRACE(e.quoi);
        for (Qt::Key k : e.touches)
            key(k);
        if (!e.tape.isEmpty())
            typeAtFocus(e.tape);
        EXPECT_EQ(QApplication::focusWidget(), e.focus);
        EXPECT_EQ(lignes->state(), e.etat);
        EXPECT_EQ(books.rows("select numcpte, debit, credit from mouvement where numecr = 3 order by credit"), e.livres);
    }
    // Nothing was chosen before the bank: the entry has no other line.
    EXPECT_EQ(F_ecriture->DBCtrlGrid1->panelTexts(0).value(0), "512 — Banque");
    QTest::mouseClick(F_ecriture->bc_verifier, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown, QStringList{"message: Ecriture correcte"});
}

namespace {

// A line typed in the entry window before its close box is clicked, and what follows.
struct Fermeture {
    const char* quoi;
    int ecriture;        // the entry shown
    int ligne;           // the line typed into, 1 at the top; 0 for a new line on the purchases
    Case caseTapee;
    QString tape;        // an amount, or an account's title; empty: nothing typed
    std::optional<bool> reponse;  // "OK" or "Annuler" to the question; none: no question
    QStringList livres;  // the movements of the entry then, "account|debit|credit"
};

void PrintTo(const Fermeture& f, std::ostream* os)
{
    *os << f.quoi;
}

const QString question = QStringLiteral("confirm: L'écriture n'est pas équilibrée : enregistrer quand même ?");

const Fermeture fermetures[] = {
    {"a new line that unbalances it, OK", 1, 0, Case::Debit, "30", true, {"512|100|0", "606|30|0", "706|0|100"}},
    {"a new line that unbalances it, Annuler", 1, 0, Case::Debit, "30", false, {"512|100|0", "706|0|100"}},
    {"a credit changed that unbalances it, OK", 1, 2, Case::Credit, "90", true, {"512|100|0", "706|0|90"}},
    {"a credit changed that unbalances it, Annuler", 1, 2, Case::Credit, "90", false, {"512|100|0", "706|0|100"}},
    {"a new line that balances it", 2, 0, Case::Credit, "30", std::nullopt, {"606|0|30", "606|30|0"}},
    {"a debit changed that balances it", 2, 1, Case::Debit, "0", std::nullopt, {"606|0|0"}},
    {"an account changed, the entry still balanced", 1, 1, Case::Compte, "101 — Capital", std::nullopt,
     {"101|100|0", "706|0|100"}},
    {"nothing typed on an entry that does not balance", 2, 1, Case::Debit, {}, std::nullopt, {"606|30|0"}},
};

class FermetureDeLaSaisie : public SaisieAuClavier, public ::testing::WithParamInterface<Fermeture> {};

} // namespace

// Closing the entry window with a line typed that leaves its entry unbalanced asks first:
// OK posts the line and closes, Annuler keeps the window open with the line as typed. A
// line that leaves the entry balanced, or no line typed, closes without a question.
TEST_P(FermetureDeLaSaisie, AsksFirstWhenTheLineTypedLeavesTheEntryUnbalanced)
{
    const Fermeture& f = GetParam();
    data::Dataset* lignes = F_ecriture->mouvement->ensembleCourant();
    F_ecriture->ecriture->ensembleCourant()->moveBy(f.ecriture - 1);
    ASSERT_EQ(F_ecriture->dbe_numEcr->text(), QString::number(f.ecriture));
    if (f.ligne == 0) {
        press(F_ecriture->nv_mouvement, DbNavigator::Insert);
        testsupport::choose(liveCombo(), QStringLiteral("606 — Achats"));
    } else {
        lignes->moveBy(f.ligne - 1);
    }
    if (f.caseTapee == Case::Compte)
        testsupport::choose(liveCombo(), f.tape);
    else if (!f.tape.isEmpty())
        testsupport::type(f.caseTapee == Case::Debit ? liveEdit(QStringLiteral("dbe_debitMvt"))
                                                     : liveEdit(QStringLiteral("dbe_creditMvt")),
                          f.tape);
    if (f.reponse)
        dialogs.answer({*f.reponse});

    F_ecriture->windowHandle()->close();
    EXPECT_EQ(dialogs.shown, f.reponse ? QStringList{question} : QStringList());
    const bool reste = f.reponse == false;
    EXPECT_EQ(F_ecriture->isVisible(), reste);
    EXPECT_EQ(books.rows(QStringLiteral("select numcpte, debit, credit from mouvement where numecr = %1 "
                                        "order by numcpte, debit")
                             .arg(f.ecriture)),
              f.livres);
    if (reste) {
        EXPECT_TRUE(lignes->isModified());
        EXPECT_EQ(lignes->state(), f.ligne == 0 ? data::Dataset::State::Insert : data::Dataset::State::Edit);
        EXPECT_EQ(lignes->fieldByName(f.caseTapee == Case::Debit ? "DEBIT" : "CREDIT").asString(), f.tape);
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, FermetureDeLaSaisie, ::testing::ValuesIn(fermetures),
                         [](const ::testing::TestParamInfo<Fermeture>& info) {
                             return testsupport::caseName(info.param.quoi);
                         });
