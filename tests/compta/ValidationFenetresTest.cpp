#include "FenetresCompta.h"

#include "Cu_ecriture.h"
#include "Cu_mouvement.h"
#include "ExportFec.h"
#include "Fu_demandeDate.h"
#include "Fu_menu.h"
#include "LectureFec.h"
#include "data/Dataset.h"
#include "data/Transaction.h"
#include "support/Isql.h"
#include "support/UserInput.h"
#include "support/WindowLayout.h"
#include "ui/DbNavigator.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <memory>
#include <thread>

using testsupport::choose;
using testsupport::press;
using testsupport::type;

namespace {

QString jourFr(const QDate& jour)
{
    return jour.toString(QStringLiteral("dd/MM/yyyy"));
}

const QString aujourdhui = jourFr(QDate::currentDate());

QString ecritureValidee(int numEcr)
{
    return QStringLiteral("L'écriture %1 est validée depuis le %2 : elle ne peut plus être modifiée ni supprimée. Pour la "
                          "corriger, extournez-la")
        .arg(numEcr)
        .arg(aujourdhui);
}

QString mouvementValide(int numEcr)
{
    return QStringLiteral("L'écriture %1 est validée depuis le %2 : ses mouvements ne peuvent plus être ajoutés, modifiés "
                          "ni supprimés. Pour la corriger, extournez-la")
        .arg(numEcr)
        .arg(aujourdhui);
}

const QString confirmationValidation =
    QStringLiteral("confirm: La validation est définitive : les écritures validées ne pourront plus être modifiées ni "
                   "supprimées, et aucune écriture ne pourra plus être datée du %1 ni d'avant. Valider ?");

// The books of a bookkeeper's spring: a sale, a purchase whose bank line was mistyped, an
// entry begun without lines, and a sale after the day to be validated.
class ValidationFenetres : public FenetresCompta {
protected:
    void SetUp() override
    {
        FenetresCompta::SetUp();
        F_menu = ui::Form::create<TF_menu>(nullptr);
    }
    void TearDown() override
    {
        if (F_menu)
            F_menu->free();
        F_menu = nullptr;
        FenetresCompta::TearDown();
    }

    void ecrireLivres(std::initializer_list<const char*> statements)
    {
        for (const char* sql : statements)
            books.exec(QString::fromUtf8(sql));
    }
    void ecrirePrintemps()
    {
        ecrireLivres({"insert into ecriture values (1, '2026-03-01', 'Vente')",
                      "insert into mouvement values (1, '512', 100.1235, 0)",
                      "insert into mouvement values (1, '706', 0, 100.1235)",
                      "insert into ecriture values (2, '2026-03-05', 'Achat')",
                      "insert into mouvement values (2, '606', 50, 0)", "insert into mouvement values (2, '512', 0, 40)",
                      "insert into ecriture values (3, '2026-03-10', 'A saisir')",
                      "insert into ecriture values (4, '2026-06-01', 'Vente de juin')",
                      "insert into mouvement values (4, '512', 30, 0)", "insert into mouvement values (4, '706', 0, 30)"});
    }

    // Answers the next date dialog with the text given, then "Annuler" if "OK" left it open;
    // the text it offered is kept in offerte.
    void repondreDate(const QString& texte)
    {
        QTimer::singleShot(0, QApplication::instance(), [this, texte] {
            auto* demande = qobject_cast<TF_demandeDate*>(QApplication::activeModalWidget());
            ASSERT_NE(demande, nullptr);
            offerte = demande->ed_date->text();
            demande->ed_date->setText(texte);
            QTest::mouseClick(demande->bc_ok, Qt::LeftButton);
            if (demande->isVisible())
                QTest::mouseClick(demande->bc_annuler, Qt::LeftButton);
        });
    }
    void valider(const QString& jusquau)
    {
        repondreDate(jusquau);
        F_menu->mn_validerEcritures->trigger();
    }
    // Shows the entry numEcr in the entry window, moving there with its navigator.
    void montrer(int numEcr)
    {
        A_compta->ecritures();
        if (F_ecriture->nv_ecriture->button(ui::DbNavigator::First)->isEnabled())
            press(F_ecriture->nv_ecriture, ui::DbNavigator::First);
        while (F_ecriture->dbe_numEcr->text() != QString::number(numEcr))
            press(F_ecriture->nv_ecriture, ui::DbNavigator::Next);
    }
    QStringList validation() { return books.rows("select numecr, datevalidation from validation order by numecr"); }

