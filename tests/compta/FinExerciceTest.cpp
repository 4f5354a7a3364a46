#include "ArchiveExercice.h"
#include "Au_compta.h"
#include "Cu_controleur.h"
#include "Cu_mouvement.h"
#include "Fu_ecriture.h"
#include "Fu_exportFec.h"
#include "Fu_menu.h"
#include "ExempleLivres.h"
#include "LectureFec.h"
#include "Regroupements.h"
#include "Ru_bilan.h"

#include "data/AliasSettings.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "data/Transaction.h"
#include "report/PreviewDialog.h"
#include "support/EnvironmentGuard.h"
#include "support/FaultyEngine.h"
#include "support/Isql.h"
#include "support/TestDatabase.h"
#include "support/UserInput.h"
#include "ui/DbCtrlGrid.h"
#include "ui/DbEdit.h"
#include "ui/DbNavigator.h"
#include "ui/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

using testsupport::FaultyEngine;
using testsupport::TestDatabase;
using testsupport::UserHome;

namespace {

const QString questionRegroupement = QStringLiteral("Le regroupement est irréversible, continuer ?");
const QString questionReouverture = QStringLiteral("La réouverture est irréversible, continuer ?");
const QString questionCompte12 = QStringLiteral("Le compte 12, qui reçoit le résultat, n'est pas au plan de comptes : "
                                                "aucun état ne montrerait le résultat. Le créer (« Résultat de "
                                                "l'exercice », Passif) et continuer ?");

// What the user types into the dialog of the closing date and the audit file, whether it
// asks for the closing entries' date, an export or the archive of the reopening.
const QString siren = QStringLiteral("123456782");
const QString cloture = QStringLiteral("31/12/2024");
const QString nomFec = QStringLiteral("123456782FEC20241231.txt");

// The reopening's question when the audit file cannot describe the books, with its list.
const QString questionSansFec = QStringLiteral("Le FEC de l'exercice ne peut être écrit :\n%1\nRouvrir quand même ? "
                                               "L'archive gardera la sauvegarde des livres et cette liste, sans le FEC.");

const QString archiveRefusee =
    QStringLiteral("La réouverture n'a rien supprimé : l'archive de l'exercice n'a pu être écrite.\n");

QString reouvertureFaite(const QString& dossier)
{
    return QStringLiteral("message: Réouverture faite. L'exercice clos est archivé dans %1 : son FEC et une sauvegarde "
                          "des livres.")
        .arg(dossier);
}

// One line of the audit file, as LectureFec gives it.
QString ligneFec(int numEcr, const QString& date, const QString& compte, const QString& intitule, const QString& libelle,
                 const QString& debit, const QString& credit)
{
    const QString numero = QString::number(numEcr);
    return QStringList({"JG", "Journal général", numero, date, compte, intitule, "", "", numero, date, libelle, debit,
                        credit, "", "", date, "", ""})
        .join(u'|');
}

// The same lines once their entries were validated today: the file gives that day as their
// ValidDate.
QStringList valideesCeJour(const QStringList& lignes)
{
    QStringList validees;
    for (const QString& ligne : lignes) {
        QStringList champs = ligne.split(u'|');
        champs[15] = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        validees << champs.join(u'|');
    }
    return validees;
}

// The balances the reopening entry carries, "account|debit|credit", as journal() reads them.
QStringList reports(const QStringList& journal)
{
    return journal.filter(QRegularExpression(QStringLiteral("^Réouverture des comptes\\|")));
}

// A page's texts line by line, top to bottom, each line's texts left to right.
QStringList lignes(const report::PreparedPage& page)
{
    std::map<double, std::vector<const report::PreparedText*>> parLigne;
    for (const report::PreparedText& t : page.texts)
        parLigne[t.yMm].push_back(&t);
    QStringList result;
    for (auto& [y, texts] : parLigne) {
        std::sort(texts.begin(), texts.end(), [](auto* a, auto* b) { return a->xMm < b->xMm; });
        QStringList line;
        for (const report::PreparedText* t : texts)
            line << t->text;
        result << line.join(QStringLiteral(" | "));
    }
    return result;
}

// The journal of the example's year, as journal() reads it.
const QStringList journalExemple = {
    "Apport en capital|101|0|1000", "Apport en capital|512|1000|0", "Ventes|512|900|0", "Ventes|706|0|900",
    "Achats|512|0|250",             "Achats|606|250|0",             "Rabais obtenu|512|20|0", "Rabais obtenu|609|0|20",
};

const QStringList regroupementExemple = {
    "Regroupement charges|12|230|0",   "Regroupement charges|606|0|250", "Regroupement charges|609|0|-20",
    "Regroupement produits|12|0|900",  "Regroupement produits|706|900|0",
};

// The audit file of the example's year: its four entries, the debit lines of each first;
// the closing entries are not there.
const QStringList fecExemple = {
    ligneFec(1, "20240102", "512", "Banque", "Apport en capital", "1000,00", "0,00"),
    ligneFec(1, "20240102", "101", "Capital", "Apport en capital", "0,00", "1000,00"),
    ligneFec(2, "20240310", "512", "Banque", "Ventes", "900,00", "0,00"),
    ligneFec(2, "20240310", "706", "Ventes", "Ventes", "0,00", "900,00"),
    ligneFec(3, "20240520", "606", "Achats", "Achats", "250,00", "0,00"),
    ligneFec(3, "20240520", "512", "Banque", "Achats", "0,00", "250,00"),
    ligneFec(4, "20240630", "512", "Banque", "Rabais obtenu", "20,00", "0,00"),
    ligneFec(4, "20240630", "609", "Rabais sur achats", "Rabais obtenu", "0,00", "20,00"),
};

// The balance sheet of the example with its result of 670 on account 12, the liabilities
// then totalling the assets.
const QStringList bilanExemple = {
    "Bilan",
    "Actif",
    "512 | Banque | 1 670,00 F",
    "1 670,00 F",
    "Passif",
    "101 | Capital | 1 000,00 F",
    "12 | Résultat de l'exercice | 670,00 F",
    "1 670,00 F",
};

// The lines of a report with its account lines (number, title, amount) in the order of
// their numbers within each group: the order within a type is the database's.
QStringList comptesTries(QStringList lines)
{
    auto compte = [](const QString& line) { return line.count(QStringLiteral(" | ")) == 2; };
    for (auto debut = lines.begin(); debut != lines.end();) {
        auto fin = std::find_if_not(debut, lines.end(), compte);
        std::sort(debut, fin);
        debut = fin == lines.end() ? fin : fin + 1;
    }
    return lines;
}

// One of the three actions, as its button on the menu runs it.
struct Action {
    const char* nom;
    QPushButton* TF_menu::*bouton;
    QString question;  // empty for an action that asks nothing
    QString annulation;
};

const Action bilan{"bilan", &TF_menu::bc_bilan, {}, {}};
const Action regroupement{"regroupement", &TF_menu::bc_feRegroupement, questionRegroupement,
                          QStringLiteral("Regroupement annulé")};
const Action reouverture{"reouverture", &TF_menu::bc_feReouverture, questionReouverture,
                         QStringLiteral("Réouverture annulée")};

// The books reached through the alias "IBCompta" by the program's module, its menu and
// its balance sheet, made as start-up makes them, the module's connection going through
// an engine that can fail. The test writes and reads the books through a connection of
// its own: another user of the same books, who sees only what was committed.
class FinExercice : public ::testing::Test {
protected:
    void SetUp() override
    {
        data::AliasSettings::write(QStringLiteral("IBCompta"), {books.path(), QStringLiteral("SYSDBA"), QString()});
        // The validation the closing ends with writes as well.
        engine->countCalls(QStringLiteral("VALIDER_ECRITURES"));
    }
    void TearDown() override { arreter(); }

    void ecrire(std::initializer_list<const char*> statements)
    {
        for (const char* sql : statements)
            books.exec(QString::fromUtf8(sql));
    }

    // The books hold the example's year again, as they were before its end.
    void remettreExemple()
    {
        // Validated entries go only with a purge noted in their transaction.
        {
            data::Transaction purge(books.connection());
            for (const char* sql : {"insert into purgeexercice values (current_date, current_timestamp, current_user, null)",
                                    "delete from mouvement", "delete from ecriture", "delete from compte"})
                books.connection().execute(QString::fromUtf8(sql));
            purge.commit();
        }
        // The days validated stay closed for good: only their guard set aside opens the
        // example's year to its entries again.
        ecrire({"alter trigger validationlivres_definitive inactive", "delete from validationlivres",
                "alter trigger validationlivres_definitive active"});
        ecrire(exemple);
    }

