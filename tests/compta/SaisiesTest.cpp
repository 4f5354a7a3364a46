#include "FenetresCompta.h"

#include "Cu_compte.h"
#include "Cu_ecriture.h"
#include "Cu_mouvement.h"

#include "data/Dataset.h"
#include "data/FrenchFormat.h"
#include "data/Messages.h"
#include "data/Transaction.h"
#include "support/CaseName.h"
#include "support/HostileText.h"
#include "support/UserInput.h"
#include "ui/DbNavigator.h"

#include <QApplication>
#include <optional>

using testsupport::choose;
using testsupport::press;
using testsupport::type;
using ui::DbNavigator;

namespace {

// The window a case types into.
enum class Fiche { Compte, Ecriture, Mouvement };

// An absent texte and an empty one differ: the first deletes the current record, the second
// empties the field and posts. The cases fill the members by position, so their order here must
// not change alone.
struct Saisie {
    const char* quoi;
    Fiche fiche;
    const char* champ;
    // Typed into the field; none: the window's current record is deleted instead.
    std::optional<QString> texte;
    // The error shown, or only its beginning; empty: the text is taken and posted.
    QString message;
    // Typed into the field once the refusal is read, then posted.
    QString correction;
    // A row the books hold at the end; "%1" stands for the new entry's number.
    QString ligne;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's words in a failure
// instead of the raw bytes of the struct, so it has to stay in the same namespace as Saisie.
void PrintTo(const Saisie& s, std::ostream* os)
{
    *os << s.quoi;
}

// What the bookkeeper types into the chart of accounts and the entry window, read back
// from the books through the test's own connection. The books hold entry 1, whose
// movements use accounts 512 and 706.
class Saisies : public FenetresCompta, public ::testing::WithParamInterface<Saisie> {
protected:
    void SetUp() override
    {
        // Entry 1 balances, 100 debited to 512 and 100 credited to 706, and its movements are what
        // both delete cases are refused for.
        books.exec("insert into ecriture values (1, '2024-01-10', 'Vente')");
        books.exec("insert into mouvement values (1, '512', 100, 0)");
        books.exec("insert into mouvement values (1, '706', 0, 100)");
        // Runs after the inserts, so anything the base set-up reads already includes entry 1.
        FenetresCompta::SetUp();
    }

    // A Fiche names a set of records rather than a window: entries and movements share F_ecriture
    // but each have their own navigator, and pressing the wrong one would post the wrong record.
    static DbNavigator* navigateur(Fiche fiche)
    {
        switch (fiche) {
        case Fiche::Compte: return F_compte->nv_compte;
        case Fiche::Ecriture: return F_ecriture->nv_ecriture;
        case Fiche::Mouvement: return F_ecriture->nv_mouvement;
        }
        return nullptr;
    }

    // Gives the dataset whose state shows whether a record is still being inserted or has been
    // left.
    static data::Dataset* ensemble(Fiche fiche)
    {
        switch (fiche) {
        case Fiche::Compte: return F_compte->compte->ensembleCourant();
        case Fiche::Ecriture: return F_ecriture->ecriture->ensembleCourant();
        case Fiche::Mouvement: return F_ecriture->mouvement->ensembleCourant();
        }
        return nullptr;
    }

    // Every row of the table a window writes.
    static QString releve(Fiche fiche)
    {
        // The column order here fixes how ligne is written in the cases: values joined by "|", an
        // empty column as "null", as in "411|Clients|null". The ordering keeps two readings
        // comparable as whole lists.
        switch (fiche) {
        case Fiche::Compte: return QStringLiteral("select numcpte, intitulecpte, typecpte from compte order by numcpte");
        case Fiche::Ecriture: return QStringLiteral("select numecr, dateecr, libelleecr from ecriture order by numecr");
        case Fiche::Mouvement: return QStringLiteral("select numecr, numcpte, debit, credit from mouvement order by numcpte, debit");
        }
        return {};
    }

    // champ must be the control's object name, since that is what findChild looks for; a name that
    // matches nothing gives null, which the test asserts against before typing.
    ui::DbEdit* edit(Fiche fiche, const QString& nom) const
    {
        if (fiche == Fiche::Mouvement)
            return liveEdit(nom);
        // The cast gives both branches of the conditional one common type, as the two windows are
        // of different classes.
        return (fiche == Fiche::Compte ? static_cast<QWidget*>(F_compte) : F_ecriture)->findChild<ui::DbEdit*>(nom);
    }