    QString offerte;
};

// The day offered is the end of the books' year once it is past (today when the year runs
// on past it); the validation is
// confirmed, then says how many entries it validated and which, dated up to the day, it
// left open and why, to the ten-thousandth.
TEST_F(ValidationFenetres, ValidatingSaysHowManyAndListsTheUnbalancedAndTheEmptyEntries)
{
    ecrirePrintemps();
    ecrireLivres({"insert into mouvement values (2, '512', 0, 9.9999)"});
    valider("31/03/2026");
    EXPECT_EQ(offerte, jourFr(std::min(QDate(2026, 12, 31), QDate::currentDate())));
    EXPECT_EQ(dialogs.shown,
              QStringList({confirmationValidation.arg("31/03/2026"),
                           "message: 1 écriture validée jusqu'au 31/03/2026.\nRestent ouvertes, à corriger puis valider :\n"
                           "- L'écriture 2 du 05/03/2026 n'est pas équilibrée : débit 50,00 F, crédit 49,9999 F.\n"
                           "- L'écriture 3 du 10/03/2026 n'a pas de mouvement."}));
    const QString jour = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_EQ(validation(), QStringList{"1|" + jour});
    EXPECT_EQ(books.rows("select jusquau from validationlivres"), QStringList{"2026-03-31"});

    // Once put right, they are validated in their turn, with the sale of June.
    ecrireLivres({"update mouvement set credit = 50 where numecr = 2 and credit = 40",
                  "delete from mouvement where numecr = 2 and credit = 9.9999", "delete from ecriture where numecr = 3"});
    dialogs.shown.clear();
    valider(aujourdhui);
    EXPECT_EQ(dialogs.shown, QStringList({confirmationValidation.arg(aujourdhui),
                                          "message: 2 écritures validées jusqu'au " + aujourdhui + "."}));
    EXPECT_EQ(validation(), QStringList({"1|" + jour, "2|" + jour, "4|" + jour}));
}

// A day to come, a text that is no date, or the confirmation declined validate nothing.
TEST_F(ValidationFenetres, ADayToComeOrADeclinedValidationValidatesNothing)
{
    ecrirePrintemps();
    const QString demain = jourFr(QDate::currentDate().addDays(1));
    valider(demain);
    EXPECT_EQ(dialogs.shown, QStringList{"error: Le " + demain + " est à venir : les écritures ne se valident que jusqu'à "
                                         "aujourd'hui, les jours à venir restant ouverts aux écritures."});
    dialogs.shown.clear();
    // Each of its uses lays the dialog out whole.
    for (const auto usage : {TF_demandeDate::Usage::Validation, TF_demandeDate::Usage::Extourne}) {
        TF_demandeDate demande(usage, QDate::currentDate());
        demande.show();
        testsupport::expectLaidOut(demande);
    }
    valider("31/02/2026");
    EXPECT_EQ(dialogs.shown, QStringList{"error: « 31/02/2026 » n'est pas une date (jj/mm/aaaa attendu)."});
    dialogs.shown.clear();
    dialogs.answer({false});
    valider("31/03/2026");
    EXPECT_EQ(dialogs.shown, QStringList({confirmationValidation.arg("31/03/2026"), "message: Validation annulée"}));
    EXPECT_TRUE(validation().isEmpty());
    EXPECT_TRUE(books.rows("select jusquau from validationlivres").isEmpty());
}

// Another desk was posting a line into the sale as the validation began: the validation
// waits for it, finds the sale no longer balanced and leaves it open, rather than validate
// it as it stood and let the line in after.
TEST_F(ValidationFenetres, ALinePostedMeanwhileByAnotherDeskIsWaitedForAndCounted)
{
    ecrirePrintemps();
    auto ligne = std::make_unique<data::Transaction>(books.connection());
    books.connection().execute(QStringLiteral("insert into mouvement values (1, '606', 5, 0)"));
    std::thread validerPlusTard([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ligne->commit();
    });
    valider("31/03/2026");
    validerPlusTard.join();
    EXPECT_EQ(dialogs.shown.value(1),
              "message: Aucune écriture validée jusqu'au 31/03/2026.\nRestent ouvertes, à corriger puis valider :\n"
              "- L'écriture 1 du 01/03/2026 n'est pas équilibrée : débit 105,1235 F, crédit 100,1235 F.\n"
              "- L'écriture 2 du 05/03/2026 n'est pas équilibrée : débit 50,00 F, crédit 40,00 F.\n"
              "- L'écriture 3 du 10/03/2026 n'a pas de mouvement.");
    EXPECT_TRUE(validation().isEmpty());
}

// A validated entry is shown as it stands with its validation day, as soon as it is
// validated, nothing of it to type over, add or delete; an open entry beside it stays as it always was, and a new entry may
// still be begun from the validated one.
TEST_F(ValidationFenetres, AValidatedEntryIsShownReadOnlyWithItsValidationDay)
{
    ecrirePrintemps();
    montrer(1);
    EXPECT_FALSE(F_ecriture->lb_validee->isVisible());
    EXPECT_FALSE(F_ecriture->dbe_libelleEcr->isReadOnly());
    // The window open meanwhile shows the entry validated at once.
    valider("31/03/2026");
    ASSERT_EQ(F_ecriture->dbe_numEcr->text(), "1");
    EXPECT_TRUE(F_ecriture->lb_validee->isVisible());
    EXPECT_EQ(F_ecriture->lb_validee->text(), "Validée le " + aujourdhui);
    // Read whole, not cut to the size of the empty label it was made, nor over the controls
    // beside it.
    EXPECT_GE(F_ecriture->lb_validee->width(), F_ecriture->lb_validee->sizeHint().width());
    testsupport::expectLaidOut(*F_ecriture);
    for (ui::DbEdit* edit : {F_ecriture->dbe_dateEcr, F_ecriture->dbe_libelleEcr, liveEdit("dbe_debitMvt"),
                             liveEdit("dbe_creditMvt")})
        EXPECT_TRUE(edit->isReadOnly()) << edit->objectName().toStdString();
    dialogs.shown.clear();
    type(F_ecriture->dbe_libelleEcr, "Vente corrigée");
    type(liveEdit("dbe_debitMvt"), "200");
    EXPECT_EQ(F_ecriture->dbe_libelleEcr->text(), "Vente");
    EXPECT_EQ(F_ecriture->ecriture->ensembleCourant()->state(), data::Dataset::State::Browse);
    EXPECT_EQ(F_ecriture->mouvement->ensembleCourant()->state(), data::Dataset::State::Browse);
    for (auto b : {ui::DbNavigator::Insert, ui::DbNavigator::Edit, ui::DbNavigator::Delete}) {
        EXPECT_FALSE(F_ecriture->nv_mouvement->button(b)->isEnabled()) << b;
        EXPECT_EQ(F_ecriture->nv_ecriture->button(b)->isEnabled(), b == ui::DbNavigator::Insert) << b;
    }
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();

    press(F_ecriture->nv_ecriture, ui::DbNavigator::Next);
    EXPECT_EQ(F_ecriture->dbe_numEcr->text(), "2");
    EXPECT_FALSE(F_ecriture->lb_validee->isVisible());
    EXPECT_FALSE(F_ecriture->dbe_libelleEcr->isReadOnly());
    EXPECT_FALSE(liveEdit("dbe_creditMvt")->isReadOnly());
    for (auto b : {ui::DbNavigator::Insert, ui::DbNavigator::Edit, ui::DbNavigator::Delete})
        EXPECT_TRUE(F_ecriture->nv_mouvement->button(b)->isEnabled()) << b;
    type(liveEdit("dbe_debitMvt"), "40");
    press(F_ecriture->nv_mouvement, ui::DbNavigator::Post);
    EXPECT_EQ(books.rows("select numcpte, debit, credit from mouvement where numecr = 2 order by numcpte"),
              QStringList({"512|0|40", "606|40|0"}));

    press(F_ecriture->nv_ecriture, ui::DbNavigator::Prior);
    press(F_ecriture->nv_ecriture, ui::DbNavigator::Insert);
    EXPECT_FALSE(F_ecriture->lb_validee->isVisible());
    EXPECT_FALSE(F_ecriture->dbe_libelleEcr->isReadOnly());
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
}

// Validated by another desk while the window shows the entry as open: whatever the user
// then changes of it is refused by the books, in French, and the entry stays as it was; so
// is a new entry dated in the days validated.
TEST_F(ValidationFenetres, WhatTheBooksRefuseReachesTheUserInFrench)
{
    ecrirePrintemps();
    montrer(1);
    ASSERT_FALSE(F_ecriture->dbe_libelleEcr->isReadOnly());
    books.connection().execute(QStringLiteral("execute procedure valider_ecritures('2026-03-31')"));
    const QStringList avant = books.rows("select * from ecriture order by numecr")
                              + books.rows("select * from mouvement order by numecr, numcpte");

    const struct Cas {
        const char* nom;
        std::function<void()> faire;
        QString refus;
    } cas[] = {
        {"the label", [&] { type(F_ecriture->dbe_libelleEcr, "Vente corrigée"); press(F_ecriture->nv_ecriture, ui::DbNavigator::Post); },
         ecritureValidee(1)},
        {"the date", [&] { type(F_ecriture->dbe_dateEcr, "02/03/2026"); press(F_ecriture->nv_ecriture, ui::DbNavigator::Post); },
         ecritureValidee(1)},
        {"a movement", [&] { type(liveEdit("dbe_creditMvt"), "90"); press(F_ecriture->nv_mouvement, ui::DbNavigator::Post); },
         mouvementValide(1)},
        {"a new line",
         [&] {
             press(F_ecriture->nv_mouvement, ui::DbNavigator::Insert);
             choose(liveCombo(), "606 — Achats");
             type(liveEdit("dbe_debitMvt"), "5");
             press(F_ecriture->nv_mouvement, ui::DbNavigator::Post);
         },
         mouvementValide(1)},
        {"a line deleted", [&] { press(F_ecriture->nv_mouvement, ui::DbNavigator::Delete); }, mouvementValide(1)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        dialogs.shown.clear();
        c.faire();
        EXPECT_EQ(dialogs.shown.filter(QStringLiteral("error: ")), QStringList{"error: " + c.refus});
        for (ui::DbNavigator* nv : {F_ecriture->nv_mouvement, F_ecriture->nv_ecriture})
            if (nv->button(ui::DbNavigator::Cancel)->isEnabled())
                press(nv, ui::DbNavigator::Cancel);
        EXPECT_EQ(books.rows("select * from ecriture order by numecr") + books.rows("select * from mouvement order by numecr, numcpte"),
                  avant);
    }

    dialogs.shown.clear();
    press(F_ecriture->nv_ecriture, ui::DbNavigator::Insert);
    type(F_ecriture->dbe_dateEcr, "31/03/2026");
    type(F_ecriture->dbe_libelleEcr, "Oubli de mars");
    press(F_ecriture->nv_ecriture, ui::DbNavigator::Post);
    EXPECT_EQ(dialogs.shown, QStringList{"error: Les écritures sont validées jusqu'au 31/03/2026 : une écriture ne peut "
                                         "plus être datée de ce jour ni d'avant"});
    EXPECT_EQ(books.scalar("select count(*) from ecriture").toInt(), 4);
    // Dated the day after, it is taken.
    type(F_ecriture->dbe_dateEcr, "01/04/2026");
    press(F_ecriture->nv_ecriture, ui::DbNavigator::Post);
    EXPECT_EQ(books.rows("select dateecr, libelleecr from ecriture where numecr > 4"), QStringList{"2026-04-01|Oubli de mars"});
}

// A validated entry is corrected by its reversal: a new entry dated as the user says,
// today unless told otherwise, with the same accounts and amounts on the other side to the
// ten-thousandth, shown in the window with its lines; validated in its turn, both give
// their validation day in the audit file, the entry not validated its own date.
TEST_F(ValidationFenetres, AValidatedEntryIsReversedAndBothGoToTheAuditFileWithTheirValidationDay)
{
    ecrireLivres({"insert into ecriture values (1, '2026-03-01', 'Vente')",
                  "insert into mouvement values (1, '512', 100.1235, 0)",
                  "insert into mouvement values (1, '706', 0, 100.1235)",
                  "insert into ecriture values (2, '2026-03-10', 'A saisir')",
                  "insert into ecriture values (3, '2026-03-12', 'Achat')",
                  "insert into mouvement values (3, '606', 12, 0)", "insert into mouvement values (3, '512', 0, 12)"});
    valider("01/03/2026");
    montrer(1);
    dialogs.shown.clear();
    repondreDate(aujourdhui);
    QTest::mouseClick(F_ecriture->bc_extourner, Qt::LeftButton);
    EXPECT_EQ(offerte, aujourdhui);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
    EXPECT_EQ(books.rows("select numecr, dateecr, libelleecr from ecriture where numecr > 3"),
              QStringList{"4|" + QDate::currentDate().toString(Qt::ISODate) + "|Extourne de l'écriture 1"});
    EXPECT_EQ(books.rows("select numcpte, dixmilliemes(debit), dixmilliemes(credit) from mouvement where numecr = 4 "
                         "order by numcpte"),
              QStringList({"512|0|1001235", "706|1001235|0"}));
    // The window shows the reversal, open, with its lines.
    EXPECT_EQ(F_ecriture->dbe_numEcr->text(), "4");
    EXPECT_EQ(F_ecriture->dbe_libelleEcr->text(), "Extourne de l'écriture 1");
    EXPECT_FALSE(F_ecriture->lb_validee->isVisible());
    EXPECT_EQ(F_ecriture->DBCtrlGrid1->panelTexts(0).value(0), "706 — Ventes");
    EXPECT_EQ(F_ecriture->DBCtrlGrid1->panelTexts(1).value(0), "512 — Banque");

    // An entry without lines has nothing to reverse; a reversal dated in the days
    // validated is refused by the books.
    press(F_ecriture->nv_ecriture, ui::DbNavigator::First);
    press(F_ecriture->nv_ecriture, ui::DbNavigator::Next);
    ASSERT_EQ(F_ecriture->dbe_numEcr->text(), "2");
    dialogs.shown.clear();
    repondreDate(aujourdhui);
    QTest::mouseClick(F_ecriture->bc_extourner, Qt::LeftButton);
    press(F_ecriture->nv_ecriture, ui::DbNavigator::First);
    repondreDate("28/02/2026");
    QTest::mouseClick(F_ecriture->bc_extourner, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown, QStringList({"error: L'écriture 2 n'a pas de mouvement : il n'y a rien à extourner",
                                          "error: Les écritures sont validées jusqu'au 01/03/2026 : une écriture ne peut "
                                          "plus être datée de ce jour ni d'avant"}));
    EXPECT_EQ(books.scalar("select count(*) from ecriture").toInt(), 4);

    ecrireLivres({"delete from ecriture where numecr = 2"});
    dialogs.shown.clear();
    valider(aujourdhui);
    EXPECT_EQ(dialogs.shown.value(1), "message: 2 écritures validées jusqu'au " + aujourdhui + ".");
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("FEC.txt"));
    ExportFec::ecrire(*A_compta->db, chemin);
    const QString valideLe = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const auto ligne = [](const QString& numero, const QString& date, const QString& compte, const QString& intitule,
                          const QString& libelle, const QString& debit, const QString& credit, const QString& validDate) {
        return QStringList({"JG", "Journal général", numero, date, compte, intitule, "", "", numero, date, libelle, debit,
                            credit, "", "", validDate, "", ""})
            .join(u'|');
    };
    EXPECT_EQ(LectureFec(chemin).lignes,
              QStringList({ligne("1", "20260301", "512", "Banque", "Vente", "100,12", "0,00", valideLe),
                           ligne("1", "20260301", "706", "Ventes", "Vente", "0,00", "100,12", valideLe),
                           ligne("3", "20260312", "606", "Achats", "Achat", "12,00", "0,00", valideLe),
                           ligne("3", "20260312", "512", "Banque", "Achat", "0,00", "12,00", valideLe),
                           ligne("4", valideLe, "706", "Ventes", "Extourne de l'écriture 1", "100,12", "0,00", valideLe),
                           ligne("4", valideLe, "512", "Banque", "Extourne de l'écriture 1", "0,00", "100,12", valideLe)}));
}

// The refusals are the books' own: isql, run on the books once the program has let them
// go, cannot change a validated entry or its movement either, and is told so in French.
TEST_F(ValidationFenetres, IsqlIsRefusedAValidatedEntryAndItsMovementInFrench)
{
    ecrirePrintemps();
    valider("31/03/2026");
    F_ecriture->free();
    F_ecriture = nullptr;
    A_compta->free();
    A_compta = nullptr;
    books.connection().close();
    const struct {
        const char* instruction;
        QString refus;
    } cas[] = {
        {"update ecriture set libelleecr = 'Vente corrigée' where numecr = 1;", ecritureValidee(1)},
        {"delete from ecriture where numecr = 1;", ecritureValidee(1)},
        {"update mouvement set debit = 200 where numecr = 1 and numcpte = '512';", mouvementValide(1)},
        {"insert into mouvement values (1, '606', 1, 0);", mouvementValide(1)},
        {"insert into ecriture values (9, '2026-03-31', 'Oubli');",
         "Les écritures sont validées jusqu'au 31/03/2026 : une écriture ne peut plus être datée de ce jour ni d'avant"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.instruction);
        QProcess isql;
        isql.setProcessEnvironment(testsupport::isqlEnvironment(QString()));
        isql.setProcessChannelMode(QProcess::MergedChannels);
        isql.start(QStandardPaths::findExecutable(QStringLiteral("isql-fb")), {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), books.path()});
        isql.write(QByteArray(c.instruction) + "\ncommit;\n");
        isql.closeWriteChannel();
        ASSERT_TRUE(isql.waitForFinished(60000));
        const QString sortie = QString::fromUtf8(isql.readAll());
        EXPECT_TRUE(sortie.contains(c.refus)) << sortie.toStdString();
    }
    books.connection().open();
    EXPECT_EQ(books.rows("select numecr, libelleecr from ecriture where numecr = 1"), QStringList{"1|Vente"});
    EXPECT_EQ(books.rows("select numcpte, debit, credit from mouvement where numecr = 1 order by numcpte"),
              QStringList({"512|100.1235|0", "706|0|100.1235"}));
}

} // namespace
