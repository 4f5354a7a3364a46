// The books themselves hold validated entries and the record of changes, whoever writes:
// every statement here goes straight to the engine, as another program's would.

#include "data/Connection.h"
#include "data/Error.h"
#include "data/Transaction.h"
#include "support/TestDatabase.h"

#include <QDate>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testsupport::TestDatabase;

namespace {

// Two balanced entries of January, one unbalanced and one without lines, validated up to
// the 31st of January; a February entry left open.
class ValidationLivres : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec("insert into compte values ('512', 'Banque', 1)");
        db.exec("insert into compte values ('606', 'Achats', 3)");
        ecriture(1, "2024-01-05", "Fournitures", {{"606", 100.5, 0}, {"512", 0, 100.5}});
        // Debits of 0.1 and 0.2 face a credit of 0.3. Added as binary doubles they give
        // 0.30000000000000004, so the entry passes as balanced only if the books sum exactly or
        // round before they compare.
        ecriture(2, "2024-01-20", "Papier", {{"606", 0.1, 0}, {"606", 0.2, 0}, {"512", 0, 0.3}});
        ecriture(3, "2024-01-25", "Bancale", {{"606", 10, 0}});
        ecriture(4, "2024-01-26", "Vide", {});
        ecriture(5, "2024-02-02", "Février", {{"606", 7, 0}, {"512", 0, 7}});
        // Comes last: once the days up to 31 January are validated, an entry dated in them is
        // refused, and entries 1 to 4 could no longer be put in.
        db.exec("execute procedure valider_ecritures('2024-01-31')");
    }

    struct Ligne {
        const char* compte;
        double debit;
        double credit;
    };
    // Writes an entry, then its lines, each as a statement of its own with bound values. The label
    // is read as UTF-8 because "Février" has an accent; dates and account numbers are plain ASCII.
    // An empty list leaves an entry without movements, as entry 4 needs.
    void ecriture(int numero, const char* date, const char* libelle, std::initializer_list<Ligne> lignes)
    {
        db.connection().execute(QStringLiteral("insert into ecriture values (?, ?, ?)"),
                                {numero, QString::fromLatin1(date), QString::fromUtf8(libelle)});
        for (const Ligne& l : lignes)
            db.connection().execute(QStringLiteral("insert into mouvement values (?, ?, ?, ?)"),
                                    {numero, QString::fromLatin1(l.compte), l.debit, l.credit});
    }

    // Everything the books hold, to show a refused statement changed nothing.
    QStringList etat()
    {
        // The sorting lets two readings be compared as plain lists. Movements are sorted on all
        // four columns because entry 2 has two lines on account 606. Changes are only counted: a
        // refused statement must not leave a record either.
        QStringList tout;
        tout << db.rows("select numecr, dateecr, libelleecr from ecriture order by numecr")
             << db.rows("select numecr, numcpte, debit, credit from mouvement order by numecr, numcpte, debit, credit")
             << db.rows("select numecr from validation order by numecr")
             << db.rows("select jusquau from validationlivres")
             << db.rows("select count(*) from journalmodif");
        return tout;
    }

    TestDatabase db;
};

TEST_F(ValidationLivres, OnlyBalancedEntriesWithMovementsUpToTheDayAreValidated)
{
    // Entry 3 has 10 against nothing, entry 4 has no line and entry 5 falls in February, so 1 and
    // 2 remain. The engine compares the date with its own current day, which keeps a fixed date
    // out of the test.
    EXPECT_EQ(db.rows("select numecr, datevalidation = current_date from validation order by numecr"),
              QStringList({"1|true", "2|true"}));
    // The ones left open can still be put right, and validated then.
    db.exec("insert into mouvement values (3, '512', 0, 10)");
    db.exec("insert into mouvement values (4, '512', 1, 1)");
    // The procedure returns how many entries it has just validated: 3 and 4 make 2, while 1 and 2,
    // validated before, are not counted again.
    EXPECT_EQ(db.connection().execute(QStringLiteral("execute procedure valider_ecritures('2024-01-31')"))[0].toInt(), 2);
    // Nor can a statement of its own validate what does not balance.
    db.exec("insert into ecriture values (6, null, 'Sans date')");
    db.exec("insert into mouvement values (6, '606', 1, 0)");
    try {
        // Written straight into the table, past the procedure, so the refusal comes from the
        // table's own rules. Entry 6 holds a debit of 1 and no credit.
        db.exec("insert into validation values (6, current_date)");
        ADD_FAILURE() << "an unbalanced entry was validated";
    } catch (const data::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("L'écriture 6 ne peut être validée : elle n'a pas de mouvement ou ne s'équilibre pas"));
    }
}

