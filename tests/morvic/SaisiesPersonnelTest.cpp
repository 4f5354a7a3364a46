#include "FenetresMorvic.h"

#include "Cu_employe.h"
#include "Cu_service.h"

#include "data/Dataset.h"
#include "data/Messages.h"
#include "support/CaseName.h"
#include "support/HostileText.h"
#include "support/UserInput.h"
#include "ui/DbEdit.h"
#include "ui/DbLookupComboBox.h"
#include "ui/DbNavigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>

using testsupport::press;
using testsupport::type;
using ui::DbNavigator;

namespace {

struct Saisie {
    const char* quoi;
    // The employee window, or the department window.
    bool employe;
    const char* champ;
    QString texte;
    // The error shown; empty: the text is taken and posted.
    QString message;
    // Typed into the field once the refusal is read, then posted.
    QString correction;
    // A row the books hold at the end.
    QString ligne;
};

void PrintTo(const Saisie& s, std::ostream* os)
{
    *os << s.quoi;
}

// What the staff manager types into the employee and department windows, each case on
// a new record whose other fields are well typed: employee 007 Lefevre at 6100, or
// department ACH "Achats".
class SaisiesPersonnel : public FenetresMorvic, public ::testing::WithParamInterface<Saisie> {
protected:
    static QString releve(bool employe)
    {
        return employe ? QStringLiteral("select matricule, nom, salaire, codesce from employe order by matricule")
                       : QStringLiteral("select code, designation from service order by code");
    }
};

const QString emoji = QStringLiteral("\U0001F642");

const Saisie saisies[] = {
    {"a salary beyond what its column holds", true, "dbe_salaire", "3000000000",
     data::msg::outOfRange.arg("3000000000", "Salaire", "-2147483648", "2147483647"),
     "2147483647", "007|Lefevre|2147483647|null"},
    {"a salary with no-break spaces between thousands", true, "dbe_salaire", QStringLiteral("1\u00A0250\u202F000"), {},
     {}, "007|Lefevre|1250000|null"},
    {"a negative salary", true, "dbe_salaire", "-1200", {}, {}, "007|Lefevre|-1200|null"},
    {"an employee number already given", true, "dbe_matricule", "001", QStringLiteral("Ce matricule existe déjà"),
     "008", "008|Lefevre|6100|null"},
    {"an empty employee number", true, "dbe_matricule", "", data::msg::requiredField.arg("Matricule"), "009",
     "009|Lefevre|6100|null"},
    {"a name of 30 emoji", true, "dbe_nom", emoji.repeated(30), {}, {}, "007|" + emoji.repeated(30) + "|6100|null"},
    {"a department code already given", false, "dbe_code", "INF", QStringLiteral("Ce code de service existe déjà"),
     "ACH", "ACH|Achats"},
    {"a department name of 50 emoji", false, "dbe_designation", emoji.repeated(50), {}, {},
     "ACH|" + emoji.repeated(50)},
};

} // namespace

