#include "FenetresMorvic.h"

#include "Cu_employe.h"
#include "Cu_service.h"
#include "MiseAJourPersonnel.h"
#include "Ru_listing.h"

#include "data/Dataset.h"
#include "data/Error.h"
#include "report/PreparedPages.h"
#include "report/ReportFixture.h"
#include "support/CaseName.h"
#include "support/UserInput.h"
#include "ui/DbEdit.h"
#include "ui/DbLookupComboBox.h"
#include "ui/DbNavigator.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using testsupport::press;
using testsupport::type;
using ui::DbNavigator;

namespace {

// The staff books as an earlier program made them: names in the order of their bytes,
// the payroll added up in an integer, and nothing that ties a department to its employees.
const QString livresAnciens = QStringLiteral(R"(
create table employe (
  matricule varchar(3) character set utf8 not null,
  nom       varchar(30) character set utf8,
  salaire   integer,
  codesce   varchar(3) character set utf8,
  constraint pk_employe primary key (matricule)
);
create index ix_employe_codesce on employe (codesce);
create table service (
  code        varchar(3) character set utf8 not null,
  designation varchar(50) character set utf8,
  constraint pk_service primary key (code)
);
set term ^ ;
create procedure sommesalaire (sce varchar(3) character set utf8)
returns (val integer)
as
begin
  select sum(salaire) from employe where codesce = :sce into :val;
  suspend;
end^
set term ; ^
commit;
)");

const char* const releveEmployes = "select matricule, codesce from employe order by matricule";
const char* const releveServices = "select code from service order by code";

// The department window stands on the department coded code.
void allerAuService(const QString& code)
{
    data::Dataset& services = *F_service->service->ensembleCourant();
    for (services.first(); !services.eof(); services.next())
        if (services.fieldByName(QStringLiteral("CODE")).asString() == code)
            break;
    QApplication::processEvents();
    ASSERT_EQ(F_service->dbe_code->text(), code);
}

struct CasService {
    const char* quoi;
    // Written beforehand by another program.
    std::vector<const char*> avant;
    const char* code;
    // The new code typed; empty: the department is deleted.
    const char* nouveau;
    // The error shown; empty: none.
    QString message;
    QStringList employes;
    QStringList services;
};

void PrintTo(const CasService& c, std::ostream* os)
{
    *os << c.quoi;
}

class ServicesEtEmployes : public FenetresMorvic, public ::testing::WithParamInterface<CasService> {};

// INF has Martin, Durand and Roux, CPT Bernard and Petit, VID nobody; Dubois is of XXX,
// which has no row.
const CasService casServices[] = {
    {"a department renamed takes its employees along",
     {},
     "CPT",
     "CPX",
     {},
     {"001|INF", "002|INF", "003|CPX", "004|CPX", "005|XXX", "006|INF"},
     {"CPX", "INF", "VID"}},
    {"a department without employees is renamed",
     {},
     "VID",
     "VIE",
     {},
     {"001|INF", "002|INF", "003|CPT", "004|CPT", "005|XXX", "006|INF"},
     {"CPT", "INF", "VIE"}},
    {"a department renamed to the code of an employee without department takes him in",
     {},
     "VID",
     "XXX",
     {},
     {"001|INF", "002|INF", "003|CPT", "004|CPT", "005|XXX", "006|INF"},
     {"CPT", "INF", "XXX"}},
    {"a department renamed to a code already given",
     {},
     "INF",
     "CPT",
     QStringLiteral("Ce code de service existe déjà"),
     {"001|INF", "002|INF", "003|CPT", "004|CPT", "005|XXX", "006|INF"},
     {"CPT", "INF", "VID"}},
    {"a department with employees is not deleted",
     {},
     "CPT",
     "",
     QStringLiteral("Le service CPT a encore 2 employés : affectez-les ailleurs d'abord"),
     {"001|INF", "002|INF", "003|CPT", "004|CPT", "005|XXX", "006|INF"},
     {"CPT", "INF", "VID"}},
    {"a department with one employee is not deleted",
     {"update employe set codesce = 'VID' where matricule = '004'"},
     "VID",
     "",
     QStringLiteral("Le service VID a encore 1 employé : affectez-le ailleurs d'abord"),
     {"001|INF", "002|INF", "003|CPT", "004|VID", "005|XXX", "006|INF"},
     {"CPT", "INF", "VID"}},
    {"a department without employees is deleted",
     {},
     "VID",
     "",
     {},
     {"001|INF", "002|INF", "003|CPT", "004|CPT", "005|XXX", "006|INF"},
     {"CPT", "INF"}},
    {"a department whose employees went elsewhere is deleted",
     {"update employe set codesce = 'INF' where codesce = 'CPT'"},
     "CPT",
     "",
     {},
     {"001|INF", "002|INF", "003|INF", "004|INF", "005|XXX", "006|INF"},
     {"INF", "VID"}},
    {"a department renamed by another program takes its employees along",
     {"update service set code = 'INX' where code = 'INF'"},
     "INX",
     "INY",
     {},
     {"001|INY", "002|INY", "003|CPT", "004|CPT", "005|XXX", "006|INY"},
     {"CPT", "INY", "VID"}},
};

} // namespace