// One refused statement. The name becomes part of the test's name, where googletest takes letters,
// digits and underscores. The message may hold the marker JOUR, which stands for a day known only
// at run time.
struct Refus {
    const char* nom;
    const char* instruction;
    const char* message;
};

class ChangementsRefuses : public ValidationLivres, public ::testing::WithParamInterface<Refus> {};

const QString valideeLe = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));

TEST_P(ChangementsRefuses, AreRefusedInFrenchAndChangeNothing)
{
    const QStringList avant = etat();
    try {
        db.exec(QString::fromUtf8(GetParam().instruction));
        ADD_FAILURE() << "accepted: " << GetParam().instruction;
    } catch (const data::Error& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(GetParam().message).replace(QStringLiteral("JOUR"), valideeLe));
    }
    // Reached whether the statement was refused or accepted, since ADD_FAILURE reports without
    // leaving the test.
    EXPECT_EQ(etat(), avant);
}

const char* const ecritureValidee =
    "L'écriture 1 est validée depuis le JOUR : elle ne peut plus être modifiée ni supprimée. Pour la corriger, extournez-la";
const char* const mouvementsValides = "L'écriture 1 est validée depuis le JOUR : ses mouvements ne peuvent plus être ajoutés, "
                                      "modifiés ni supprimés. Pour la corriger, extournez-la";
// This day comes from the fixed date that SetUp validates up to, not from the day of the run, so
// it is written out instead of JOUR.
const char* const periodeValidee =
    "Les écritures sont validées jusqu'au 31/01/2024 : une écriture ne peut plus être datée de ce jour ni d'avant";
const char* const definitive = "Une validation est définitive : elle ne se modifie ni ne se retire";

// Number 9 is free in the books, so an insertion under it can be refused only for its date. A
// movement taken from entry 5 into entry 1 is refused in the name of entry 1, the validated one.
INSTANTIATE_TEST_SUITE_P(
    Cas, ChangementsRefuses,
    ::testing::Values(
        Refus{"LabelOfAValidatedEntry", "update ecriture set libelleecr = 'Autre' where numecr = 1", ecritureValidee},
        Refus{"DateOfAValidatedEntry", "update ecriture set dateecr = '2024-03-01' where numecr = 1", ecritureValidee},
        Refus{"ValidatedEntryDeleted", "delete from ecriture where numecr = 1", ecritureValidee},
        Refus{"MovementAddedToAValidatedEntry", "insert into mouvement values (1, '606', 1, 0)", mouvementsValides},
        Refus{"MovementOfAValidatedEntryChanged", "update mouvement set debit = 100 where numecr = 1 and numcpte = '606'",
              mouvementsValides},
        Refus{"MovementMovedIntoAValidatedEntry", "update mouvement set numecr = 1 where numecr = 5 and numcpte = '606'",
              mouvementsValides},
        Refus{"MovementOfAValidatedEntryDeleted", "delete from mouvement where numecr = 1", mouvementsValides},
        Refus{"EntryDatedTheLastDayValidated", "insert into ecriture values (9, '2024-01-31', 'Oubli')", periodeValidee},
        Refus{"EntryDatedBeforeIt", "insert into ecriture values (9, '2023-12-31', 'Oubli')", periodeValidee},
        Refus{"OpenEntryMovedIntoTheValidatedDays", "update ecriture set dateecr = '2024-01-15' where numecr = 5",
              periodeValidee},
        Refus{"ValidationWithdrawn", "delete from validation where numecr = 1", definitive},
        Refus{"ValidationRedated", "update validation set datevalidation = '2024-01-01'", definitive},
        Refus{"ValidatedDaysWithdrawn", "delete from validationlivres", definitive},
        Refus{"RecordOfChangesRewritten", "update journalmodif set utilisateur = 'PERSONNE'",
              "Le journal des modifications ne se modifie ni ne s'efface"},
        Refus{"RecordOfChangesErased", "delete from journalmodif", "Le journal des modifications ne se modifie ni ne s'efface"},
        // A purge that archived nothing is no purge, whatever the transaction says of itself.
        Refus{"PurgeWithoutArchive",
              "execute block as begin rdb$set_context('USER_TRANSACTION', 'PURGE_TOTAUX', 1); "
              "delete from mouvement where numecr = 1; end",
              mouvementsValides}),
    [](const ::testing::TestParamInfo<Refus>& info) { return std::string(info.param.nom); });

