#pragma once

#include "support/EnvironmentGuard.h"
#include "support/FaultyEngine.h"
#include "support/Saisie.h"
#include "support/TestDatabase.h"
#include "ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>

namespace testsupport {

// A program's books with the example of its Programme, reached by its module through its
// alias. The test reads them through a connection of its own, which sees only what was
// committed; each trial starts again from a copy of the example's file.
class PannesSaisie : public ::testing::Test {
protected:
    explicit PannesSaisie(const Programme& programme);
    void SetUp() override;
    void TearDown() override;

    // The posting fails at each of its steps in turn: the user reads the failure, the
    // books are as before, the record stays as typed and posts once nothing fails; and gfix
    // finds the file sound.
    void chaquePasEnPanne(const Saisie& saisie);
    // The helper posting with the module is killed right after each step: the books are
    // exactly as before or, after the commit, as after; gfix finds the file sound; the
    // program started again opens them without a word and the posting goes through.
    void tueApresChaquePas(const Saisie& saisie, const QString& helper);

    // The program started while another run of it, the helper, holds its books: it says
    // so in French, and opens them once the other has ended.
    void deuxFoisLeProgramme(const QString& helper);

    // Everything the books hold, each row as "table|columns…", sorted.
    QStringList livres();
    // The books once saisie is posted, its drawn number being numero.
    QStringList apres(const Saisie& saisie, const QString& numero) const;
    // Back to the example's file, the test's connection open on it.
    void remettre();
    // What gfix says of the books, everything closed.
    QString verification();

    const Programme& programme;
    UserHome user;
    ui::ScriptedDialogs dialogs;
    TestDatabase books;
    QString modele;
    QStringList avant;
    std::shared_ptr<FaultyEngine> engine = std::make_shared<FaultyEngine>();
};

} // namespace testsupport