TEST_P(ServicesEtEmployes, AreRenamedOrDeletedTogetherOrRefusedInFrench)
{
    const CasService& c = GetParam();
    for (const char* sql : c.avant)
        books.exec(QString::fromUtf8(sql));
    A_morvic->services();
    allerAuService(QString::fromLatin1(c.code));
    const bool suppression = QByteArray(c.nouveau).isEmpty();
    if (suppression) {
        press(F_service->nv_service, DbNavigator::Delete);
    } else {
        type(F_service->dbe_code, QString::fromLatin1(c.nouveau));
        press(F_service->nv_service, DbNavigator::Post);
    }
    QStringList attendu;
    if (suppression)
        attendu << "confirm: Supprimer l'enregistrement ?";
    if (!c.message.isEmpty())
        attendu << "error: " + c.message;
    EXPECT_EQ(dialogs.shown, attendu);
    EXPECT_EQ(books.rows(QString::fromLatin1(releveEmployes)), c.employes);
    EXPECT_EQ(books.rows(QString::fromLatin1(releveServices)), c.services);

    // Every desk then counts the same payroll for each department, the listing its total.
    dialogs.shown.clear();
    A_morvic->statistiques();
    const qint64 masse = books.scalar("select coalesce(sum(e.salaire), 0) from employe e "
                                      "where exists (select 1 from service s where s.code = e.codesce)")
                             .toLongLong();
    EXPECT_EQ(F_stats->ed_totalSalaire->text(), QString::number(masse));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cas, ServicesEtEmployes, ::testing::ValuesIn(casServices),
                         [](const ::testing::TestParamInfo<CasService>& info) {
                             return testsupport::caseName(info.param.quoi);
                         });

class FichesPersonnel : public FenetresMorvic {};

// The three ways to a payroll agree on a department past 2^31, and on the whole staff:
// "masse salariale", "Statistiques" and the listing's total.
TEST_F(FichesPersonnel, APayrollPast2Pow31IsTheSameByEveryPath)
{
    books.exec("update employe set salaire = 2000000000 where codesce = 'INF'");
    books.exec("update employe set codesce = 'CPT' where codesce = 'XXX'");
    A_morvic->services();
    allerAuService(QStringLiteral("INF"));
    QTest::mouseClick(F_service->bc_masse, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown, QStringList{"message: 6000000000"});

    A_morvic->statistiques();
    EXPECT_EQ(F_stats->ed_totalSalaire->text(), "6000022000");

    R_listing = ui::Form::create<TR_listing>(nullptr);
    const report::PreparedPages pages = reporttest::previewed([] { A_morvic->listing(); });
    R_listing->free();
    R_listing = nullptr;
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_EQ(reporttest::lines(pages.pageAt(0)).last(), "6000022000:183.6");
}

// The employee's list of departments offers "(aucun)", which takes him out of his
// department; an employee of a department that has no row shows none of them.
TEST_F(FichesPersonnel, AucunTakesAnEmployeeOutOfHisDepartment)
{
    A_morvic->employes();
    QApplication::processEvents();
    EXPECT_EQ(F_employe->cb_service->itemText(0), "(aucun)");
    EXPECT_EQ(F_employe->cb_service->currentText(), "Informatique");
    testsupport::choose(F_employe->cb_service, QStringLiteral("(aucun)"));
    press(F_employe->nv_employe, DbNavigator::Post);
    EXPECT_EQ(books.rows("select coalesce(codesce, 'null') from employe where matricule = '001'"), QStringList{"null"});
    EXPECT_EQ(F_employe->cb_service->currentText(), "(aucun)");

    F_employe->employe->ensembleCourant()->setRecNo(5);
    QApplication::processEvents();
    EXPECT_EQ(F_employe->dbe_nom->text(), "Dubois");
    EXPECT_EQ(F_employe->cb_service->currentIndex(), -1);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}

// The refresh button of the employees reads their departments again: one made meanwhile on
// another desk is offered, and a name changed there shows as it is now.
TEST_F(FichesPersonnel, RefreshingTheEmployeesReadsTheirDepartmentsAgain)
{
    A_morvic->employes();
    QApplication::processEvents();
    books.exec("insert into service values ('ACH', 'Achats')");
    books.exec("update service set designation = 'Informatique et réseaux' where code = 'INF'");
    press(F_employe->nv_employe, DbNavigator::Refresh);
    QApplication::processEvents();
    EXPECT_EQ(F_employe->cb_service->currentText(), "Informatique et réseaux");
    EXPECT_GE(F_employe->cb_service->findText("Achats"), 0);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}