    // Makes the module, the menu and the balance sheet as start-up does; the module's
    // connection is opened again on the faulty engine before any controller uses it.
    void demarrer()
    {
        A_compta = ui::DataModule::create<TA_compta>(nullptr);
        ASSERT_FALSE(A_compta->creationFailed());
        A_compta->db->close();
        A_compta->db->setEngine(engine);
        A_compta->db->open();
        F_menu = ui::Form::create<TF_menu>(nullptr);
        R_bilan = ui::Form::create<TR_bilan>(nullptr);
        ASSERT_FALSE(R_bilan->creationFailed());
    }

    void arreter()
    {
        if (R_bilan) {
            R_bilan->free();
            R_bilan = nullptr;
        }
        if (F_menu) {
            F_menu->free();
            F_menu = nullptr;
        }
        if (A_compta) {
            A_compta->free();
            A_compta = nullptr;
        }
    }

    // Everything the books hold, row by row.
    QStringList livres()
    {
        return books.rows("select 'compte', numcpte, intitulecpte, typecpte from compte order by numcpte")
               + books.rows("select 'ecriture', numecr, dateecr, libelleecr from ecriture order by numecr")
               + books.rows("select 'mouvement', numecr, numcpte, debit, credit from mouvement "
                            "order by numecr, numcpte, debit, credit")
               + books.rows("select 'validation', numecr, datevalidation from validation order by numecr")
               + books.rows("select 'validationlivres', jusquau from validationlivres order by jusquau")
               + totaux();
    }

    // Each account's totals as the books keep them, in ten-thousandths.
    QStringList totaux()
    {
        return books.rows("select 'totaux', numcpte, sum(debit), sum(credit), sum(mouvements) from totalcompte "
                          "group by numcpte having sum(mouvements) <> 0 or sum(debit) <> 0 or sum(credit) <> 0 "
                          "order by numcpte");
    }
    // The same, added up from the movements.
    QStringList sommesDesMouvements()
    {
        return books.rows("select 'totaux', numcpte, sum(dixmilliemes(debit)), sum(dixmilliemes(credit)), count(*) "
                          "from mouvement group by numcpte order by numcpte");
    }

    // Each entry's movements, entry by entry, as "label|account|debit|credit"; an entry
    // without movements as "label|null|null|null".
    static QStringList journalDe(data::Connection& livres)
    {
        return testsupport::rowsOf(livres, "select e.libelleecr, m.numcpte, m.debit, m.credit from ecriture e "
                                           "left join mouvement m on m.numecr = e.numecr order by e.numecr, m.numcpte, m.debit");
    }
    QStringList journal() { return journalDe(books.connection()); }

    // Clicks a button of the menu as the user does and gives the lines of the one page of
    // the preview it opens, which is then closed as the user closes it; nothing when no
    // preview opens.
    QStringList clic(const Action& action, const std::function<void()>& pendantApercu = {})
    {
        QStringList page;
        QObject pendantLeClic;
        QTimer::singleShot(0, &pendantLeClic, [&] {
            if (auto* demande = qobject_cast<TF_exportFec*>(QApplication::activeModalWidget())) {
                repondre(*demande);
                return;
            }
            auto* dialog = qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            EXPECT_EQ(dialog->pages().pageCount(), 1);
            if (!dialog->pages().isEmpty())
                page = lignes(dialog->pages().pageAt(0));
            if (pendantApercu)
                pendantApercu();
            dialog->findChild<QAbstractButton*>(QStringLiteral("bc_fermer"))->click();
        });
        (F_menu->*action.bouton)->click();
        // Whatever way it ended, the action leaves no work open and no controller of its own.
        EXPECT_EQ(A_compta->db->scopedTransaction(), nullptr);
        EXPECT_TRUE(A_compta->findChildren<TC_controleur*>().isEmpty());
        return page;
    }

    // Answers the dialog of the closing date and the audit file as the user does, with the
    // SIREN and the closing date typed in, and for an export the folder; the test may
    // answer otherwise.
    std::function<void(TF_exportFec&)> repondre = [this](TF_exportFec& demande) { remplir(demande, siren, cloture); };

    // Types into the dialog what it asks, the SIREN (an empty one erasing what it holds)
    // and the closing date (an empty one keeping the date offered), with the export's
    // folder, then clicks "OK".
    void remplir(TF_exportFec& demande, const QString& sirenTape, const QString& date)
    {
        if (demande.ed_siren) {
            demande.ed_siren->selectAll();
            QTest::keyClicks(demande.ed_siren, sirenTape);
            if (sirenTape.isEmpty())
                QTest::keyClick(demande.ed_siren, Qt::Key_Delete);
        }
        if (!date.isEmpty()) {
            demande.ed_dateCloture->selectAll();
            QTest::keyClicks(demande.ed_dateCloture, date);
        }
        if (demande.ed_dossier) {
            demande.ed_dossier->selectAll();
            QTest::keyClicks(demande.ed_dossier, exports.path());
        }
        QTest::mouseClick(demande.bc_ok, Qt::LeftButton);
    }

    // "Fichier", "Exporter le FEC…" on the menu, answered as repondre does; the file written.
    QString exporter()
    {
        QObject pendantLeClic;
        QTimer::singleShot(0, &pendantLeClic, [&] {
            if (auto* demande = qobject_cast<TF_exportFec*>(QApplication::activeModalWidget()))
                repondre(*demande);
        });
        F_menu->mn_exporterFec->trigger();
        return QDir(exports.path()).filePath(nomFec);
    }

    // The books an archive's backup restores, as gbak restores them into new books.
    struct Restauration {
        QTemporaryDir dossier;
        data::Connection livres;
    };
    static std::unique_ptr<Restauration> restaurer(const QString& sauvegarde)
    {
        auto r = std::make_unique<Restauration>();
        const QString restauree = r->dossier.filePath(QStringLiteral("restauree.fdb"));
        const QString erreur = testsupport::gbakRestore(sauvegarde, restauree);
        EXPECT_EQ(erreur, QString());
        if (!erreur.isEmpty())
            return r;
        r->livres.setDatabaseName(QStringLiteral("restauree"));
        r->livres.setParams({restauree, QStringLiteral("SYSDBA"), QString()});
        r->livres.open();
        return r;
    }