TEST_F(ValidationLivres, OpenEntriesStillChangeAfterTheValidatedDays)
{
    // Entry 3 lies in the validated days but was left open because it does not balance. Its label
    // may still change: the closed days guard the date an entry is given, not its other columns.
    db.exec("update ecriture set libelleecr = 'Bancale corrigée' where numecr = 3");
    // The entry then stands at 8 against 7: balance is asked for at validation, not while an entry
    // is open.
    db.exec("update mouvement set debit = 8 where numecr = 5 and numcpte = '606'");
    db.exec("insert into ecriture values (9, '2024-02-01', 'Lendemain')");
    db.exec("delete from ecriture where numecr = 4");
    EXPECT_EQ(db.rows("select numecr from ecriture order by numecr"), QStringList({"1", "2", "3", "5", "9"}));
}

TEST_F(ValidationLivres, TheReopeningsPurgeAfterItsArchiveRemovesValidatedEntriesAndIsRecordedOnce)
{
    // Serves as the last number given, so that a numero above it selects what this test adds. That
    // holds while the numbers run from 1 without a gap.
    const int lignes = db.scalar("select count(*) from journalmodif").toInt();
    {
        // The mark set below lives in USER_TRANSACTION, which ends with the transaction, so the
        // archive's row, the mark and the deletions have to share a single one.
        data::Transaction purge(db.connection(), {data::Engine::TransactionMode::Write});
        db.connection().execute(QStringLiteral("insert into purgeexercice values ('2024-01-31', current_timestamp, "
                                               "current_user, '/archives/exercice-20240131')"));
        db.connection().execute(QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'PURGE_TOTAUX', 1) from rdb$database"));
        db.connection().execute(QStringLiteral("delete from mouvement where numecr < 5"));
        db.connection().execute(QStringLiteral("delete from ecriture where numecr < 5"));
        purge.commit();
    }
    EXPECT_EQ(db.rows("select numecr from ecriture"), QStringList({"5"}));
    EXPECT_EQ(db.rows("select count(*) from validation"), QStringList({"0"}));
    // Six movements and four entries went, yet the record gains one row, which gives the closing
    // day and the archive's path.
    EXPECT_EQ(db.rows(QStringLiteral("select objet, operation, avant, apres from journalmodif where numero > %1").arg(lignes)),
              QStringList({"PURGE|D|exercice clos le 31/01/2024|archivé dans /archives/exercice-20240131"}));
    // The days validated stay so: the next year's entries go after them.
    EXPECT_THROW(db.exec("insert into ecriture values (9, '2024-01-10', 'Oubli')"), data::Error);
}

TEST_F(ValidationLivres, EveryChangeIsRecordedWithWhoAndFromWhere)
{
    const int lignes = db.scalar("select count(*) from journalmodif").toInt();
    // USER_SESSION lasts as long as the attachment, so the name is set once and the later changes
    // made on this connection carry it.
    db.connection().execute(QStringLiteral("select rdb$set_context('USER_SESSION', 'POSTE', 'poste-compta-2') from rdb$database"));
    db.exec("update compte set intitulecpte = 'Banque Populaire' where numcpte = '512'");
    db.exec("update ecriture set libelleecr = 'Février, 2' where numecr = 5");
    // Amounts are recorded with two decimals, or four when two would lose something: 7 reads 7,00
    // and -7.125 reads -7,1250. The negative credit stays a credit.
    db.exec("update mouvement set credit = -7.125 where numecr = 5 and numcpte = '512'");
    db.exec("delete from mouvement where numecr = 5 and numcpte = '606'");
    db.exec("insert into compte values ('706', 'Ventes', 4)");
    // An insertion has no earlier state and a deletion no later one; that absence comes back as
    // the text "null". Type 4 of account 706 is written as the word Produits.
    EXPECT_EQ(db.rows(QStringLiteral("select utilisateur, poste, objet, operation, avant, apres from journalmodif "
                                     "where numero > %1 order by numero")
                          .arg(lignes)),
              QStringList({"SYSDBA|poste-compta-2|COMPTE|U|512 Banque, Actif|512 Banque Populaire, Actif",
                           "SYSDBA|poste-compta-2|ECRITURE|U|n° 5 du 02/02/2024 : Février|n° 5 du 02/02/2024 : Février, 2",
                           "SYSDBA|poste-compta-2|MOUVEMENT|U|écriture 5, compte 512 : débit 0,00, crédit 7,00|"
                           "écriture 5, compte 512 : débit 0,00, crédit -7,1250",
                           "SYSDBA|poste-compta-2|MOUVEMENT|D|écriture 5, compte 606 : débit 7,00, crédit 0,00|null",
                           "SYSDBA|poste-compta-2|COMPTE|I|null|706 Ventes, Produits"}));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from journalmodif where numero > %1 "
                                       "and moment between current_timestamp - 1 and current_timestamp")
                            .arg(lignes))
                  .toInt(),
              5);
    // SetUp's validation was recorded before this test took its count, so the whole record is
    // searched. Two entries validated by one call give one row.
    EXPECT_EQ(db.rows("select objet, apres from journalmodif where objet = 'VALIDATION'"),
              QStringList({"VALIDATION|écritures jusqu'au 31/01/2024"}));
}

