/*
 * Tests a group of radio buttons bound to one field. The texts and the stored values are two lists
 * matched by position, so moving to a record checks the button whose value equals the field's, and
 * a click writes that button's value into the record. SetUp adds an account with type 7 and one
 * with no type, for which no button may be checked.
 */
#include "data/DataSource.h"
#include "data/Table.h"
#include "support/TestDatabase.h"
#include "ui/DbRadioGroup.h"
#include "ui/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>

using data::Dataset;
using testsupport::TestDatabase;

namespace {

// The account type of the chart of accounts, one button per type.
class DbRadioGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec("insert into compte values ('401', 'Fournisseurs', 2)");
        db.exec("insert into compte values ('512', 'Banque', 1)");
        db.exec("insert into compte values ('606', 'Achats', 3)");
        db.exec("insert into compte values ('707', 'Ventes', 4)");
        db.exec("insert into compte values ('800', 'Hors type', 7)");
        db.exec("insert into compte values ('900', 'Sans type', null)");
        comptes.setDatabaseName("maBase");
        comptes.setTableName("COMPTE");
        comptes.open();
        ds.setDataset(&comptes);
        types.setTitle("Type de compte");
        types.setItems({"Actif", "Passif", "Charges", "Produits"});
        // Value i belongs to item i: account 401 has type 2, which is Passif, index 1.
        types.setValues({"1", "2", "3", "4"});
        types.setFieldName("TYPECPTE");
        types.setDataSource(&ds);
        types.resize(185, 105);
        types.show();
    }

    // A click on the round mark, where a radio button takes it.
    void click(int item)
    {
        QAbstractButton* b = types.button(item);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }

    TestDatabase db;
    ui::ScriptedDialogs dialogs;
    data::Table comptes;
    data::DataSource ds;
    ui::DbRadioGroup types;
};

} // namespace

TEST_F(DbRadioGroupTest, ChecksTheButtonOfTheStoredValueAndNoneForAnotherValue)
{
    // In the order of the records, since the loop goes on with next(). 707 comes just before 800,
    // so a checked button has to be cleared, which exclusive radio buttons do not do by
    // themselves.
    const std::pair<const char*, int> cases[] = {
        {"401", 1}, {"512", 0}, {"606", 2}, {"707", 3}, {"800", -1}, {"900", -1},
    };
    for (const auto& [numero, checked] : cases) {
        SCOPED_TRACE(numero);
        EXPECT_EQ(comptes.fieldByName("numCpte").asString(), numero);
        EXPECT_EQ(types.itemIndex(), checked);
        int checkedButtons = 0;
        for (int i = 0; i < 4; ++i)
            checkedButtons += types.button(i)->isChecked() ? 1 : 0;
        EXPECT_EQ(checkedButtons, checked < 0 ? 0 : 1);
        comptes.next();
    }
    ds.setDataset(nullptr);
    EXPECT_EQ(types.itemIndex(), -1);
}

TEST_F(DbRadioGroupTest, ClickingAButtonPutsTheRecordInEditAndStoresItsValue)
{
    comptes.setRecNo(5);  // type 7: nothing checked
    click(3);
    EXPECT_EQ(comptes.state(), Dataset::State::Edit);
    EXPECT_EQ(comptes.fieldByName("typeCpte").asInteger(), 4);
    EXPECT_EQ(types.itemIndex(), 3);
    comptes.post();
    EXPECT_EQ(db.scalar("select typecpte from compte where numcpte = '800'").toInt(), 4);

    comptes.first();
    // Clicking the button already checked for type 2 must not open an edit.
    click(1);  // already the stored one
    EXPECT_EQ(comptes.state(), Dataset::State::Browse);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(DbRadioGroupTest, AReadOnlyGroupKeepsItsValue)
{
    data::Table lectureSeule;
    lectureSeule.setDatabaseName("maBase");
    lectureSeule.setTableName("COMPTE");
    lectureSeule.setReadOnly(true);
    lectureSeule.open();

    // First the group is read-only over a writable table, then the reverse. Account 401 keeps
    // index 1: the click on Charges must leave neither a check mark nor an edit.
    for (const bool readOnlyTable : {false, true}) {
        SCOPED_TRACE(readOnlyTable);
        ds.setDataset(readOnlyTable ? &lectureSeule : &comptes);
        types.setReadOnly(!readOnlyTable);
        click(2);
        EXPECT_EQ(types.itemIndex(), 1);
        EXPECT_EQ(ds.dataset()->state(), Dataset::State::Browse);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(DbRadioGroupTest, AnItemWithoutAValueStoresItsText)
{
    types.setItems({"Banque", "Caisse"});
    // With no values, the texts serve: Banque of account 512 matches item 0, and choosing Caisse
    // stores that word.
    types.setValues({});
    types.setFieldName("intituleCpte");
    comptes.next();
    EXPECT_EQ(types.itemIndex(), 0);
    click(1);
    comptes.post();
    EXPECT_EQ(db.scalar("select intitulecpte from compte where numcpte = '512'").toString(), "Caisse");
}
