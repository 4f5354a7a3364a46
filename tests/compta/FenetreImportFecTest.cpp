#include "Compta.h"
#include "Fu_importFec.h"
#include "Fu_menu.h"

#include "data/AliasSettings.h"
#include "support/EnvironmentGuard.h"
#include "support/EventTurns.h"
#include "support/TestDatabase.h"
#include "ui/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using testsupport::TestDatabase;

namespace {

const QByteArray entete = "JournalCode|JournalLib|EcritureNum|EcritureDate|CompteNum|CompteLib|CompAuxNum|CompAuxLib|"
                          "PieceRef|PieceDate|EcritureLib|Montant|Sens|EcritureLet|DateLet|ValidDate|Montantdevise|Idevise\n";

// The lines of entry n: a sale of montant, paid at the bank.
QByteArray vente(int n, const char* montant, const char* sensBanque = "D")
{
    const QByteArray numero = QByteArray::number(n);
    return "VE|Ventes|" + numero + "|20240310|512|Banque|||" + numero + "|20240310|Vente " + numero + "|" + montant + "|"
           + sensBanque + "|||20240310||\n" + "VE|Ventes|" + numero + "|20240310|706|Ventes|||" + numero
           + "|20240310|Vente " + numero + "|" + montant + "|C|||20240310||\n";
}

// The books of the alias "IBCompta", with a chart of one account and no entry, the
// program started on them, and the files the user chooses from.
class FenetreImportFec : public ::testing::Test {
protected:
    void SetUp() override
    {
        books.exec("insert into compte values ('512', 'Banque', 1)");
        data::AliasSettings::write("IBCompta", {books.path(), "SYSDBA", QString()});
    }
    QString fichier(const QString& nom, const QByteArray& octets)
    {
        const QString chemin = dossier.filePath(nom);
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(octets);
        return chemin;
    }
    // "Fichier", "Importer un FEC…" on the menu, the dialog answered by reponse, then the
    // program closed.
    void importer(const std::function<void(TF_importFec&)>& reponse)
    {
        const int code = testsupport::runInTurns(compta::run, [] { return F_menu; }, "\"Menu général\"",
                                                 {[&] {
                                                      QObject pendant;
                                                      QTimer::singleShot(0, &pendant, [&] {
                                                          auto* d = qobject_cast<TF_importFec*>(QApplication::activeModalWidget());
                                                          ASSERT_TRUE(d);
                                                          EXPECT_EQ(d->windowTitle(), "Importer un FEC");
                                                          reponse(*d);
                                                      });
                                                      F_menu->mn_importerFec->trigger();
                                                      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
                                                  },
                                                  [] { F_menu->close(); }});
        EXPECT_EQ(code, 0);
    }
    static void choisir(TF_importFec& d, const QString& chemin)
    {
        d.ed_fichier->selectAll();
        QTest::keyClicks(d.ed_fichier, chemin);
        QTest::mouseClick(d.bc_importer, Qt::LeftButton);
    }

    testsupport::UserHome user;
    ui::ScriptedDialogs dialogs;
    TestDatabase books{QStringLiteral("compta/schema.sql"), QStringLiteral("verification")};
    QTemporaryDir dossier;
};

} // namespace

// Labels longer than the books hold come in cut to what they hold, and the user is told
// how many were cut.
TEST_F(FenetreImportFec, LabelsTooLongForTheBooksAreCutAndTheUserIsTold)
{
    const QString long_ = fichier("long.txt", entete + vente(1, "100,00").replace("Vente 1", QByteArray(60, 'L')));
    importer([&](TF_importFec& d) { choisir(d, long_); });
    EXPECT_EQ(dialogs.shown,
              QStringList({"message: FEC importé : 1 écriture, 2 lignes ; comptes ajoutés au plan : 1, intitulés repris "
                           "du FEC : 0.\nLibellés et intitulés plus longs que ce que les livres tiennent, coupés : 1."}));
    EXPECT_EQ(books.rows("select libelleecr from ecriture"), QStringList{QString(50, u'L')});
}

// A file that is missing or faulty is told and the dialog stays; a sound one is read and
// the dialog closes once it has said what was written.
TEST_F(FenetreImportFec, ImporterReadsTheFileChosenAndTellsWhatItWrote)
{
    const QString absent = dossier.filePath("absent.txt");
    const QString faux = fichier("faux.txt", entete + vente(1, "100,00") + vente(2, "50,00", "C"));
    const QString bon = fichier("bon.txt", entete + vente(1, "100,00") + vente(2, "1 250,50"));
    bool resteOuvert = false;
    importer([&](TF_importFec& d) {
        choisir(d, absent);
        choisir(d, faux);
        resteOuvert = d.isVisible() && d.ed_fichier->text() == faux && d.bc_importer->isEnabled();
        choisir(d, bon);
    });
    EXPECT_TRUE(resteOuvert);
    EXPECT_EQ(dialogs.shown,
              QStringList({"error: Le fichier « " + absent + " » n'existe pas.",
                           "error: Le FEC n'a pas été importé, rien n'a été écrit :\n"
                           "- Ligne 4, Debit et Credit : l'écriture 2 n'est pas équilibrée : débit 0,00, crédit 100,00.",
                           "message: FEC importé : 2 écritures, 4 lignes ; comptes ajoutés au plan : 1, intitulés repris "
                           "du FEC : 0."}));
    EXPECT_EQ(books.rows("select numcpte, intitulecpte, typecpte from compte order by numcpte"),
              QStringList({"512|Banque|1", "706|Ventes|4"}));
    EXPECT_EQ(books.rows("select m.numecr, e.dateecr, e.libelleecr, m.numcpte, m.debit, m.credit "
                         "from mouvement m join ecriture e on e.numecr = m.numecr order by m.numecr, m.numcpte"),
              QStringList({"1|2024-03-10|Vente 1|512|100|0", "1|2024-03-10|Vente 1|706|0|100",
                           "2|2024-03-10|Vente 2|512|1250.5|0", "2|2024-03-10|Vente 2|706|0|1250.5"}));
}

// "Annuler" while the file is read stops the reading: nothing is written, the dialog
// stays for another file, and "Annuler" then closes it.
TEST_F(FenetreImportFec, AnnulerWhileTheFileIsReadWritesNothing)
{
    QByteArray octets = entete;
    for (int n = 1; n <= 10000; ++n)
        octets += vente(n, "10,00");
    const QString grand = fichier("grand.txt", octets);
    int progressionVue = -1;
    bool pretPourUnAutre = false;
    importer([&](TF_importFec& d) {
        QObject pendant;
        QTimer::singleShot(0, &pendant, [&] {
            progressionVue = d.pb_progression->value();
            QTest::mouseClick(d.bc_annuler, Qt::LeftButton);
        });
        choisir(d, grand);
        pretPourUnAutre = d.isVisible() && d.bc_importer->isEnabled() && d.pb_progression->value() == 0;
        QTest::mouseClick(d.bc_annuler, Qt::LeftButton);
    });
    EXPECT_GT(progressionVue, 0);
    EXPECT_TRUE(pretPourUnAutre);
    EXPECT_EQ(dialogs.shown, QStringList({"message: Import annulé : rien n'a été écrit."}));
    EXPECT_EQ(books.rows("select numcpte from compte"), QStringList({"512"}));
    EXPECT_EQ(books.scalar("select count(*) from ecriture").toInt(), 0);
    EXPECT_EQ(books.scalar("select count(*) from mouvement").toInt(), 0);
}