// Names sort in French wherever the books sort them: accents and case only break ties.
TEST_F(FichesPersonnel, NamesSortInFrenchOrder)
{
    books.exec("delete from employe");
    const QStringList noms = {"MMMM", "Marie-Christine", "Éric", "eric", "Eric", "Emile", "Zoé", "zèbre", "Œdipe",
                              "Ode", "Étienne", "Eva", "Ève", "de la Tour", "Dupont"};
    int matricule = 0;
    for (const QString& nom : noms)
        books.connection().execute("insert into employe (matricule, nom) values (?, ?)",
                                   {QString::number(++matricule), nom});
    const QStringList attendu = {"de la Tour", "Dupont", "Emile", "eric", "Eric", "Éric", "Étienne", "Eva", "Ève",
                                 "Marie-Christine", "MMMM", "Ode", "Œdipe", "zèbre", "Zoé"};
    EXPECT_EQ(books.rows("select nom from employe order by nom"), attendu);

    // The listing, through the program's own controller.
    TC_employe* employe = ui::DataModule::create<TC_employe>(nullptr);
    employe->trier(QStringLiteral("nom"));
    QStringList lus;
    data::Dataset& d = *employe->ensembleCourant();
    for (d.first(); !d.eof(); d.next())
        lus << d.fieldByName("NOM").asString();
    employe->free();
    EXPECT_EQ(lus, attendu);
}

// Books an earlier program made get, on the first start, what keeps their departments and
// employees together, the French order and the payroll in 64 bits, their rows untouched;
// a second start finds nothing to do.
TEST(LivresAnciensPersonnel, AreBroughtUpToDateOnFirstOpen)
{
    testsupport::UserHome user;
    ui::ScriptedDialogs dialogs;
    testsupport::TestDatabase livres{QString(), QStringLiteral("anciens")};
    livres.connection().runScript(livresAnciens);
    for (const char* sql : {"insert into service values ('CPT', 'Comptabilité')",
                            "insert into employe values ('001', 'Zoé', 2000000000, 'CPT')",
                            "insert into employe values ('002', 'Éric', 2000000000, 'CPT')",
                            "insert into employe values ('003', 'MMMM', 1, 'XXX')",
                            "insert into employe values ('004', 'Marie-Christine', 1, 'CPT')"})
        livres.exec(QString::fromUtf8(sql));
    data::AliasSettings::write(QStringLiteral("IBmorvic"), {livres.path(), QStringLiteral("SYSDBA"), QString()});

    const auto demarrer = [] {
        A_morvic = ui::DataModule::create<TA_morvic>(nullptr);
        const bool ok = !A_morvic->creationFailed();
        A_morvic->free();
        A_morvic = nullptr;
        return ok;
    };
    ASSERT_TRUE(demarrer()) << dialogs.shown.join(" / ").toStdString();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
    EXPECT_EQ(livres.scalar("select val from sommesalaire('CPT')").toLongLong(), 4000000001LL);
    EXPECT_EQ(livres.rows("select nom from employe order by nom"),
              QStringList({"Éric", "Marie-Christine", "MMMM", "Zoé"}));
    livres.exec("update service set code = 'CPX' where code = 'CPT'");
    EXPECT_EQ(livres.rows(releveEmployes), QStringList({"001|CPX", "002|CPX", "003|XXX", "004|CPX"}));
    EXPECT_THROW(livres.exec("delete from service where code = 'CPX'"), data::Error);

    const QString objets = QStringLiteral(
        "select (select count(*) from rdb$triggers where rdb$system_flag = 0) || '|' || "
        "(select count(*) from rdb$fields where rdb$field_name in ('NOM_EMPLOYE', 'DESIGNATION_SERVICE')) || '|' || "
        "(select count(*) from rdb$exceptions) from rdb$database");
    const QStringList avant = livres.rows(objets);
    EXPECT_EQ(avant, QStringList{"4|2|1"});
    ASSERT_TRUE(demarrer()) << dialogs.shown.join(" / ").toStdString();
    EXPECT_EQ(livres.rows(objets), avant);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(" / ").toStdString();
}

