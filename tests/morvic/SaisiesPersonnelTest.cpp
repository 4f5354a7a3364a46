#include "FenetresMorvic.h"

#include "Cu_employe.h"
#include "Cu_service.h"

#include "data/Dataset.h"
#include "data/Messages.h"
#include "support/CaseName.h"
#include "support/HostileText.h"
#include "support/UserInput.h"
#include "ui/DbEdit.h"
#include "ui/DbNavigator.h"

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
    {"a salary with cents", true, "dbe_salaire", "2500,50", data::msg::notAnInteger.arg("2500,50", "Salaire"), "2500",
     "007|Lefevre|2500|null"},
    {"letters for a salary", true, "dbe_salaire", "beaucoup", data::msg::notAnInteger.arg("beaucoup", "Salaire"),
     "2500", "007|Lefevre|2500|null"},
    {"a salary with no-break spaces between thousands", true, "dbe_salaire", QStringLiteral("1\u00A0250\u202F000"), {},
     {}, "007|Lefevre|1250000|null"},
    {"an employee number of 4 characters", true, "dbe_matricule", "0071", data::msg::textTooLong.arg("Matricule").arg(3),
     "071", "071|Lefevre|6100|null"},
    {"an employee number already given", true, "dbe_matricule", "001", data::msg::duplicateKey, "008",
     "008|Lefevre|6100|null"},
    {"an empty employee number", true, "dbe_matricule", "", data::msg::requiredField.arg("Matricule"), "009",
     "009|Lefevre|6100|null"},
    {"a name of 31 characters", true, "dbe_nom", QString(31, u'n'), data::msg::textTooLong.arg("Nom").arg(30),
     emoji.repeated(30), "007|" + emoji.repeated(30) + "|6100|null"},
    {"a department code of 4 characters", false, "dbe_code", "ACHA", data::msg::textTooLong.arg("Code").arg(3), "ACH",
     "ACH|Achats"},
    {"a department code already given", false, "dbe_code", "INF", data::msg::duplicateKey, "ACH", "ACH|Achats"},
    {"a department name of 51 emoji", false, "dbe_designation", emoji.repeated(51),
     data::msg::textTooLong.arg("Désignation").arg(50), emoji.repeated(50), "ACH|" + emoji.repeated(50)},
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