// A clerk works under the role SAISIE: entries and movements, and nothing of the validation,
// the year-end or the record's own writing.
class Commis : public ValidationLivres {
protected:
    void SetUp() override
    {
        ValidationLivres::SetUp();
        db.exec("grant saisie to commis");
        commis.setDatabaseName(QStringLiteral("commis"));
        // The clerk connects under a name of its own and asks for the role SAISIE, since a role's
        // rights count for an attachment made under it.
        commis.setParams({db.path(), QStringLiteral("COMMIS"), QString(), 60, QString(), QStringLiteral("SAISIE")});
        commis.open();
    }
    void TearDown() override { commis.close(); }

    // Returns the message of the refusal, or "accepté" when the statement went through, so an
    // unexpected success shows as a difference between texts in the calling check.
    QString refus(const QString& instruction)
    {
        try {
            commis.execute(instruction);
        } catch (const data::Error& e) {
            return e.message();
        }
        return QStringLiteral("accepté");
    }

    data::Connection commis;
};

TEST_F(Commis, PostsEntriesAndIsRecordedByName)
{
    {
        data::Transaction saisie(commis, {data::Engine::TransactionMode::Write, data::Engine::Isolation::Snapshot});
        // The books give the number. SetUp used 1 to 5, so this one is 6, as the search in the
        // record below expects.
        const int numero = commis.execute(QStringLiteral("select idnew from idnouvelleecr"))[0].toInt();
        commis.execute(QStringLiteral("insert into ecriture values (?, '2024-02-10', 'Saisie du commis')"), {numero});
        commis.execute(QStringLiteral("insert into mouvement values (?, '606', 12.5, 0)"), {numero});
        commis.execute(QStringLiteral("insert into mouvement values (?, '512', 0, 12.5)"), {numero});
        commis.execute(QStringLiteral("execute procedure tasser_totaux"));
        saisie.commit();
    }
    // An empty avant keeps the insertions. The entry is found by its label and its movements by
    // their number; "distinct" then leaves a single name for the several rows.
    EXPECT_EQ(db.rows("select distinct utilisateur from journalmodif where avant is null and apres like '%commis%' "
                      "or apres like 'écriture 6,%'"),
              QStringList({"COMMIS"}));
    EXPECT_EQ(refus(QStringLiteral("update ecriture set libelleecr = 'x' where numecr = 1")),
              QStringLiteral("L'écriture 1 est validée depuis le %1 : elle ne peut plus être modifiée ni supprimée. "
                             "Pour la corriger, extournez-la")
                  .arg(valideeLe));
}

TEST_F(Commis, IsRefusedWhatTheRoleDoesNotGrant)
{
    const QStringList avant = etat();
    // These are refused for want of a right, before the tables' own rules speak: deleting from
    // journalmodif gives SYSDBA the message about the record itself, and the clerk one about
    // rights.
    const struct {
        const char* instruction;
        const char* message;
    } cas[] = {
        {"execute procedure valider_ecritures('2024-02-28')",
         "Votre utilisateur n'a pas le droit d'exécuter la procédure VALIDER_ECRITURES : demandez-le à qui administre les livres"},
        {"insert into journalmodif values (999, current_timestamp, 'SYSDBA', null, null, 'COMPTE', 'I', null, 'faux')",
         "Votre utilisateur n'a pas le droit d'ajouter à la table JOURNALMODIF : demandez-le à qui administre les livres"},
        {"delete from journalmodif",
         "Votre utilisateur n'a pas le droit de supprimer dans la table JOURNALMODIF : demandez-le à qui administre les livres"},
        {"insert into purgeexercice values ('2024-01-31', current_timestamp, 'COMMIS', null)",
         "Votre utilisateur n'a pas le droit d'ajouter à la table PURGEEXERCICE : demandez-le à qui administre les livres"},
        {"insert into validation values (5, current_date)",
         "Votre utilisateur n'a pas le droit d'ajouter à la table VALIDATION : demandez-le à qui administre les livres"},
        {"delete from totalcompte",
         "Votre utilisateur n'a pas le droit de supprimer dans la table TOTALCOMPTE : demandez-le à qui administre les livres"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(refus(QString::fromUtf8(c.instruction)), QString::fromUtf8(c.message)) << c.instruction;
    EXPECT_EQ(etat(), avant);
}

} // namespace