// What cannot be written is refused with a French message, the books are left as they
// were, the record stays in edit, and the correction typed next posts.
TEST_P(SaisiesPersonnel, AreWrittenOrRefusedInFrenchAndTheWindowGoesOn)
{
    const Saisie& s = GetParam();
    DbNavigator* navigateur = nullptr;
    data::Dataset* ensemble = nullptr;
    if (s.employe) {
        A_morvic->employes();
        navigateur = F_employe->nv_employe;
        ensemble = F_employe->employe->ensembleCourant();
        press(navigateur, DbNavigator::Insert);
        type(F_employe->dbe_matricule, "007");
        type(F_employe->dbe_nom, "Lefevre");
        type(F_employe->dbe_salaire, "6100");
    } else {
        A_morvic->services();
        navigateur = F_service->nv_service;
        ensemble = F_service->service->ensembleCourant();
        press(navigateur, DbNavigator::Insert);
        type(F_service->dbe_code, "ACH");
        type(F_service->dbe_designation, "Achats");
    }
    const QStringList avant = books.rows(releve(s.employe));
    auto* champ = (s.employe ? static_cast<QWidget*>(F_employe) : F_service)->findChild<ui::DbEdit*>(s.champ);
    ASSERT_TRUE(champ);

    type(champ, s.texte);
    if (s.texte.isEmpty())
        QTest::keyClick(champ, Qt::Key_Delete);
    press(navigateur, DbNavigator::Post);
    if (!s.message.isEmpty()) {
        EXPECT_EQ(dialogs.shown, QStringList{"error: " + s.message});
        EXPECT_EQ(books.rows(releve(s.employe)), avant);
        EXPECT_EQ(ensemble->state(), data::Dataset::State::Insert);
        dialogs.shown.clear();
        type(champ, s.correction);
        press(navigateur, DbNavigator::Post);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
    EXPECT_EQ(ensemble->state(), data::Dataset::State::Browse);
    const QStringList apres = books.rows(releve(s.employe));
    EXPECT_TRUE(apres.contains(s.ligne)) << apres.join(" / ").toStdString();
    EXPECT_EQ(apres.size(), avant.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Cas, SaisiesPersonnel, ::testing::ValuesIn(saisies),
                         [](const ::testing::TestParamInfo<Saisie>& info) { return testsupport::caseName(info.param.quoi); });

namespace {

class ValeursHostilesPersonnel : public FenetresMorvic, public ::testing::WithParamInterface<testsupport::HostileText> {};

} // namespace

// Text that would break a statement built by pasting it into SQL, typed as a department's
// code and name, an employee's number and name, and chosen as the employee's department,
// comes back from the books as typed, and both tables are still there.
TEST_P(ValeursHostilesPersonnel, AreWrittenAsTypedAndEveryTableStays)
{
    const testsupport::HostileText& h = GetParam();
    A_morvic->services();
    press(F_service->nv_service, DbNavigator::Insert);
    type(F_service->dbe_code, h.shortKey);
    type(F_service->dbe_designation, h.text);
    press(F_service->nv_service, DbNavigator::Post);

    A_morvic->employes();
    press(F_employe->nv_employe, DbNavigator::Insert);
    type(F_employe->dbe_matricule, h.shortKey);
    type(F_employe->dbe_nom, h.text);
    type(F_employe->dbe_salaire, "1 000");
    testsupport::choose(F_employe->cb_service, h.stored);
    press(F_employe->nv_employe, DbNavigator::Post);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();

    data::Connection& lu = books.connection();
    EXPECT_EQ(lu.execute("select designation from service where code = ?", {h.shortKey}).at(0).toString(), h.stored);
    const auto employe = lu.execute("select nom, salaire, codesce from employe where matricule = ?", {h.shortKey});
    ASSERT_EQ(employe.size(), 3u);
    EXPECT_EQ(employe[0].toString(), h.stored);
    EXPECT_EQ(employe[1].toInt(), 1000);
    EXPECT_EQ(employe[2].toString(), h.shortKey);
    EXPECT_EQ(books.scalar("select count(*) from employe").toInt(), 7);
    EXPECT_EQ(books.scalar("select count(*) from service").toInt(), 4);
}

INSTANTIATE_TEST_SUITE_P(Cas, ValeursHostilesPersonnel, ::testing::ValuesIn(testsupport::hostileTexts),
                         [](const ::testing::TestParamInfo<testsupport::HostileText>& info) {
                             return testsupport::caseName(info.param.what);
                         });

class ClavierPersonnel : public FenetresMorvic {};

// A new employee typed from the keyboard alone: Ctrl+N makes him and puts the cursor in his
// number, Tab goes from box to box past the navigator, a department is found by the start
// of its name, and Ctrl+S posts him; the navigator's tooltips say so.
TEST_F(ClavierPersonnel, ANewEmployeeIsTypedAndSavedFromTheKeyboardAlone)
{
    A_morvic->employes();
    QApplication::setActiveWindow(F_employe);
    F_employe->bc_parSalaire->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(F_employe->nv_employe->button(DbNavigator::Insert)->toolTip().contains("Ctrl+N"));
    EXPECT_TRUE(F_employe->nv_employe->button(DbNavigator::Post)->toolTip().contains("Ctrl+S"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(F_employe->employe->ensembleCourant()->state(), data::Dataset::State::Insert);
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(F_employe->dbe_matricule));
    const auto taper = [](const QString& texte) {
        testsupport::typeAtFocus(texte);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    };
    taper("007");
    taper("Lefevre");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    taper("6100");
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(F_employe->cb_service));
    QTest::keyClicks(static_cast<QWidget*>(F_employe->cb_service), "compt");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(F_employe->employe->ensembleCourant()->state(), data::Dataset::State::Browse);
    EXPECT_EQ(books.rows("select matricule, nom, salaire, codesce from employe where matricule = '007'"),
              QStringList{"007|Lefevre|6100|CPT"});
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}

// Enter presses the button that has the focus.
TEST_F(ClavierPersonnel, EnterPressesTheFocusedButton)
{
    A_morvic->employes();
    QApplication::setActiveWindow(F_employe);
    QApplication::processEvents();
    F_employe->bc_parSalaire->setFocus();
    QTest::keyClick(F_employe->bc_parSalaire, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(F_employe->dbe_nom->text(), "Petit");
    F_employe->bc_nonTrie->setFocus();
    QTest::keyClick(F_employe->bc_nonTrie, Qt::Key_Enter, Qt::KeypadModifier);
    QApplication::processEvents();
    EXPECT_EQ(F_employe->dbe_nom->text(), "Martin");
}

// The boxes of the employee and department windows take no more than the books hold, and a
// salary nothing but its digits and a sign.
TEST_F(ClavierPersonnel, TheBoxesTakeNoMoreThanTheBooksHold)
{
    A_morvic->employes();
    A_morvic->services();
    press(F_employe->nv_employe, DbNavigator::Insert);
    press(F_service->nv_service, DbNavigator::Insert);
    const struct {
        ui::DbEdit* edit;
        QString typed;
        QString shown;
    } cases[] = {
        {F_employe->dbe_matricule, "0071", "007"},
        {F_employe->dbe_nom, QString(31, u'n'), QString(30, u'n')},
        {F_employe->dbe_salaire, "-2500,50", "-2500,50"},
        {F_employe->dbe_salaire, "12 mille", "12 "},
        {F_service->dbe_code, "ACHA", "ACH"},
        {F_service->dbe_designation, QString(51, u'd'), QString(50, u'd')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString() + " " + c.typed.toStdString());
        type(c.edit, c.typed);
        EXPECT_EQ(c.edit->text(), c.shown);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();

    // A salary typed with cents is refused as a whole, never read as a hundred times more.
    const QString avant = F_employe->dbe_salaire->field()->asString();
    type(F_employe->dbe_salaire, "2500,50");
    QTest::keyClick(F_employe->dbe_salaire, Qt::Key_Return);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown.front().contains("2500,50")) << dialogs.shown.front().toStdString();
    EXPECT_EQ(F_employe->dbe_salaire->text(), "2500,50");
    EXPECT_EQ(F_employe->dbe_salaire->field()->asString(), avant);
}
