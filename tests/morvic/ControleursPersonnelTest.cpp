/*
 * Tests the employee and department controllers against a small database, without windows. The
 * fixture fills the books, makes controllers on request and frees them after each test. The tests
 * read the controllers' datasets row by row as text and compare the department names looked up,
 * the doubled salaries, the payroll sums and the query of salaries above 5000, alone or linked to
 * the current department.
 */
#include "Cu_employe.h"
#include "Cu_service.h"

#include "data/DataSource.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "data/Query.h"
#include "data/Table.h"
#include "support/TestDatabase.h"
#include "ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

using testsupport::TestDatabase;

namespace {

// Three departments, one without employees; employees on either side of 5000, one
// without salary, one of a department that has no row, one of none.
class Personnel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected figures come from these rows: INF adds up to 10001, CPT to 12000 since an
        // empty salary adds nothing, and only 5001, 7000, 9000 and 12000 are above 5000.
        for (const char* sql :
             {"insert into service values ('INF', 'Informatique')", "insert into service values ('CPT', 'Comptabilité')",
              "insert into service values ('VID', 'Sans personne')",
              "insert into employe values ('001', 'Martin', 5000, 'INF')",
              "insert into employe values ('002', 'Durand', 5001, 'INF')",
              "insert into employe values ('003', 'Bernard', 12000, 'CPT')",
              "insert into employe values ('004', 'Petit', null, 'CPT')",
              "insert into employe values ('005', 'Dubois', 7000, 'XXX')",
              "insert into employe values ('006', 'Moreau', 9000, null)"})
            db.exec(QString::fromUtf8(sql));
    }
    // Runs before the fixture's members are destroyed, so the controllers go while the database is
    // still there.
    void TearDown() override
    {
        for (TC_controleur* c : made)
            c->free();
    }

    // Makes a controller without a parent, so nothing but the list in made frees it. The check is
    // an EXPECT because ASSERT cannot be used in a function that returns a value.
    template <class T>
    T* controleur()
    {
        T* c = ui::DataModule::create<T>(nullptr);
        made.push_back(c);
        EXPECT_FALSE(c->creationFailed());
        return c;
    }

    // Each row of a dataset from the first, as the named fields joined by "|".
    static QStringList rangees(data::Dataset& d, const QStringList& champs)
    {
        // Moves the dataset's own cursor and leaves it past the last row; a caller that needs a
        // current row must place it again.
        QStringList result;
        for (d.first(); !d.eof(); d.next()) {
            QStringList line;
            for (const QString& champ : champs)
                line << d.fieldByName(champ).displayText();
            result << line.join(u'|');
        }
        return result;
    }

    ui::ScriptedDialogs dialogs;
    TestDatabase db{QStringLiteral("morvic/schema.sql"), QStringLiteral("personnel")};
    std::vector<TC_controleur*> made;
};

} // namespace

TEST_F(Personnel, EachEmployeeShowsTheNameOfItsDepartmentAndItsDoubledSalary)
{
    TC_employe* employe = controleur<TC_employe>();
    EXPECT_EQ(employe->objectName(), "C_employe");
    // A missing salary shows as empty but doubles to 0. The unknown code XXX and the missing code
    // both give an empty department name, and the employee stays in the list.
    EXPECT_EQ(rangees(*employe->tb, {"matricule", "nom", "salaire", "DesignationService", "DoubleSalaire"}),
              QStringList({"001|Martin|5000|Informatique|10000", "002|Durand|5001|Informatique|10002",
                           "003|Bernard|12000|Comptabilité|24000", "004|Petit||Comptabilité|0",
                           "005|Dubois|7000||14000", "006|Moreau|9000||18000"}));
}

TEST_F(Personnel, TheDoubledSalaryFollowsTheSalaryAsItIsTypedAndStaysEmptyBeyondTheIntegerRange)
{
    TC_employe* employe = controleur<TC_employe>();
    data::Table& tb = *employe->tb;
    tb.first();
    tb.edit();
    struct Case {
        const char* typed;
        const char* doubled;
    };
    // The limit is that of a signed 32-bit integer: 1073741823 doubles to 2147483646, which fits,
    // while 1073741824 would give 2147483648, one too many, and shows nothing. Below zero,
    // -1073741825 would give -2147483650, also out of range.
    for (const Case& c : {Case{"6200", "12400"}, Case{"", "0"}, Case{"-300", "-600"}, Case{"1073741823", "2147483646"},
                          Case{"1073741824", ""}, Case{"-1073741825", ""}}) {
        SCOPED_TRACE(c.typed);
        employe->tbSALAIRE->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(employe->tbDoubleSalaire->displayText(), c.doubled);
    }
    // Cancelling brings back the stored 5000, and the double follows it to 10000 without a
    // refresh.
    tb.cancel();
    EXPECT_EQ(employe->tbDoubleSalaire->displayText(), "10000");
}