// Books another program made with longer names open all the same: their names keep their
// length and the order of their bytes, and the rest is brought up to date.
TEST(LivresAnciensPersonnel, WithLongerNamesOpenAndKeepThem)
{
    testsupport::UserHome user;
    ui::ScriptedDialogs dialogs;
    testsupport::TestDatabase livres{QString(), QStringLiteral("anciens")};
    QString ancien = livresAnciens;
    ancien.replace(QStringLiteral("nom       varchar(30)"), QStringLiteral("nom       varchar(40)"));
    livres.connection().runScript(ancien);
    const QString long40 = QString(40, u'N');
    livres.connection().execute("insert into employe values ('001', ?, 2000000000, 'CPT')", {long40});
    livres.exec("insert into employe values ('002', 'Zoé', 2000000000, 'CPT')");
    data::AliasSettings::write(QStringLiteral("IBmorvic"), {livres.path(), QStringLiteral("SYSDBA"), QString()});
    A_morvic = ui::DataModule::create<TA_morvic>(nullptr);
    EXPECT_FALSE(A_morvic->creationFailed()) << dialogs.shown.join(" / ").toStdString();
    A_morvic->free();
    A_morvic = nullptr;
    EXPECT_EQ(livres.scalar("select val from sommesalaire('CPT')").toLongLong(), 4000000000LL);
    EXPECT_EQ(livres.rows("select nom from employe order by matricule"), QStringList({long40, "Zoé"}));
    EXPECT_EQ(livres.scalar("select count(*) from rdb$triggers where rdb$system_flag = 0").toInt(), 4);
}

// The employee's list of departments follows their names in French order, the order the
// books give them, and a name too long for the list shows whole in its tooltip.
TEST_F(FichesPersonnel, TheDepartmentsListFollowsTheirNamesAsTheBooksSortThem)
{
    const QString longue = QStringLiteral("Direction des ressources humaines et de la paie");
    for (const auto& [code, nom] : std::initializer_list<std::pair<const char*, QString>>{
             {"ECO", QStringLiteral("Économat")}, {"ACH", QStringLiteral("achats")}, {"MMM", QStringLiteral("MMMM")},
             {"MC", QStringLiteral("Marie-Claire")}, {"ETU", QStringLiteral("Études")}, {"RH", longue}})
        books.connection().execute("insert into service values (?, ?)", {QString::fromLatin1(code), nom});
    A_morvic->employes();
    QApplication::processEvents();
    QStringList liste;
    for (int i = 1; i < F_employe->cb_service->count(); ++i)
        liste << F_employe->cb_service->itemText(i);
    EXPECT_EQ(liste, books.rows("select designation from service order by designation"));
    EXPECT_EQ(liste.mid(0, 5), QStringList({"achats", "Comptabilité", longue, "Économat", "Études"}));

    EXPECT_TRUE(F_employe->cb_service->toolTip().isEmpty());
    books.exec("update employe set codesce = 'RH' where matricule = '001'");
    press(F_employe->nv_employe, DbNavigator::Refresh);
    QApplication::processEvents();
    EXPECT_EQ(F_employe->cb_service->currentText(), longue);
    EXPECT_EQ(F_employe->cb_service->toolTip(), longue);
    EXPECT_EQ(F_employe->cb_service->itemData(F_employe->cb_service->currentIndex(), Qt::ToolTipRole).toString(), longue);
}

// Desks starting together on earlier books each find them whole: every desk brings them up
// to date at once, and none fails for another having made an object first.
TEST(LivresAnciensPersonnel, DesksStartingTogetherEachFindThemWhole)
{
    testsupport::TestDatabase livres{QString(), QStringLiteral("anciens")};
    livres.connection().runScript(livresAnciens);
    const QString schema = testsupport::TestDatabase::sourceText(QStringLiteral("morvic/schema.sql"));
    constexpr int bureaux = 4;
    std::vector<std::unique_ptr<data::Connection>> connexions;
    for (int i = 0; i < bureaux; ++i) {
        auto& c = connexions.emplace_back(std::make_unique<data::Connection>());
        c->setDatabaseName(QStringLiteral("bureau%1").arg(i));
        c->setParams({livres.path(), QStringLiteral("SYSDBA"), QString()});
        c->open();
    }
    std::atomic<int> echecs = 0;
    std::vector<std::unique_ptr<QThread>> fils;
    for (auto& c : connexions)
        fils.emplace_back(QThread::create([&echecs, &schema, connexion = c.get()] {
            try {
                MiseAJourPersonnel::appliquer(*connexion, schema);
            } catch (const data::Error& e) {
                ++echecs;
                ADD_FAILURE() << e.message().toStdString();
            }
        }));
    for (auto& f : fils)
        f->start();
    for (auto& f : fils)
        f->wait();
    EXPECT_EQ(echecs, 0);
    EXPECT_EQ(livres.scalar("select count(*) from rdb$triggers where rdb$system_flag = 0").toInt(), 4);
    EXPECT_EQ(livres.scalar("select count(*) from rdb$relation_fields where rdb$field_source in "
                            "('NOM_EMPLOYE', 'DESIGNATION_SERVICE')").toInt(), 2);
}
