/*
 * Gives window tests a filled set of staff books and the program's own global module and windows
 * on top of them. SetUp works in a fixed order: rows, alias, module, windows. TearDown frees in
 * the opposite order and clears the globals. A derived test can therefore use the globals at once
 * and must not free them.
 */
#pragma once

#include "Au_morvic.h"
#include "Fu_employe.h"
#include "Fu_morvic.h"
#include "Fu_service.h"
#include "Fu_stats.h"

#include "data/AliasSettings.h"
#include "support/EnvironmentGuard.h"
#include "support/TestDatabase.h"
#include "ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

// The staff books the program reaches through the alias "IBmorvic", with the
// application module and the four windows made as start-up makes them. The test reads
// and writes the books through a connection of its own.
class FenetresMorvic : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* sql :
             {"insert into service values ('INF', 'Informatique')", "insert into service values ('CPT', 'Comptabilité')",
              "insert into service values ('VID', 'Sans personne')",
              "insert into employe values ('001', 'Martin', 5000, 'INF')",
              "insert into employe values ('002', 'Durand', 8000, 'INF')",
              "insert into employe values ('003', 'Bernard', 12000, 'CPT')",
              "insert into employe values ('004', 'Petit', 3000, 'CPT')",
              "insert into employe values ('005', 'Dubois', 7000, 'XXX')",
              "insert into employe values ('006', 'Roux', 6000, 'INF')"})
            books.exec(QString::fromUtf8(sql));
        // Written before the module and windows are made, because the alias is what leads them to
        // this test's database.
        data::AliasSettings::write(QStringLiteral("IBmorvic"), {books.path(), QStringLiteral("SYSDBA"), QString()});
        A_morvic = ui::DataModule::create<TA_morvic>(nullptr);
        // A failure here ends SetUp and skips the test body, but TearDown still runs. The windows
        // are then null, which is why it checks the pointers before freeing.
        ASSERT_FALSE(A_morvic->creationFailed());
        F_employe = ui::Form::create<TF_employe>(nullptr);
        F_service = ui::Form::create<TF_service>(nullptr);
        F_morvic = ui::Form::create<TF_morvic>(nullptr);
        F_stats = ui::Form::create<TF_stats>(nullptr);
    }
    void TearDown() override
    {
        for (ui::Form* f : std::initializer_list<ui::Form*>{F_stats, F_morvic, F_service, F_employe})
            if (f)
                f->free();
        if (A_morvic)
            A_morvic->free();
        // The globals outlive the fixture, so a stale pointer would be freed again if the next
        // SetUp stopped early.
        F_stats = nullptr;
        F_morvic = nullptr;
        F_service = nullptr;
        F_employe = nullptr;
        A_morvic = nullptr;
    }

    testsupport::UserHome user;
    ui::ScriptedDialogs dialogs;
    testsupport::TestDatabase books{QStringLiteral("morvic/schema.sql"), QStringLiteral("verification")};
};