TEST_F(Personnel, ThePayrollOfADepartmentIsTheSumOfItsSalaries)
{
    TC_employe* employe = controleur<TC_employe>();
    struct Case {
        const char* code;
        qint32 total;
    };
    // The sum goes by the code the employees carry, not by the department rows: XXX has no row yet
    // totals 7000. VID has a row but nobody, ZZZ has neither, and both give 0 rather than an
    // error.
    for (const Case& c : {Case{"INF", 10001}, Case{"CPT", 12000}, Case{"VID", 0}, Case{"XXX", 7000}, Case{"ZZZ", 0}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(employe->sommeSalaire(QString::fromLatin1(c.code)), c.total);
    }

    // Department by department, through a controller made and freed for each call.
    TC_service* service = controleur<TC_service>();
    EXPECT_EQ(service->objectName(), "C_service");
    // Counted before and after the loop: a controller left behind as a child would raise the
    // number.
    const qsizetype enfants = service->children().size();
    QStringList masses;
    for (service->tb->first(); !service->tb->eof(); service->tb->next())
        masses << service->tbCODE->asString() + "=" + QString::number(service->masseSalariale());
    EXPECT_EQ(masses, QStringList({"CPT=12000", "INF=10001", "VID=0"}));
    EXPECT_EQ(service->children().size(), enfants);
}

TEST_F(Personnel, WithoutAnyDepartmentThePayrollIsAFrenchErrorAndNoTotal)
{
    db.exec("update employe set codesce = null");
    db.exec("delete from service");
    TC_service* service = controleur<TC_service>();
    // With no department there is no current code to convert. The error must reach the caller, and
    // the controller must not show a dialog of its own.
    try {
        service->masseSalariale();
        FAIL() << "a payroll without a department";
    } catch (const data::Error& e) {
        EXPECT_EQ(e.message(), data::msg::notConvertible.arg("Code", "texte"));
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(Personnel, TheEmployeesAbove5000AreReadOnlyByNameWithTheTablesColumnsAlone)
{
    TC_employe* employe = controleur<TC_employe>();
    employe->utiliserSupp5000();
    data::Dataset* q = employe->ensembleCourant();
    ASSERT_EQ(q, employe->rq_Supp5000);
    // Switching to the query closes the table, and ensembleCourant() then hands out the query.
    EXPECT_FALSE(employe->tb->isActive());
    EXPECT_EQ(rangees(*q, {"nom", "salaire"}),
              QStringList({"Bernard|12000", "Dubois|7000", "Durand|5001", "Moreau|9000"}));
    QStringList champs;
    for (const data::Field* f : q->fields())
        champs << f->name();
    // The looked-up name and the doubled salary belong to the table's fields; the query has
    // neither.
    EXPECT_EQ(champs, QStringList({"MATRICULE", "NOM", "SALAIRE", "CODESCE"}));
    EXPECT_FALSE(q->canModify());
    q->first();
    EXPECT_THROW(q->edit(), data::Error);
}

TEST_F(Personnel, LinkedToADepartmentTheQueryKeepsOneConditionAndFollowsTheDepartment)
{
    TC_service* service = controleur<TC_service>();
    TC_employe* employe = controleur<TC_employe>();
    data::DataSource source;
    source.setDataset(service->ensembleCourant());
    employe->utiliserSupp5000();
    // Linked twice on purpose: the second call must replace the condition, not add another line
    // naming codeSce.
    employe->synchroService(&source);
    employe->synchroService(&source);
    EXPECT_EQ(employe->rq_Supp5000->sql().filter(QStringLiteral("codeSce"), Qt::CaseInsensitive).size(), 1)
        << employe->rq_Supp5000->sql().join(" / ").toStdString();

    // Nothing refreshes the query here; moving the department is enough to change its rows.
    // Martin, at exactly 5000, is missing from INF.
    QStringList vus;
    for (service->tb->first(); !service->tb->eof(); service->tb->next())
        vus << service->tbCODE->asString() + ":" + rangees(*employe->ensembleCourant(), {"nom"}).join(u',');
    EXPECT_EQ(vus, QStringList({"CPT:Bernard", "INF:Durand", "VID:"}));

    // Releasing the link brings back all four high earners. It also comes before source, a local,
    // goes out of scope, while the controller lives on until TearDown.
    employe->annulerSynchro();
    EXPECT_EQ(rangees(*employe->ensembleCourant(), {"nom"}), QStringList({"Bernard", "Dubois", "Durand", "Moreau"}));
}
