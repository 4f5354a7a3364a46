#pragma once

#include "Au_compta.h"
#include "Fu_compte.h"
#include "Fu_ecriture.h"
#include "Fu_grandLivre.h"

#include "data/AliasSettings.h"
#include "support/EnvironmentGuard.h"
#include "support/TestDatabase.h"
#include "ui/DbCtrlGrid.h"
#include "ui/DbEdit.h"
#include "ui/DbLookupComboBox.h"
#include "ui/DbRadioGroup.h"
#include "ui/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

// The books a bookkeeper keeps through the program's windows: the alias "IBCompta"
// points at them; the test reads them back through a connection of its own.
class FenetresCompta : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* sql : {"insert into compte values ('101', 'Capital', 2)",
                                "insert into compte values ('512', 'Banque', 1)",
                                "insert into compte values ('606', 'Achats', 3)",
                                "insert into compte values ('706', 'Ventes', 4)"})
            books.exec(QString::fromLatin1(sql));
        data::AliasSettings::write(QStringLiteral("IBCompta"), {books.path(), QStringLiteral("SYSDBA"), QString()});
        ouvrir();
    }
    // The program's module and windows, on the books of the alias "IBCompta"; without that
    // alias, on the books the program makes on its first start, with the general chart.
    void ouvrir()
    {
        A_compta = ui::DataModule::create<TA_compta>(nullptr);
        ASSERT_FALSE(A_compta->creationFailed());
        F_compte = ui::Form::create<TF_compte>(nullptr);
        F_ecriture = ui::Form::create<TF_ecriture>(nullptr);
        F_grandLivre = ui::Form::create<TF_grandLivre>(nullptr);
    }
    void TearDown() override
    {
        for (ui::Form* f : std::initializer_list<ui::Form*>{F_grandLivre, F_ecriture, F_compte})
            if (f)
                f->free();
        if (A_compta)
            A_compta->free();
        F_grandLivre = nullptr;
        F_ecriture = nullptr;
        F_compte = nullptr;
        A_compta = nullptr;
    }

    // Clicks a radio button on its circle, as the user does.
    static void tick(ui::DbRadioGroup* group, int index)
    {
        QAbstractButton* b = group->button(index);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }

    // The live line of the entry window's grid: its account list and amounts.
    ui::DbLookupComboBox* liveCombo() const { return F_ecriture->DBCtrlGrid1->findChildren<ui::DbLookupComboBox*>().value(0); }
    // An amount edit of the live line: "dbe_debitMvt" or "dbe_creditMvt".
    ui::DbEdit* liveEdit(const QString& name) const { return F_ecriture->DBCtrlGrid1->findChildren<ui::DbEdit*>(name).value(0); }

    testsupport::UserHome user;
    ui::ScriptedDialogs dialogs;
    testsupport::TestDatabase books{QStringLiteral("compta/schema.sql"), QStringLiteral("verification")};
};
