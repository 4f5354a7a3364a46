#include "Au_compta.h"
#include "Cu_ecriture.h"
#include "Fu_ecriture.h"
#include "SaisiesCompta.h"

#include "data/Dataset.h"
#include "data/Error.h"
#include "data/Field.h"
#include "data/Messages.h"
#include "support/PannesSaisie.h"
#include "support/UserInput.h"
#include "ui/DbEdit.h"

#include <QFile>

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

namespace {

class PannesSaisie : public testsupport::PannesSaisie {
protected:
    PannesSaisie() : testsupport::PannesSaisie(programmeCompta()) {}
};

// Each posting of the entry and chart windows: an entry with its drawn number, a line
// of it with its account's totals, a line changed or deleted, an account.
TEST_F(PannesSaisie, AFailureAtAnyStepOfAPostingLeavesTheBooksAsBeforeAndTheRecordToPostAgain)
{
    for (const testsupport::Saisie& saisie : programme.saisies) {
        SCOPED_TRACE(saisie.nom);
        chaquePasEnPanne(saisie);
    }
}

TEST_F(PannesSaisie, AProgramKilledWhilePostingLeavesTheBooksAsBeforeOrAsAfter)
{
    for (const testsupport::Saisie& saisie : programme.saisies) {
        SCOPED_TRACE(saisie.nom);
        tueApresChaquePas(saisie, QStringLiteral(SAISIE_INTERROMPUE));
    }
}

TEST_F(PannesSaisie, TheProgramStartedTwiceOnItsBooksSaysTheyAreOpenElsewhere)
{
    deuxFoisLeProgramme(QStringLiteral(SAISIE_INTERROMPUE));
}

} // namespace

namespace {

// The disk fills while the user types entries: the file may not grow past its last page
// in use, as on a full disk.
class DisquePlein {
public:
    explicit DisquePlein(const QString& fichier)
    {
        QFile f(fichier);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the books");
        const QByteArray contenu = f.readAll();
        // The engine grows its file ahead of need: the pages at its end it never wrote are zeros.
        constexpr qsizetype page = 8192;
        qsizetype fin = contenu.size();
        while (fin >= page && contenu.mid(fin - page, page).count('\0') == page)
            fin -= page;
        libres = int((contenu.size() - fin) / page);
        ::getrlimit(RLIMIT_FSIZE, &avant_);
        rlimit limite = avant_;
        limite.rlim_cur = rlim_t(fin);
        ancien_ = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &limite);
    }
    ~DisquePlein() { liberer(); }
    // Space is back.
    void liberer()
    {
        if (libere_)
            return;
        libere_ = true;
        ::setrlimit(RLIMIT_FSIZE, &avant_);
        std::signal(SIGXFSZ, ancien_);
    }

    int libres = 0;  // pages the file had ahead

private:
    rlimit avant_{};
    void (*ancien_)(int) = nullptr;
    bool libere_ = false;
};

} // namespace

// In the entry window, entry after entry until the disk is full.
TEST_F(PannesSaisie, AFullDiskIsSaidInFrenchTheEntryStaysTypedAndPostsOnceSpaceIsBack)
{
    using testsupport::press;
    using testsupport::type;
    ASSERT_TRUE(programme.demarrer(data::Engine::firebird()));
    F_ecriture = ui::Form::create<TF_ecriture>(nullptr);
    A_compta->ecritures();
    data::Dataset& table = *F_ecriture->ecriture->ensembleCourant();
    auto ecriture = [&] { return QStringLiteral("ecriture|%1|2025-03-15|Vente au comptant").arg(F_ecriture->dbe_numEcr->text()); };
    QStringList confirmees = avant;
    {
        DisquePlein disque(books.path());
        ASSERT_GT(disque.libres, 0);
        for (int n = 0; n < 2000 && dialogs.shown.isEmpty(); ++n) {
            press(F_ecriture->nv_ecriture, ui::DbNavigator::Insert);
            type(F_ecriture->dbe_dateEcr, QStringLiteral("15/03/2025"));
            type(F_ecriture->dbe_libelleEcr, QStringLiteral("Vente au comptant"));
            press(F_ecriture->nv_ecriture, ui::DbNavigator::Post);
            if (table.state() == data::Dataset::State::Browse)
                confirmees << ecriture();
        }
        EXPECT_EQ(dialogs.shown, QStringList{"error: " + data::msg::diskFull});
        EXPECT_EQ(table.state(), data::Dataset::State::Insert);
        EXPECT_EQ(F_ecriture->dbe_libelleEcr->text(), QStringLiteral("Vente au comptant"));
        confirmees.sort();
        EXPECT_EQ(livres(), confirmees);
        disque.liberer();
    }
    press(F_ecriture->nv_ecriture, ui::DbNavigator::Post);
    EXPECT_EQ(table.state(), data::Dataset::State::Browse);
    EXPECT_EQ(dialogs.shown.size(), 1) << dialogs.shown.join('\n').toStdString();
    confirmees << ecriture();
    confirmees.sort();
    EXPECT_EQ(livres(), confirmees);
    F_ecriture->free();
    F_ecriture = nullptr;
    EXPECT_EQ(verification(), QString());
    EXPECT_EQ(livres(), confirmees);
}