    // The archives the reopenings wrote.
    QStringList archives() const
    {
        QStringList dossiers;
        for (const QString& nom : QDir(ArchiveExercice::racine()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            dossiers << QDir(ArchiveExercice::racine()).filePath(nom);
        return dossiers;
    }

    UserHome user;
    ui::ScriptedDialogs dialogs;
    TestDatabase books{QStringLiteral("compta/schema.sql"), QStringLiteral("verification")};
    std::shared_ptr<FaultyEngine> engine = std::make_shared<FaultyEngine>();
    QTemporaryDir exports;
};

class ExempleFinExercice : public FinExercice {
protected:
    void SetUp() override
    {
        FinExercice::SetUp();
        ecrire(exemple);
        demarrer();
        avant = livres();
        ASSERT_EQ(journal(), journalExemple);
    }
    QStringList avant;
};

} // namespace

TEST_F(ExempleFinExercice, BilanShowsTheBalanceSheetWithTheProvisionalResultThatNoOtherUserSees)
{
    engine->watch();
    QStringList pendant;
    QStringList vuParUnAutre;
    const QStringList page = clic(bilan, [&] {
        pendant = testsupport::rowsOf(*A_compta->db, "select numecr, numcpte, debit, credit from mouvement where numecr = 0");
        vuParUnAutre = books.rows("select numecr from ecriture where numecr = 0");
    });
    EXPECT_EQ(comptesTries(page), bilanExemple);
    EXPECT_EQ(pendant, QStringList{"0|12|0|670"});
    EXPECT_TRUE(vuParUnAutre.isEmpty());
    EXPECT_EQ(engine->steps(), QStringList({"insert ECRITURE ()", "insert MOUVEMENT (0, 670)", "delete MOUVEMENT ()",
                                            "delete ECRITURE ()", "commit"}));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
    EXPECT_EQ(livres(), avant);
}

TEST_F(ExempleFinExercice, BilanWhoseBalanceSheetCannotBeReadLeavesNoProvisionalEntry)
{
    engine->watch();
    engine->failReading(QStringLiteral("sum(debit)"));
    EXPECT_TRUE(clic(bilan).isEmpty());
    EXPECT_EQ(dialogs.shown, QStringList{"error: " + FaultyEngine::failure});
    EXPECT_EQ(engine->steps(), QStringList({"insert ECRITURE ()", "insert MOUVEMENT (0, 670)"}));
    EXPECT_TRUE(testsupport::rowsOf(*A_compta->db, "select numecr from ecriture where numecr = 0").isEmpty());
    EXPECT_EQ(livres(), avant);
}

TEST_F(ExempleFinExercice, RegroupementClearsChargesAndProductsIntoAccount12)
{
    engine->watch();
    EXPECT_TRUE(clic(regroupement).isEmpty());
    EXPECT_EQ(dialogs.shown, QStringList{"confirm: " + questionRegroupement});
    EXPECT_EQ(journal(), journalExemple + regroupementExemple);
    // Dated the closing date, in the year they close.
    EXPECT_EQ(books.rows("select numecr, dateecr from ecriture where numecr > 4"),
              QStringList({"5|2024-12-31", "6|2024-12-31"}));
    // The writes in their order: each entry, its accounts' movements, then account 12; the
    // two entries marked as closing entries; at the end, the year validated with them.
    EXPECT_EQ(engine->steps(), QStringList({"insert ECRITURE (5, 2024-12-31, Regroupement charges)",
                                            "insert MOUVEMENT (5, 606, 0, 250)", "insert MOUVEMENT (5, 609, 0, -20)",
                                            "insert MOUVEMENT (5, 12, 230, 0)",
                                            "insert ECRITURE (6, 2024-12-31, Regroupement produits)",
                                            "insert MOUVEMENT (6, 706, 900, 0)", "insert MOUVEMENT (6, 12, 0, 900)",
                                            "insert REGROUPEMENT (5)", "insert REGROUPEMENT (6)",
                                            "execute VALIDER_ECRITURES (2024-12-31)", "commit"}));
    // Every entry of the year validated today, the closing entries too, and the year closed
    // to new entries.
    const QString aujourdhui = QDate::currentDate().toString(Qt::ISODate);
    QStringList validees;
    for (int numEcr = 1; numEcr <= 6; ++numEcr)
        validees << QString::number(numEcr) + '|' + aujourdhui;
    EXPECT_EQ(books.rows("select numecr, datevalidation from validation order by numecr"), validees);
    EXPECT_EQ(books.rows("select jusquau from validationlivres"), QStringList{"2024-12-31"});
    // Charges and products now stand at zero; account 12 holds the result on its credit side.
    EXPECT_EQ(books.rows("select numcpte, sum(credit) - sum(debit) from mouvement group by numcpte order by numcpte"),
              QStringList({"101|1000", "12|670", "512|-1670", "606|0", "609|0", "706|0"}));

    // The balance sheet with a provisional result now finds none and shows the final one.
    engine->watch();
    const QStringList provisoire = clic(bilan);
    EXPECT_EQ(engine->steps().value(1), "insert MOUVEMENT (0, 0)");
    const QStringList final = clic({"bilanFinal", &TF_menu::bc_feBilan, {}, {}});
    EXPECT_EQ(comptesTries(provisoire), bilanExemple);
    EXPECT_EQ(final, provisoire);
}

// The year is closed on entries that all balance: while some dated up to the closing date
// do not, or have no line, the closing is refused with their list and writes nothing; once
// they are put right, it validates the whole year with its closing entries.
TEST_F(ExempleFinExercice, RegroupementIsRefusedWhileEntriesOfTheYearCannotBeValidated)
{
    ecrire({"insert into ecriture values (7, '2024-08-01', 'Achat')", "insert into mouvement values (7, '606', 10, 0)",
            "insert into ecriture values (8, '2024-09-01', 'A saisir')",
            "insert into ecriture values (9, '2025-01-15', 'Achat de l''an prochain')",
            "insert into mouvement values (9, '606', 10, 0)"});
    const QStringList livresAvant = livres();
    // Unbalanced too, but after the closing date: not the closed year's to hold back.
    const QString apresCloture = QStringLiteral("confirm: Une écriture est datée après le 31/12/2024, date de clôture "
                                                "(l'écriture 9, du 15/01/2025) : elle comptera dans l'exercice qui se "
                                                "clôt. Continuer ?");
    clic(regroupement);
    EXPECT_EQ(dialogs.shown,
              QStringList({"confirm: " + questionRegroupement, apresCloture,
                           "error: Regroupement impossible : les écritures datées jusqu'au 31/12/2024 doivent toutes "
                           "pouvoir être validées, et celles-ci ne le peuvent pas :\n"
                           "- L'écriture 7 du 01/08/2024 n'est pas équilibrée : débit 10,00 F, crédit 0,00 F.\n"
                           "- L'écriture 8 du 01/09/2024 n'a pas de mouvement."}));
    EXPECT_EQ(livres(), livresAvant);

    ecrire({"insert into mouvement values (7, '512', 0, 10)", "delete from ecriture where numecr = 8"});
    dialogs.shown.clear();
    clic(regroupement);
    EXPECT_EQ(dialogs.shown, QStringList({"confirm: " + questionRegroupement, apresCloture}));
    // The year's five entries and the two closing ones; the next year's stays open.
    EXPECT_EQ(books.rows("select numecr from ecriture e where not exists "
                         "(select 1 from validation v where v.numecr = e.numecr)"),
              QStringList{"9"});
    EXPECT_EQ(books.scalar("select count(*) from validation").toInt(), 7);
}

// The closing entries are validated with their year, and the year's entries with them: the
// bookkeeper who opens the closing's negative line in the entry window finds it shown as it
// stands, with the day of its validation, and nothing of it can be typed over, added or
// deleted.
TEST_F(ExempleFinExercice, TheClosingEntriesAreShownValidatedAndReadOnlyInTheEntryWindow)
{
    // The window open on the year's first entry while the year is closed shows it validated
    // at once.
    F_ecriture = ui::Form::create<TF_ecriture>(nullptr);
    QTest::mouseClick(F_menu->bc_ecritures, Qt::LeftButton);
    ASSERT_EQ(F_ecriture->dbe_numEcr->text(), "1");
    EXPECT_FALSE(F_ecriture->lb_validee->isVisible());
    clic(regroupement);
    EXPECT_TRUE(F_ecriture->lb_validee->isVisible());
    EXPECT_TRUE(F_ecriture->dbe_libelleEcr->isReadOnly());
    QTest::mouseClick(F_menu->bc_ecritures, Qt::LeftButton);
    testsupport::press(F_ecriture->nv_ecriture, ui::DbNavigator::Last);
    testsupport::press(F_ecriture->nv_ecriture, ui::DbNavigator::Prior);
    ASSERT_EQ(F_ecriture->dbe_libelleEcr->text(), Regroupements::libelleCharges);
    // The lines by increasing credit: the rebate's negative credit comes first.
    ASSERT_EQ(F_ecriture->DBCtrlGrid1->panelTexts(0), QStringList({"609 — Rabais sur achats", "", "-  20,00 F"}));
    EXPECT_TRUE(F_ecriture->lb_validee->isVisible());
    EXPECT_EQ(F_ecriture->lb_validee->text(), "Validée le " + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    auto* credit = F_ecriture->DBCtrlGrid1->findChildren<ui::DbEdit*>(QStringLiteral("dbe_creditMvt")).value(0);
    EXPECT_TRUE(credit->isReadOnly());
    EXPECT_TRUE(F_ecriture->dbe_libelleEcr->isReadOnly());
    dialogs.shown.clear();
    testsupport::type(credit, QStringLiteral("-30,00"));
    EXPECT_EQ(F_ecriture->DBCtrlGrid1->panelTexts(0), QStringList({"609 — Rabais sur achats", "", "-  20,00 F"}));
    EXPECT_EQ(F_ecriture->mouvement->ensembleCourant()->state(), data::Dataset::State::Browse);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
    for (auto b : {ui::DbNavigator::Insert, ui::DbNavigator::Edit, ui::DbNavigator::Delete}) {
        EXPECT_FALSE(F_ecriture->nv_mouvement->button(b)->isEnabled()) << b;
        EXPECT_EQ(F_ecriture->nv_ecriture->button(b)->isEnabled(), b == ui::DbNavigator::Insert) << b;
    }
    EXPECT_EQ(journal(), journalExemple + regroupementExemple);
    EXPECT_EQ(totaux(), sommesDesMouvements());
    F_ecriture->free();
    F_ecriture = nullptr;
}

// A failure at any step of the work, each write or the commit, stops the action with its
// error shown and leaves the books exactly as they were; once nothing fails, the action
// does all its work.
TEST_F(ExempleFinExercice, AFailureAtAnyStepLeavesTheBooksAsTheyWere)
{
    struct Cas {
        Action action;
        QStringList journalApres;
        bool archive;  // the reopening archives the year first, and says where
    };
    const Cas cas[] = {
        {bilan, journalExemple, false},
        {regroupement, journalExemple + regroupementExemple, false},
        {reouverture,
         {"Réouverture des comptes|101|0|1000", "Réouverture des comptes|512|1670|0", "Réouverture des comptes|606|250|0",
          "Réouverture des comptes|609|0|20", "Réouverture des comptes|706|0|900"},
         true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.action.nom);
        const QStringList confirmation = c.action.question.isEmpty() ? QStringList() : QStringList{"confirm: " + c.action.question};
        int pannes = 0;
        QStringList nouvelleArchive;
        for (int pas = 1; pas < 20; ++pas) {
            SCOPED_TRACE(pas);
            dialogs.shown.clear();
            engine->failAt(pas);
            const QStringList dejaLa = archives();
            clic(c.action);
            nouvelleArchive = archives();
            for (const QString& dossier : dejaLa)
                nouvelleArchive.removeAll(dossier);
            if (!engine->failed())
                break;
            ++pannes;
            // The archive's backup is the reopening's first step. Whatever step fails, no
            // archive is left: the year it would say was closed stays in the books.
            const bool archiveEnPanne = c.archive && pas == 1;
            EXPECT_EQ(dialogs.shown, confirmation + QStringList{"error: " + (archiveEnPanne ? archiveRefusee : QString())
                                                                + FaultyEngine::failure});
            EXPECT_TRUE(nouvelleArchive.isEmpty()) << nouvelleArchive.join(' ').toStdString();
            EXPECT_EQ(livres(), avant);
        }
        EXPECT_EQ(dialogs.shown,
                  confirmation + (c.archive ? QStringList{reouvertureFaite(nouvelleArchive.value(0))} : QStringList()));
        EXPECT_EQ(pannes, engine->steps().size()) << engine->steps().join('\n').toStdString();
        EXPECT_EQ(journal(), c.journalApres);
        EXPECT_EQ(totaux(), sommesDesMouvements());
        remettreExemple();
        ASSERT_EQ(livres(), avant);
    }
}

// The audit file of the year shows the charges and products as the year left them: the
// closing entries are not in it. Once the books are reopened, the next year's file starts
// with the reopening entry, the result on account 12 written 120 as the file wants.
TEST_F(ExempleFinExercice, TheAuditFileLeavesTheClosingOutAndTheNextYearsStartsWithTheReopening)
{
    clic(regroupement);
    const QString fec = exporter();
    EXPECT_EQ(dialogs.shown.last(), "message: FEC écrit dans " + fec + " : 4 écritures, 8 lignes.");
    EXPECT_EQ(LectureFec(fec).lignes, valideesCeJour(fecExemple));

    clic(reouverture);
    dialogs.shown.clear();
    // Under the past year's closing date, the new year's file is told to hold nothing of
    // that year.
    exporter();
    EXPECT_EQ(dialogs.shown, QStringList({"confirm: Aucune écriture n'est datée du 31/12/2024 ou avant : l'exercice qui "
                                          "se clôt ce jour-là n'en compte aucune. Continuer ?",
                                          "confirm: Le fichier " + fec + " existe déjà : le remplacer ?",
                                          "message: FEC écrit dans " + fec + " : 1 écriture, 3 lignes."}));
    const QString jour = QStringLiteral("20250101");
    const QString libelle = QStringLiteral("Réouverture des comptes");
    EXPECT_EQ(LectureFec(fec).lignes,
              QStringList({ligneFec(7, jour, "512", "Banque", libelle, "1670,00", "0,00"),
                           ligneFec(7, jour, "120", "Résultat de l'exercice", libelle, "0,00", "670,00"),
                           ligneFec(7, jour, "101", "Capital", libelle, "0,00", "1000,00")}));
}

// Before the purge, the year goes to a dated folder of the archives: its audit file, and a
// backup of the whole books that gbak restores into the books as they were, closing marks
// included.
TEST_F(ExempleFinExercice, ReouvertureArchivesTheYearAsItStoodBeforeThePurge)
{
    clic(regroupement);
    clic(reouverture);
    ASSERT_EQ(archives().size(), 1);
    const QDir archive(archives()[0]);
    EXPECT_TRUE(archive.dirName().startsWith(QStringLiteral("exercice-20241231-archive-"))) << archive.dirName().toStdString();
    EXPECT_EQ(archive.entryList(QDir::Files, QDir::Name), QStringList({nomFec, ArchiveExercice::nomSauvegarde}));
    EXPECT_EQ(LectureFec(archive.filePath(nomFec)).lignes, valideesCeJour(fecExemple));

    const auto restauree = restaurer(archive.filePath(ArchiveExercice::nomSauvegarde));
    ASSERT_TRUE(restauree->livres.isOpen());
    data::Connection& lue = restauree->livres;
    EXPECT_EQ(journalDe(lue), journalExemple + regroupementExemple);
    EXPECT_EQ(testsupport::rowsOf(lue, "select numecr from regroupement order by numecr"), QStringList({"5", "6"}));
}

// When the archive cannot be written whole, the reopening says why and deletes nothing;
// no half archive is left. Books the audit file cannot describe are told with what is
// wrong, and the user who answers "Annuler" leaves them whole too.
TEST_F(ExempleFinExercice, AnArchiveThatCannotBeWrittenLeavesTheBooksWhole)
{
    const struct {
        const char* cas;
        std::function<void()> preparer;
        QStringList dit;  // after the confirmation of the reopening
    } cas[] = {
        {"the archives' folder cannot be made",
         [] {
             QDir().mkpath(QFileInfo(ArchiveExercice::racine()).path());
             QFile occupe(ArchiveExercice::racine());
             occupe.open(QIODevice::WriteOnly);
         },
         {"error: " + archiveRefusee + "Le dossier des archives " + ArchiveExercice::racine() + " n'a pu être créé."}},
        {"an entry without a date, the reopening cancelled",
         [this] {
             ecrire({"update ecriture set dateecr = null where numecr = 3"});
             dialogs.answer({true, false});
         },
         {"confirm: " + questionSansFec.arg("- L'écriture 3 n'a pas de date."), "message: Réouverture annulée"}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        c.preparer();
        const QStringList avantReouverture = livres();
        dialogs.shown.clear();
        engine->watch();
        clic(reouverture);
        EXPECT_EQ(dialogs.shown, QStringList{"confirm: " + questionReouverture} + c.dit);
        EXPECT_TRUE(engine->steps().isEmpty()) << engine->steps().join('\n').toStdString();
        EXPECT_EQ(livres(), avantReouverture);
        EXPECT_TRUE(archives().isEmpty());
        QFile::remove(ArchiveExercice::racine());
    }
}

namespace {

// What the user types into the dialog of the closing date before clicking "OK", as
// remplir types it.
struct Saisie {
    QString siren;
    QString date;
};

// The dialog as one of the three actions asks it, and what the user does in it.
struct CasDialogue {
    const char* cas;
    Action action;  // bilan stands for "Fichier", "Exporter le FEC…"
    std::vector<Saisie> saisies;
    std::vector<bool> reponses;  // to the confirmations, the action's own first
    bool annuler;                // "Annuler" clicked at the end
    QStringList dit;             // what the program shows, the action's own confirmation first
    QStringList fait;            // the files written, or the closing entries' dates
};

const QString apresLe3004 =
    QStringLiteral("confirm: 2 écritures sont datées après le 30/04/2024, date de clôture (la première, l'écriture 3, du "
                   "20/05/2024) : elles compteront dans l'exercice qui se clôt. Continuer ?");

} // namespace

// The dialog offers the end of the year the books hold, whatever year it is now, and takes
// no SIREN for books without one, naming the audit file without it; a SIREN typed must be
// one. A closing date that leaves entries after it, or none before it, is told and asked:
// "OK" takes it, "Annuler" leaves it to be typed again.
TEST_F(ExempleFinExercice, TheClosingDateOfferedAndTypedAndTheSirenThatMayBeLeftOut)
{
    const Action exporterFec{"export", nullptr, {}, {}};
    // What the action says once done, of the file or the archive it wrote.
    const QString ecrit = QStringLiteral("message: FEC écrit dans %1 : 4 écritures, 8 lignes.");
    const QString faite = reouvertureFaite(QStringLiteral("%1"));
    const QString sirenFaux =
        QStringLiteral("error: Le SIREN 123456789 n'est pas valide : son dernier chiffre n'est pas sa clé de contrôle.");
    const CasDialogue cas[] = {
        {"the date offered, an export", exporterFec, {{siren, {}}}, {}, false, {ecrit},
         {"123456782FEC20241231.txt"}},
        {"no SIREN, an export", exporterFec, {{{}, {}}}, {}, false, {ecrit}, {"FEC20241231.txt"}},
        {"no SIREN, an archive", reouverture, {{{}, {}}}, {}, false, {"confirm: " + questionReouverture, faite},
         {"exercice-20241231|FEC20241231.txt|sauvegarde.fbk"}},
        {"spaces for a SIREN", exporterFec, {{"   ", {}}}, {}, false, {ecrit}, {"FEC20241231.txt"}},
        {"a wrong SIREN, then none", exporterFec, {{"123456789", {}}, {{}, {}}}, {}, false,
         {sirenFaux, ecrit}, {"FEC20241231.txt"}},
        {"a wrong SIREN, then cancelled", reouverture, {{"123456789", {}}}, {}, true,
         {"confirm: " + questionReouverture, sirenFaux, "message: Réouverture annulée"}, {}},
        {"entries after the date, taken", exporterFec, {{siren, "30/04/2024"}}, {true}, false,
         {apresLe3004, ecrit}, {"123456782FEC20240430.txt"}},
        {"entries after the date, typed again", exporterFec, {{siren, "30/04/2024"}, {siren, "30/06/2024"}}, {false}, false,
         {apresLe3004, ecrit}, {"123456782FEC20240630.txt"}},
        {"one entry after the date", exporterFec, {{siren, "31/05/2024"}}, {true}, false,
         {"confirm: Une écriture est datée après le 31/05/2024, date de clôture (l'écriture 4, du 30/06/2024) : elle "
          "comptera dans l'exercice qui se clôt. Continuer ?",
          ecrit},
         {"123456782FEC20240531.txt"}},
        {"no entry on or before the date", reouverture, {{siren, "31/12/2023"}}, {true, true}, false,
         {"confirm: " + questionReouverture,
          "confirm: Aucune écriture n'est datée du 31/12/2023 ou avant : l'exercice qui se clôt ce jour-là n'en compte "
          "aucune. Continuer ?",
          faite},
         {"exercice-20231231|123456782FEC20231231.txt|sauvegarde.fbk"}},
        {"entries after the date of the archive, cancelled", reouverture, {{siren, "30/04/2024"}}, {true, false}, true,
         {"confirm: " + questionReouverture, apresLe3004, "message: Réouverture annulée"}, {}},
        {"the closing entries' date typed", regroupement, {{{}, "30/06/2024"}}, {}, false,
         {"confirm: " + questionRegroupement}, {"2024-06-30", "2024-06-30"}},
        {"the closing entries' date offered", regroupement, {{{}, {}}}, {}, false, {"confirm: " + questionRegroupement},
         {"2024-12-31", "2024-12-31"}},
        {"the closing entries' date before entries, cancelled", regroupement, {{{}, "30/04/2024"}}, {true, false}, true,
         {"confirm: " + questionRegroupement, apresLe3004, "message: Regroupement annulé"}, {}},
        {"an impossible date, then the right one", regroupement, {{{}, "31/02/2024"}, {{}, "31/12/2024"}}, {}, false,
         {"confirm: " + questionRegroupement,
          "error: La date de clôture « 31/02/2024 » n'est pas une date (jj/mm/aaaa attendu)."},
         {"2024-12-31", "2024-12-31"}},
    };
    for (const CasDialogue& c : cas) {
        SCOPED_TRACE(c.cas);
        remettreExemple();
        QDir(ArchiveExercice::racine()).removeRecursively();
        for (const QString& f : QDir(exports.path()).entryList(QDir::Files))
            QFile::remove(QDir(exports.path()).filePath(f));
        dialogs.shown.clear();
        for (const bool r : c.reponses)
            dialogs.answer({r});
        bool resteOuvert = false;
        repondre = [&](TF_exportFec& demande) {
            EXPECT_EQ(demande.ed_dateCloture->text(), "31/12/2024");
            EXPECT_EQ(demande.ed_siren == nullptr, c.action.bouton == regroupement.bouton);
            for (const Saisie& saisie : c.saisies)
                remplir(demande, saisie.siren, saisie.date);
            resteOuvert = demande.isVisible();
            if (c.annuler)
                QTest::mouseClick(demande.bc_annuler, Qt::LeftButton);
        };
        if (c.action.bouton)
            clic(c.action);
        else
            exporter();
        EXPECT_EQ(resteOuvert, c.annuler);

        QStringList fait;
        QString ou;
        if (c.action.bouton == regroupement.bouton) {
            fait = books.rows("select e.dateecr from ecriture e join regroupement r on r.numecr = e.numecr order by e.numecr");
        } else if (c.action.bouton) {
            for (const QString& dossier : archives()) {
                ou = dossier;
                fait << (QStringList{QDir(dossier).dirName().section(u'-', 0, 1)}
                         + QDir(dossier).entryList(QDir::Files, QDir::Name))
                            .join(u'|');
            }
        } else {
            fait = QDir(exports.path()).entryList(QDir::Files);
            if (!fait.isEmpty())
                ou = QDir(exports.path()).filePath(fait[0]);
        }
        EXPECT_EQ(fait, c.fait);
        QStringList attendu = c.dit;
        for (QString& texte : attendu)
            if (texte.contains("%1"))
                texte = texte.arg(ou);
        EXPECT_EQ(dialogs.shown, attendu);
    }
}

// Books the audit file cannot describe (an entry without a label, an account outside the
// chart) are told with the list of what is wrong; the user who reopens them anyway gets an
// archive of the backup, written before anything is deleted, and of that list beside it. A
// backup that fails then deletes nothing.
TEST_F(ExempleFinExercice, BooksTheAuditFileCannotDescribeAreReopenedAnywayWithTheirBackupAndTheList)
{
    ecrire({"update ecriture set libelleecr = null where numecr = 2", "insert into ecriture values (9, '2024-08-01', 'Prêt')",
            "insert into mouvement values (9, '512', 5, 0)", "insert into mouvement values (9, '708', 0, 5)"});
    const QStringList avantReouverture = livres();
    const QStringList journalAvant = journal();
    const QString liste = QStringLiteral("- L'écriture 2 n'a pas de libellé.\n- Le compte 708 (écriture 9) n'est pas au "
                                         "plan de comptes : le FEC demande son intitulé.");
    const QStringList demande = {"confirm: " + questionReouverture, "confirm: " + questionSansFec.arg(liste)};

    engine->failAt(1);
    clic(reouverture);
    EXPECT_EQ(dialogs.shown, demande + QStringList{"error: " + archiveRefusee + FaultyEngine::failure});
    EXPECT_EQ(livres(), avantReouverture);
    EXPECT_TRUE(archives().isEmpty());

    dialogs.shown.clear();
    engine->watch();
    clic(reouverture);
    ASSERT_EQ(archives().size(), 1);
    const QDir archive(archives()[0]);
    EXPECT_EQ(dialogs.shown, demande + QStringList{"message: Réouverture faite. L'exercice clos est archivé dans "
                                                   + archive.path() + " : une sauvegarde des livres, et dans "
                                                   + ArchiveExercice::nomProblemes + " ce que son FEC ne pouvait décrire."});
    EXPECT_EQ(engine->steps().value(0), "backup");
    EXPECT_EQ(archive.entryList(QDir::Files, QDir::Name), QStringList({ArchiveExercice::nomProblemes, ArchiveExercice::nomSauvegarde}));
    QFile problemes(archive.filePath(ArchiveExercice::nomProblemes));
    ASSERT_TRUE(problemes.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(problemes.readAll()),
              "Le FEC de l'exercice clos le 31/12/2024 n'a pas été écrit : les livres tiennent ce qu'il ne peut décrire. "
              "La sauvegarde sauvegarde.fbk garde les livres tels qu'ils étaient.\n" + liste + "\n");
    EXPECT_EQ(reports(journal()), QStringList({"Réouverture des comptes|101|0|1000", "Réouverture des comptes|512|1675|0",
                                               "Réouverture des comptes|606|250|0", "Réouverture des comptes|609|0|20",
                                               "Réouverture des comptes|706|0|900", "Réouverture des comptes|708|0|5"}));

    const auto restauree = restaurer(archive.filePath(ArchiveExercice::nomSauvegarde));
    ASSERT_TRUE(restauree->livres.isOpen());
    data::Connection& lue = restauree->livres;
    EXPECT_EQ(journalDe(lue), journalAvant);
}

// Two year-ends one after the other, on books whose chart holds account 12 or lacks it
// (the closing then offers to make it), kept by a business with its SIREN or by an
// association without one, with amounts below the cent and a reversal: each year's
// closing date is offered from the books, "Vérifier l'écriture" and the audit file agree
// on the entry of half cents, and each archive holds the year's audit file, read back.
TEST_F(FinExercice, TwoYearEndsInARowWithOrWithoutAccount12)
{
    struct Cas {
        const char* cas;
        bool compte12;
        QString siren;
    };
    for (const Cas& c : {Cas{"account 12 in the chart, a SIREN", true, siren}, Cas{"no account 12, no SIREN", false, {}}}) {
        SCOPED_TRACE(c.cas);
        // The example's year, its purchases made of two half cents.
        remettreExemple();
        ecrire({"delete from regroupement", "insert into compte values ('6063', 'Fournitures d''entretien', 3)",
                "insert into compte values ('627', 'Services bancaires', 3)", "delete from mouvement where numecr = 3",
                "insert into mouvement values (3, '606', 0.005, 0)", "insert into mouvement values (3, '6063', 0.005, 0)",
                "insert into mouvement values (3, '512', 0, 0.01)"});
        if (!c.compte12)
            ecrire({"delete from compte where numcpte = '12'"});
        QDir(ArchiveExercice::racine()).removeRecursively();
        dialogs.shown.clear();
        demarrer();
        F_ecriture = ui::Form::create<TF_ecriture>(nullptr);
        QString offerte;
        repondre = [&](TF_exportFec& demande) {
            offerte = demande.ed_dateCloture->text();
            remplir(demande, c.siren, {});
        };
        const QString fecDe = c.siren + QStringLiteral("FEC%1.txt");
        // One year-end through the menu, the date offered taken each time; gives the archive.
        const auto finDAnnee = [&](const QString& cloture) {
            dialogs.shown.clear();
            offerte.clear();
            clic(regroupement);
            EXPECT_EQ(offerte, cloture);
            const QStringList dejaLa = archives();
            offerte.clear();
            clic(reouverture);
            EXPECT_EQ(offerte, cloture);
            QStringList archive = archives();
            for (const QString& dossier : dejaLa)
                archive.removeAll(dossier);
            EXPECT_EQ(archive.size(), 1);
            return QDir(archive.value(0));
        };
        const auto lignesDe = [&](const QDir& archive, const QString& jour) {
            EXPECT_EQ(archive.entryList(QDir::Files, QDir::Name), QStringList({fecDe.arg(jour), ArchiveExercice::nomSauvegarde}));
            return LectureFec(archive.filePath(fecDe.arg(jour))).lignes;
        };

        QTest::mouseClick(F_menu->bc_ecritures, Qt::LeftButton);
        for (int i = 0; i < 2; ++i)
            testsupport::press(F_ecriture->nv_ecriture, ui::DbNavigator::Next);
        ASSERT_EQ(F_ecriture->dbe_libelleEcr->text(), "Achats");
        QTest::mouseClick(F_ecriture->bc_verifier, Qt::LeftButton);
        EXPECT_EQ(dialogs.shown, QStringList{"message: Ecriture correcte"});

        const QDir premiere = finDAnnee("31/12/2024");
        QStringList dit = {"confirm: " + questionRegroupement, "confirm: " + questionReouverture,
                           reouvertureFaite(premiere.path())};
        if (!c.compte12)
            dit.insert(1, "confirm: " + questionCompte12);
        EXPECT_EQ(dialogs.shown, dit);
        EXPECT_TRUE(premiere.dirName().startsWith("exercice-20241231-archive-")) << premiere.dirName().toStdString();
        EXPECT_EQ(lignesDe(premiere, "20241231"),
                  valideesCeJour(fecExemple.mid(0, 4)
                                 + QStringList({ligneFec(3, "20240520", "606", "Achats", "Achats", "0,00", "0,00"),
                                                ligneFec(3, "20240520", "6063", "Fournitures d'entretien", "Achats", "0,01",
                                                         "0,00"),
                                                ligneFec(3, "20240520", "512", "Banque", "Achats", "0,00", "0,01")})
                                 + fecExemple.mid(6)));
        EXPECT_EQ(books.rows("select intitulecpte, typecpte from compte where numcpte = '12'"),
                  QStringList{"Résultat de l'exercice|2"});
        EXPECT_EQ(books.rows("select dateecr, libelleecr from ecriture"), QStringList{"2025-01-01|Réouverture des comptes"});
        const int n = books.scalar("select numecr from ecriture").toInt();
        EXPECT_EQ(journal(), QStringList({"Réouverture des comptes|101|0|1000", "Réouverture des comptes|12|0|919.99",
                                          "Réouverture des comptes|512|1919.99|0"}));

        // The second year: sales, half cents again, and bank charges cancelled by a reversal.
        for (const auto& [date, libelle, lignes] :
             std::initializer_list<std::tuple<const char*, const char*, std::vector<const char*>>>{
                 {"2025-02-03", "Ventes", {"'512', 1200, 0", "'706', 0, 1200"}},
                 {"2025-04-15", "Fournitures", {"'606', 0.005, 0", "'6063', 0.005, 0", "'512', 0, 0.01"}},
                 {"2025-05-02", "Frais bancaires", {"'627', 2.5, 0", "'512', 0, 2.5"}},
                 {"2025-05-03", "Annulation des frais", {"'627', -2.5, 0", "'512', 0, -2.5"}}}) {
            const int numEcr = books.scalar("select idnew from idnouvelleecr").toInt();
            books.exec(QStringLiteral("insert into ecriture values (%1, '%2', '%3')")
                           .arg(numEcr)
                           .arg(QLatin1String(date), QLatin1String(libelle)));
            for (const char* ligne : lignes)
                books.exec(QStringLiteral("insert into mouvement values (%1, %2)").arg(numEcr).arg(QLatin1String(ligne)));
        }
        const QString libelle = QStringLiteral("Réouverture des comptes");
        const QStringList secondeAnnee = {
            ligneFec(n, "20250101", "512", "Banque", libelle, "1919,99", "0,00"),
            ligneFec(n, "20250101", "120", "Résultat de l'exercice", libelle, "0,00", "919,99"),
            ligneFec(n, "20250101", "101", "Capital", libelle, "0,00", "1000,00"),
            ligneFec(n + 1, "20250203", "512", "Banque", "Ventes", "1200,00", "0,00"),
            ligneFec(n + 1, "20250203", "706", "Ventes", "Ventes", "0,00", "1200,00"),
            ligneFec(n + 2, "20250415", "606", "Achats", "Fournitures", "0,00", "0,00"),
            ligneFec(n + 2, "20250415", "6063", "Fournitures d'entretien", "Fournitures", "0,01", "0,00"),
            ligneFec(n + 2, "20250415", "512", "Banque", "Fournitures", "0,00", "0,01"),
            ligneFec(n + 3, "20250502", "627", "Services bancaires", "Frais bancaires", "2,50", "0,00"),
            ligneFec(n + 3, "20250502", "512", "Banque", "Frais bancaires", "0,00", "2,50"),
            ligneFec(n + 4, "20250503", "512", "Banque", "Annulation des frais", "0,00", "-2,50"),
            ligneFec(n + 4, "20250503", "627", "Services bancaires", "Annulation des frais", "-2,50", "0,00"),
        };
        // The year's audit file before its end, then its archive at its end.
        dialogs.shown.clear();
        const QString exporte = QDir(exports.path()).filePath(fecDe.arg("20251231"));
        QFile::remove(exporte);
        offerte.clear();
        exporter();
        EXPECT_EQ(offerte, "31/12/2025");
        EXPECT_EQ(dialogs.shown, QStringList{"message: FEC écrit dans " + exporte + " : 5 écritures, 12 lignes."});
        EXPECT_EQ(LectureFec(exporte).lignes, secondeAnnee);

        const QDir seconde = finDAnnee("31/12/2025");
        EXPECT_EQ(dialogs.shown, QStringList({"confirm: " + questionRegroupement, "confirm: " + questionReouverture,
                                              reouvertureFaite(seconde.path())}));
        EXPECT_EQ(lignesDe(seconde, "20251231"), valideesCeJour(secondeAnnee));
        EXPECT_EQ(books.rows("select dateecr, libelleecr from ecriture"), QStringList{"2026-01-01|Réouverture des comptes"});
        EXPECT_EQ(reports(journal()), QStringList({"Réouverture des comptes|101|0|1000", "Réouverture des comptes|12|0|2119.98",
                                                   "Réouverture des comptes|512|3119.98|0"}));
        EXPECT_EQ(totaux(), sommesDesMouvements());
        F_ecriture->free();
        F_ecriture = nullptr;
        arreter();
    }
}

// Without account 12 in the chart, no report would show the result the closing writes on
// it: the closing says so, and the user who does not have it made cancels the closing.
TEST_F(ExempleFinExercice, AClosingWithoutAccount12ThatTheUserWillNotHaveMadeWritesNothing)
{
    ecrire({"delete from compte where numcpte = '12'"});
    const QStringList avantRegroupement = livres();
    dialogs.answer({true, false});
    engine->watch();
    clic(regroupement);
    EXPECT_EQ(dialogs.shown, QStringList({"confirm: " + questionRegroupement, "confirm: " + questionCompte12,
                                          "message: Regroupement annulé"}));
    EXPECT_TRUE(engine->steps().isEmpty()) << engine->steps().join('\n').toStdString();
    EXPECT_EQ(livres(), avantRegroupement);
}

// A year that closes on the 30th of June: the date typed for the closing entries is the
// one offered to the reopening, which dates the new year's entry the 1st of July; from
// there the books are offered the 30th of June of the next year.
TEST_F(ExempleFinExercice, AYearClosedOnTheThirtiethOfJuneIsOfferedThatDateEachTime)
{
    QStringList offertes;
    repondre = [&](TF_exportFec& demande) {
        offertes << demande.ed_dateCloture->text();
        // The closing entries' date typed, the other dates offered taken.
        remplir(demande, siren, demande.ed_siren ? QString() : QStringLiteral("30/06/2024"));
    };
    clic(regroupement);
    clic(reouverture);
    EXPECT_EQ(books.rows("select dateecr, libelleecr from ecriture"), QStringList{"2024-07-01|Réouverture des comptes"});
    exporter();
    EXPECT_EQ(offertes, QStringList({"31/12/2024", "30/06/2024", "30/06/2025"}));
    EXPECT_TRUE(QFile::exists(QDir(exports.path()).filePath("123456782FEC20250630.txt")));
}

// Books closed before the program marked its closing entries get their marks the first
// time the program needs them; an entry the user labelled alike, on other accounts, is
// no closing entry and stays in the audit file.
TEST_F(FinExercice, BooksMadeBeforeTheClosingMarksGetThemForTheClosingEntriesTheyHold)
{
    ecrire(exemple);
    ecrire({"drop table regroupement", "drop table versionlivres", "insert into ecriture values (5, '2025-01-10', 'Regroupement charges')",
            "insert into mouvement values (5, '606', 0, 250)", "insert into mouvement values (5, '609', 0, -20)",
            "insert into mouvement values (5, '12', 230, 0)",
            "insert into ecriture values (6, '2025-01-10', 'Regroupement produits')",
            "insert into mouvement values (6, '706', 900, 0)", "insert into mouvement values (6, '12', 0, 900)",
            "insert into ecriture values (8, '2025-01-11', 'Regroupement charges')",
            "insert into mouvement values (8, '512', 10, 0)", "insert into mouvement values (8, '706', 0, 10)"});
    demarrer();
    const QString fec = exporter();
    EXPECT_EQ(books.rows("select numecr from regroupement order by numecr"), QStringList({"5", "6"}));
    EXPECT_EQ(LectureFec(fec).lignes,
              fecExemple + QStringList({ligneFec(8, "20250111", "512", "Banque", "Regroupement charges", "10,00", "0,00"),
                                        ligneFec(8, "20250111", "706", "Ventes", "Regroupement charges", "0,00", "10,00")}));
}

TEST_F(FinExercice, OnEmptyBooksTheActionsStillWriteWhatTheyAlwaysWrite)
{
    demarrer();
    engine->watch();
    EXPECT_EQ(clic(bilan), QStringList{"Bilan"});
    EXPECT_EQ(engine->steps().value(1), "insert MOUVEMENT (0, 0)");
    EXPECT_TRUE(livres().isEmpty());

    clic(regroupement);
    EXPECT_EQ(journal(), QStringList({"Regroupement charges|12|0|0", "Regroupement produits|12|0|0"}));
    clic(reouverture);
    EXPECT_EQ(journal(), QStringList{"Réouverture des comptes|null|null|null"});
    ASSERT_EQ(archives().size(), 1);
    // Each closing date is told to close a year without entries; the chart without account
    // 12 is told too, and the account made.
    const QString sansEcriture = QStringLiteral("confirm: Aucune écriture n'est datée du 31/12/2024 ou avant : "
                                                "l'exercice qui se clôt ce jour-là n'en compte aucune. Continuer ?");
    EXPECT_EQ(dialogs.shown, QStringList({"confirm: " + questionRegroupement, sansEcriture, "confirm: " + questionCompte12,
                                          "confirm: " + questionReouverture, sansEcriture, reouvertureFaite(archives()[0])}));
    EXPECT_EQ(LectureFec(QDir(archives()[0]).filePath(nomFec)).lignes, QStringList());
}

// Every charges account gets its closing movement, one without movements a movement of 0;
// the amounts are rounded to the ten-thousandth, the tie to the even digit, and account 12
// takes their exact sum; a second closing of the same year is refused by the books, which
// closed it to new entries with the first. The year's entry, balanced to
// the ten-thousandth, is written to the cent in the archived audit file with the cent its
// rounding lost on the line the rounding moved most, so that it balances there too.
TEST_F(FinExercice, ClosingClearsEveryAccountOfItsTypeToTheTenThousandth)
{
    ecrire({"insert into compte values ('12', 'Résultat de l''exercice', 2)",
            "insert into compte values ('601', 'Fournitures', 3)", "insert into compte values ('606', 'Achats', 3)",
            "insert into compte values ('607', 'Marchandises', 3)", "insert into compte values ('706', 'Ventes', 4)",
            "insert into compte values ('512', 'Banque', 1)", "insert into ecriture values (1, '2024-02-01', 'Achats')",
            "insert into mouvement values (1, '606', 0.03125, 0)", "insert into mouvement values (1, '607', 0.09375, 0)",
            "insert into mouvement values (1, '512', 0, 0.125)"});
    demarrer();
    clic(regroupement);
    dialogs.shown.clear();
    clic(regroupement);
    EXPECT_EQ(dialogs.shown, QStringList({"confirm: " + questionRegroupement,
                                          "error: Les écritures sont validées jusqu'au 31/12/2024 : une écriture ne peut "
                                          "plus être datée de ce jour ni d'avant"}));
    EXPECT_EQ(books.rows("select e.numecr, e.libelleecr, m.numcpte, m.debit, m.credit from ecriture e "
                         "join mouvement m on m.numecr = e.numecr where e.numecr > 1 order by e.numecr, m.numcpte"),
              QStringList({"2|Regroupement charges|12|0.125|0", "2|Regroupement charges|601|0|0",
                           "2|Regroupement charges|606|0|0.0312", "2|Regroupement charges|607|0|0.0938",
                           "3|Regroupement produits|12|0|0", "3|Regroupement produits|706|0|0"}));
    dialogs.shown.clear();
    clic(reouverture);
    ASSERT_EQ(archives().size(), 1);
    EXPECT_EQ(dialogs.shown, QStringList({"confirm: " + questionReouverture, reouvertureFaite(archives()[0])}));
    EXPECT_EQ(LectureFec(QDir(archives()[0]).filePath(nomFec)).lignes,
              valideesCeJour({ligneFec(1, "20240201", "606", "Achats", "Achats", "0,03", "0,00"),
                              ligneFec(1, "20240201", "607", "Marchandises", "Achats", "0,10", "0,00"),
                              ligneFec(1, "20240201", "512", "Banque", "Achats", "0,00", "0,13")}));
}

// A desk that loses its power in the middle of the work: the helper runs the action on
// the books and is killed right after the given step. Killed before its commit, the
// books are exactly as before; after it, exactly as the whole action leaves them. Either
// way the program opens them afterwards without a word and works on.
TEST_F(FinExercice, AKilledProgramLeavesTheBooksAsBeforeOrAsAfter)
{
    struct Cas {
        Action action;
        std::vector<int> tuesAvantLaValidation;  // after these writes
        int validation;                          // the commit's step
        QStringList journalApres;
    };
    const Cas cas[] = {
        // Entry 0 and its movement, the preview, then their two deletions.
        {bilan, {2, 3}, 5, journalExemple},
        // Each entry with its accounts' movements and that of account 12, their marks, then
        // the year's validation.
        {regroupement, {1, 4, 7, 8, 10}, 11, journalExemple + regroupementExemple},
        // The archive's backup, the year noted as archived, the entry, its five movements,
        // the movements' purge with its totals, the entries' purge.
        {reouverture, {1, 2, 5, 9, 10, 12}, 13,
         {"Réouverture des comptes|101|0|1000", "Réouverture des comptes|512|1670|0", "Réouverture des comptes|606|250|0",
          "Réouverture des comptes|609|0|20", "Réouverture des comptes|706|0|900"}},
    };
    ecrire(exemple);
    const QStringList avant = livres();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.action.nom);
        std::vector<int> pas = c.tuesAvantLaValidation;
        pas.push_back(c.validation);
        for (int k : pas) {
            SCOPED_TRACE(k);
            books.connection().close();
            QProcess enfant;
            enfant.setProcessChannelMode(QProcess::MergedChannels);
            enfant.start(QStringLiteral(FIN_EXERCICE_INTERROMPUE), {c.action.nom, QString::number(k)});
            ASSERT_TRUE(enfant.waitForFinished(120000)) << enfant.errorString().toStdString();
            const QString sortie = QString::fromUtf8(enfant.readAll());
            EXPECT_EQ(enfant.exitStatus(), QProcess::CrashExit) << enfant.exitCode() << sortie.toStdString();

            dialogs.shown.clear();
            demarrer();
            EXPECT_TRUE(A_compta->db->isOpen());
            EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
            books.connection().open();
            if (k < c.validation) {
                EXPECT_EQ(livres(), avant);
                clic(c.action);
            }
            EXPECT_EQ(journal(), c.journalApres);
            EXPECT_EQ(totaux(), sommesDesMouvements());
            arreter();
            remettreExemple();
        }
    }
}

namespace {

// Another desk on the same books, posting from a thread of its own: each post in a
// transaction of its own, as the entry window writes, its refusals kept in its words.
class AutreBureau {
public:
    // The connection is named and opened here, in the program's thread, whose lookups of
    // connections by name go on meanwhile.
    AutreBureau(const QString& livres, std::function<void(AutreBureau&)> travail)
    {
        connexion_.setDatabaseName(QStringLiteral("autreBureau"));
        connexion_.setParams({livres, QStringLiteral("SYSDBA"), QString()});
        connexion_.open();
        fil_ = std::thread([this, travail] { travail(*this); });
    }
    ~AutreBureau() { attendre(); }
    void attendre()
    {
        if (fil_.joinable())
            fil_.join();
    }