    // Opens the window on a new record whose other fields are already well typed; the
    // new entry's number is returned.
    QString commencer(Fiche fiche)
    {
        switch (fiche) {
        case Fiche::Compte:
            A_compta->planComptes();
            press(F_compte->nv_compte, DbNavigator::Insert);
            type(F_compte->dbe_numCompte, "411");
            type(F_compte->dbe_intitule, "Clients");
            return {};
        case Fiche::Ecriture:
            A_compta->ecritures();
            press(F_ecriture->nv_ecriture, DbNavigator::Insert);
            type(F_ecriture->dbe_dateEcr, "15/01/2024");
            type(F_ecriture->dbe_libelleEcr, "Achat");
            return F_ecriture->dbe_numEcr->text();
        case Fiche::Mouvement:
            A_compta->ecritures();
            press(F_ecriture->nv_mouvement, DbNavigator::Insert);
            choose(liveCombo(), QStringLiteral("606 — Achats"));
            return {};
        }
        return {};
    }
};

QString fois(qsizetype n, const QString& s)
{
    return s.repeated(n);
}

// One character but two UTF-16 units in a QString. Fifty of them make a size of 100 and must still
// fit a label of 50, which shows that the limit counts characters and not units.
const QString emoji = QStringLiteral("\U0001F600");
const QString vingtCinqChiffres = QStringLiteral("1234567890123456789012345");

const Saisie saisies[] = {
    {"letters for an amount", Fiche::Mouvement, "dbe_debitMvt", "douze", data::msg::notANumber.arg("douze", "Débit"),
     "12,50", "1|606|12.5|0"},
    {"a decimal point, as the numeric keypad types it", Fiche::Mouvement, "dbe_creditMvt", "12.50", {}, {}, "1|606|0|12.5"},
    {"spaces between thousands", Fiche::Mouvement, "dbe_debitMvt", "1 000,00", {}, {}, "1|606|1000|0"},
    {"no-break spaces between thousands", Fiche::Mouvement, "dbe_debitMvt", QStringLiteral("1\u00A0000\u00A0000,5"), {}, {},
     "1|606|1000000.5|0"},
    {"narrow no-break spaces between thousands", Fiche::Mouvement, "dbe_debitMvt", QStringLiteral("12\u202F345,67"), {}, {},
     "1|606|12345.67|0"},
    {"spaces that group no thousands", Fiche::Mouvement, "dbe_debitMvt", "10 00,00",
     data::msg::notANumber.arg("10 00,00", "Débit"), "1000", "1|606|1000|0"},
    {"25 digits", Fiche::Mouvement, "dbe_debitMvt", vingtCinqChiffres,
     data::FrenchFormat::formatDecimal(1234567890123456789012345.0) + " est hors des limites du champ 'Débit'", "1",
     "1|606|1|0"},
    {"a negative debit", Fiche::Mouvement, "dbe_debitMvt", "-50", {}, {}, "1|606|-50|0"},
    {"a negative credit", Fiche::Mouvement, "dbe_creditMvt", "-0,5", {}, {}, "1|606|0|-0.5"},
    {"the 31st of April", Fiche::Ecriture, "dbe_dateEcr", "31/04/2024", data::msg::notADate.arg("31/04/2024", "Date"),
     "30/04/2024", "%1|2024-04-30|Achat"},
    {"the 29th of February of a common year", Fiche::Ecriture, "dbe_dateEcr", "29/02/2023",
     data::msg::notADate.arg("29/02/2023", "Date"), "28/02/2023", "%1|2023-02-28|Achat"},
    {"a year of five digits", Fiche::Ecriture, "dbe_dateEcr", "01/01/10000",
     data::msg::notADate.arg("01/01/10000", "Date"), "31/12/9999", "%1|9999-12-31|Achat"},
    {"the year 0", Fiche::Ecriture, "dbe_dateEcr", "01/01/0000", data::msg::notADate.arg("01/01/0000", "Date"),
     "01/01/0001", "%1|0001-01-01|Achat"},
    {"a label of 51 characters", Fiche::Ecriture, "dbe_libelleEcr", fois(51, "a"),
     data::msg::textTooLong.arg("Libellé").arg(50), fois(50, "a"), "%1|2024-01-15|" + fois(50, "a")},
    {"a label of 50 emoji", Fiche::Ecriture, "dbe_libelleEcr", fois(50, emoji), {}, {}, "%1|2024-01-15|" + fois(50, emoji)},
    {"a label of 51 emoji", Fiche::Ecriture, "dbe_libelleEcr", fois(51, emoji),
     data::msg::textTooLong.arg("Libellé").arg(50), fois(49, emoji) + "é", "%1|2024-01-15|" + fois(49, emoji) + "é"},
    {"an account number of 11 characters", Fiche::Compte, "dbe_numCompte", "41100000001",
     data::msg::textTooLong.arg("N° de compte").arg(10), "4110000001", "4110000001|Clients|null"},
    {"an account title of 51 characters", Fiche::Compte, "dbe_intitule", fois(51, "x"),
     data::msg::textTooLong.arg("Intitulé").arg(50), fois(50, emoji), "411|" + fois(50, emoji) + "|null"},
    {"an empty account number", Fiche::Compte, "dbe_numCompte", "", data::msg::requiredField.arg("N° de compte"), "411",
     "411|Clients|null"},
    {"an account number already in the chart", Fiche::Compte, "dbe_numCompte", "512", data::msg::duplicateKey, "411",
     "411|Clients|null"},
    {"deleting an account that movements use", Fiche::Compte, "dbe_intitule", std::nullopt,
     QStringLiteral("Le compte 512 a encore des mouvements : supprimez-les d'abord"), "Banque centrale",
     "512|Banque centrale|1"},
    {"deleting an entry that holds movements", Fiche::Ecriture, "dbe_libelleEcr", std::nullopt,
     QStringLiteral("L'écriture 1 a encore des mouvements : supprimez-les d'abord"), "Vente comptant",
     "1|2024-01-10|Vente comptant"},
};

} // namespace

// Each case types into a window's real controls, or deletes its current record: what
// cannot be written is refused with a French message, the books are left as they were,
// the record stays in edit (a delete leaves it in place), and the correction typed next
// posts.
TEST_P(Saisies, AreWrittenOrRefusedInFrenchAndTheWindowGoesOn)
{
    const Saisie& s = GetParam();
    const Fiche fiche = s.fiche;
    QString numero;
    if (s.texte) {
        numero = commencer(fiche);
    } else if (fiche == Fiche::Compte) {
        A_compta->planComptes();
        // One step from the first account must land on 512, which has a movement. The assertion
        // stops the case there, before Delete could fall on another account.
        press(F_compte->nv_compte, DbNavigator::Next);
        ASSERT_EQ(F_compte->dbe_numCompte->text(), "512");
    } else {
        A_compta->ecritures();
    }
    // A dialog raised while opening the window would otherwise be counted as the answer to the
    // post or delete below.
    ASSERT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
    // Read after the new record is begun but before it is posted, so it holds only what was in the
    // books beforehand.
    const QStringList avant = books.rows(releve(fiche));
    ui::DbEdit* champ = edit(fiche, QString::fromLatin1(s.champ));
    ASSERT_TRUE(champ);

    if (s.texte) {
        type(champ, *s.texte);
        // An empty text has no character to send, so the Delete key does the clearing of the 411
        // that commencer left in the field.
        if (s.texte->isEmpty())
            QTest::keyClick(champ, Qt::Key_Delete);
        press(navigateur(fiche), DbNavigator::Post);
    } else {
        press(navigateur(fiche), DbNavigator::Delete);
        // The question asked before a delete is recorded among the dialogs too; it is dropped so
        // that the count below sees only the error.
        dialogs.shown.removeIf([](const QString& t) { return t.startsWith("confirm: "); });
    }

    if (!s.message.isEmpty()) {
        // Has to be an ASSERT: the next line reads shown[0], which doesn't exist in an empty list.
        ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.shown.join(" / ").toStdString();
        EXPECT_TRUE(dialogs.shown[0].startsWith("error: " + s.message)) << dialogs.shown[0].toStdString();
        EXPECT_EQ(books.rows(releve(fiche)), avant);
        // A refused insert must keep its record open, so that the correction goes into that same
        // record; a refused delete never opened one.
        EXPECT_EQ(ensemble(fiche)->state(), s.texte ? data::Dataset::State::Insert : data::Dataset::State::Browse);
        // Cleared so that the check after the correction sees only what the second post raised.
        dialogs.shown.clear();
        type(champ, s.correction);
        press(navigateur(fiche), DbNavigator::Post);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
    EXPECT_EQ(ensemble(fiche)->state(), data::Dataset::State::Browse);
    const QStringList apres = books.rows(releve(fiche));
    // QString::arg warns when its text has no place marker, so it is called only for rows that
    // hold "%1".
    const QString ligne = s.ligne.contains("%1") ? s.ligne.arg(numero) : s.ligne;
    EXPECT_TRUE(apres.contains(ligne)) << apres.join(" / ").toStdString();
    // A typed case adds exactly one row, even after a refusal; a delete case adds and removes
    // none.
    EXPECT_EQ(apres.size(), avant.size() + (s.texte ? 1 : 0));
}

// caseName makes the test's name out of quoi. GoogleTest refuses duplicate names within a suite,
// so two cases must not have the same words.
INSTANTIATE_TEST_SUITE_P(Cas, Saisies, ::testing::ValuesIn(saisies),
                         [](const ::testing::TestParamInfo<Saisie>& info) { return testsupport::caseName(info.param.quoi); });

namespace {

// The tables of the books, which a statement pasted from typed text could drop.
QStringList tables(testsupport::TestDatabase& books)
{
    // Firebird pads this system column with spaces, hence the trim; a system flag of 0 leaves out
    // its own tables.
    return books.rows("select trim(rdb$relation_name) from rdb$relations where rdb$system_flag = 0 order by 1");
}

// In each case key is typed as the account number and text as the title and label, while stored is
// what the books must give back.
class ValeursHostiles : public FenetresCompta, public ::testing::WithParamInterface<testsupport::HostileText> {};

} // namespace

// Text that would break a statement built by pasting it into SQL, typed as an account's
// number and title, an entry's label and the account of a movement, comes back from the
// books as typed, and every table is still there.
TEST_P(ValeursHostiles, AreWrittenAsTypedAndEveryTableStays)
{
    const testsupport::HostileText& h = GetParam();
    const QStringList avant = tables(books);
    A_compta->planComptes();
    press(F_compte->nv_compte, DbNavigator::Insert);
    type(F_compte->dbe_numCompte, h.key);
    type(F_compte->dbe_intitule, h.text);
    press(F_compte->nv_compte, DbNavigator::Post);

    A_compta->ecritures();
    press(F_ecriture->nv_ecriture, DbNavigator::Insert);
    const int numero = F_ecriture->dbe_numEcr->text().toInt();
    type(F_ecriture->dbe_dateEcr, "15/01/2024");
    type(F_ecriture->dbe_libelleEcr, h.text);
    press(F_ecriture->nv_ecriture, DbNavigator::Post);
    press(F_ecriture->nv_mouvement, DbNavigator::Insert);
    choose(liveCombo(), h.key + QStringLiteral(" — ") + h.stored);
    type(liveEdit(QStringLiteral("dbe_creditMvt")), "1");
    press(F_ecriture->nv_mouvement, DbNavigator::Post);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();

    data::Connection& lu = books.connection();
    EXPECT_EQ(lu.execute("select intitulecpte from compte where numcpte = ?", {h.key}).at(0).toString(), h.stored);
    EXPECT_EQ(lu.execute("select libelleecr from ecriture where numecr = ?", {numero}).at(0).toString(), h.stored);
    EXPECT_EQ(lu.execute("select count(*) from mouvement where numecr = ? and numcpte = ?", {numero, h.key}).at(0).toInt(), 1);
    EXPECT_EQ(books.scalar("select count(*) from compte").toInt(), 5);
    EXPECT_EQ(tables(books), avant);
}

INSTANTIATE_TEST_SUITE_P(Cas, ValeursHostiles, ::testing::ValuesIn(testsupport::hostileTexts),
                         [](const ::testing::TestParamInfo<testsupport::HostileText>& info) {
                             return testsupport::caseName(info.param.what);
                         });

// A line posted while another desk works on the year-end waits for it, then is refused in
// the program's words, the line still typed in the window; once the year-end is over, the
// same post goes in.
TEST_F(Saisies, ALinePostedWhileAnotherDeskClosesTheYearIsRefusedInFrenchAndStaysTyped)
{
    commencer(Fiche::Mouvement);
    ui::DbEdit* debit = edit(Fiche::Mouvement, QStringLiteral("dbe_debitMvt"));
    ASSERT_TRUE(debit);
    type(debit, QStringLiteral("12,5"));
    const QStringList avant = books.rows(releve(Fiche::Mouvement));
    {
        data::Transaction finExercice(books.connection(), {data::Engine::TransactionMode::Write,
                                                           data::Engine::Isolation::Snapshot,
                                                           {QStringLiteral("MOUVEMENT"), QStringLiteral("ECRITURE")}});
        press(F_ecriture->nv_mouvement, DbNavigator::Post);
        EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("error: Les travaux de fin d'exercice ou un import sont en "
                                                            "cours sur un autre poste : réessayez dans un instant")});
        EXPECT_EQ(ensemble(Fiche::Mouvement)->state(), data::Dataset::State::Insert);
        EXPECT_EQ(ensemble(Fiche::Mouvement)->fieldByName(QStringLiteral("DEBIT")).asFloat(), 12.5);
        EXPECT_EQ(debit->text().trimmed(), QStringLiteral("12,50 F"));
    }
    EXPECT_EQ(books.rows(releve(Fiche::Mouvement)), avant);
    dialogs.shown.clear();
    press(F_ecriture->nv_mouvement, DbNavigator::Post);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
    EXPECT_TRUE(books.rows(releve(Fiche::Mouvement)).contains(QStringLiteral("1|606|12.5|0")));
}