    // A sale of montant on entry numEcr: two lines, the bank's debit and the sales' credit.
    bool poster(int numEcr, double montant)
    {
        return essayer([&] {
            connexion_.execute(QStringLiteral("insert into mouvement values (?, '512', ?, 0)"), {numEcr, montant});
            connexion_.execute(QStringLiteral("insert into mouvement values (?, '706', 0, ?)"), {numEcr, montant});
        });
    }
    // A new entry of its own with such a sale; its number, or 0 when refused.
    int posterEcriture(double montant)
    {
        int numEcr = 0;
        const bool poste = essayer([&] {
            numEcr = connexion_.execute(QStringLiteral("select idnew from idnouvelleecr"))[0].toInt();
            connexion_.execute(QStringLiteral("insert into ecriture values (?, '2024-07-01', 'Vente du bureau B')"), {numEcr});
            connexion_.execute(QStringLiteral("insert into mouvement values (?, '512', ?, 0)"), {numEcr, montant});
            connexion_.execute(QStringLiteral("insert into mouvement values (?, '706', 0, ?)"), {numEcr, montant});
        });
        return poste ? numEcr : 0;
    }

    data::Connection& connexion() { return connexion_; }
    QStringList refus;

private:
    bool essayer(const std::function<void()>& ecrire)
    {
        try {
            data::Transaction t(connexion_);
            ecrire();
            t.commit();
            return true;
        } catch (const data::Error& e) {
            refus << e.message();
            return false;
        }
    }

    data::Connection connexion_;
    std::thread fil_;
};

} // namespace

// Another desk posts at the worst moments of the reopening: on an entry of the year and on
// an entry of its own, while the reopening begins, after its archive, after its entry,
// after it carried the balances. What it posted before the reopening began is carried and
// archived; what comes after waits for the reopening, then goes into the new year, or is
// refused in French when its entry was closed with the year. Nothing is lost, nothing
// counted without being archived.
TEST_F(ExempleFinExercice, UnAutreBureauQuiPosteAuPireMomentDeLaReouvertureNeLaissePerdreAucuneLigne)
{
    const QStringList reportsExemple = {"Réouverture des comptes|101|0|1000", "Réouverture des comptes|512|1670|0",
                                        "Réouverture des comptes|606|250|0", "Réouverture des comptes|609|0|20",
                                        "Réouverture des comptes|706|0|900"};
    struct Cas {
        const char* moment;
        int apres;  // the reopening's step after which the other desk posts; 0 while it begins
    };
    for (const Cas& c : {Cas{"while it begins", 0}, Cas{"after the archive", 1}, Cas{"after its entry", 2},
                         Cas{"after the balances carried", 7}}) {
        SCOPED_TRACE(c.moment);
        remettreExemple();
        dialogs.shown.clear();
        std::unique_ptr<AutreBureau> autre;
        int sienne = 0;
        bool surLAncienne = false;
        const auto poster = [&](AutreBureau& b) {
            surLAncienne = b.poster(2, 5);
            sienne = b.posterEcriture(7.5);
        };
        if (c.apres == 0) {
            // Its lines are written, not yet committed, when the reopening is asked for.
            autre = std::make_unique<AutreBureau>(books.path(), [&](AutreBureau& b) {
                data::Transaction t(b.connexion());
                b.connexion().execute(QStringLiteral("insert into mouvement values (2, '512', 5, 0)"));
                b.connexion().execute(QStringLiteral("insert into mouvement values (2, '706', 0, 5)"));
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                t.commit();
                surLAncienne = true;
                sienne = b.posterEcriture(7.5);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            engine->watch();
        } else {
            engine->meanwhileAfter(c.apres, [&] {
                autre = std::make_unique<AutreBureau>(books.path(), poster);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            });
        }
        const QStringList dejaLa = archives();
        clic(reouverture);
        autre->attendre();
        QStringList archive = archives();
        for (const QString& dossier : dejaLa)
            archive.removeAll(dossier);
        ASSERT_EQ(archive.size(), 1) << dialogs.shown.join('\n').toStdString();
        EXPECT_EQ(dialogs.shown, QStringList({"confirm: " + questionReouverture, reouvertureFaite(archive[0])}));

        const QStringList fec = LectureFec(QDir(archive[0]).filePath(nomFec)).lignes;
        EXPECT_EQ(reports(journal()), reportsDuFec(fec));
        QStringList attendu = fecExemple;
        if (c.apres == 0) {
            // Begun once the other desk had committed, the reopening carried and archived its lines.
            EXPECT_TRUE(surLAncienne);
            EXPECT_TRUE(autre->refus.isEmpty()) << autre->refus.join('\n').toStdString();
            attendu << ligneFec(2, "20240310", "512", "Banque", "Ventes", "5,00", "0,00")
                    << ligneFec(2, "20240310", "706", "Ventes", "Ventes", "0,00", "5,00");
        } else {
            EXPECT_EQ(reports(journal()), reportsExemple);
            EXPECT_FALSE(surLAncienne);
            EXPECT_EQ(autre->refus, QStringList{data::msg::missingReference});
        }
        std::sort(attendu.begin(), attendu.end());
        QStringList archivees = fec;
        std::sort(archivees.begin(), archivees.end());
        EXPECT_EQ(archivees, attendu);
        // The other desk's own entry is in the new year, whole.
        ASSERT_NE(sienne, 0);
        EXPECT_EQ(books.rows(QStringLiteral("select numcpte, debit, credit from mouvement where numecr = %1 order by numcpte")
                                 .arg(sienne)),
                  QStringList({"512|7.5|0", "706|0|7.5"}));
        EXPECT_EQ(totaux(), sommesDesMouvements());
    }
}

// Another desk posts entries without a pause through the whole reopening: the reopening
// completes, each of its posts waiting its turn; every entry it posted is either in the
// archive and carried, or in the new year, and none in both.
TEST_F(ExempleFinExercice, UnAutreBureauQuiPosteSansArretLaisseLaReouvertureSeFaireSansRienPerdre)
{
    std::atomic<bool> fini{false};
    std::vector<int> postees;
    AutreBureau autre(books.path(), [&](AutreBureau& b) {
        for (int i = 0; i < 2000 && !fini; ++i)
            if (const int numEcr = b.posterEcriture(1 + i % 9 * 0.25))
                postees.push_back(numEcr);
        for (int i = 0; i < 3; ++i)
            if (const int numEcr = b.posterEcriture(1))
                postees.push_back(numEcr);
    });
    while (books.scalar("select count(*) from ecriture").toInt() < 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    clic(reouverture);
    fini = true;
    autre.attendre();
    EXPECT_TRUE(autre.refus.isEmpty()) << autre.refus.join('\n').toStdString();
    ASSERT_EQ(archives().size(), 1) << dialogs.shown.join('\n').toStdString();
    EXPECT_EQ(dialogs.shown, QStringList({"confirm: " + questionReouverture, reouvertureFaite(archives()[0])}));

    const QStringList fec = LectureFec(QDir(archives()[0]).filePath(nomFec)).lignes;
    EXPECT_EQ(reports(journal()), reportsDuFec(fec));
    std::set<int> archivees;
    for (const QString& ligne : fec)
        if (ligne.section(u'|', 2, 2).toInt() > 4)
            archivees.insert(ligne.section(u'|', 2, 2).toInt());
    std::set<int> dansLesLivres;
    for (const QString& n : books.rows("select numecr from ecriture where libelleecr = 'Vente du bureau B'"))
        dansLesLivres.insert(n.toInt());
    std::set<int> partout = archivees;
    partout.insert(dansLesLivres.begin(), dansLesLivres.end());
    EXPECT_EQ(partout.size(), archivees.size() + dansLesLivres.size()) << "an entry both archived and still in the books";
    EXPECT_EQ(partout, std::set<int>(postees.begin(), postees.end()));
    EXPECT_FALSE(archivees.empty());
    EXPECT_FALSE(dansLesLivres.empty());
    EXPECT_EQ(totaux(), sommesDesMouvements());
}
