/*
 * Checks the export of a set of books to the French audit file (FEC), from the SIREN in its name
 * to each amount in its lines. Tests on the fixture fill a test database with SQL statements, run
 * the export on its connection towards a temporary folder, then read the file back or compare the
 * refusal's text word for word. The export works on whatever the books hold when it is called, so
 * the statements must come first. Loops over several cases share one database and one path, so
 * they empty the tables before each case.
 */
#include "ExportFec.h"
#include "LectureFec.h"

#include "data/Error.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::TestDatabase;

namespace {

// Ends with the dash of the first problem, so a test that appends one sentence and compares for
// equality also proves that no second problem was reported.
const QString debutRefus = QStringLiteral("Le FEC n'a pas été écrit :\n- ");

// Books written statement by statement, and the folder their audit file goes to.
class ExportFecTest : public ::testing::Test {
protected:
    // Runs the statements in list order, so a row must be inserted before a later statement
    // updates it. It shares its name with ExportFec::ecrire, which the tests therefore call with
    // its class name.
    void ecrire(const QStringList& statements)
    {
        for (const QString& sql : statements)
            books.exec(sql);
    }
    // The name is fixed here and the export takes the path as given: books holding an entry of
    // 2025 still go to this name ending in 20241231.
    QString chemin() const { return dossier.filePath(QStringLiteral("123456782FEC20241231.txt")); }
    QByteArray contenu() const
    {
        // A file that is missing and one that is empty both give an empty array, so a test that
        // must tell them apart needs known bytes in the file beforehand.
        QFile fichier(chemin());
        return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
    }

    TestDatabase books;
    QTemporaryDir dossier;
};

} // namespace

// The check digit follows the Luhn rule: from the right, every second digit is doubled, less 9
// when that exceeds 9, and the sum must be a multiple of 10. For 123456782: 2+7+7+3+5+8+3+4+1 =
// 40, accepted; ending in 9 instead of 2 it gives 47, refused.
TEST(ExportFecSiren, OnlyNineDigitsEndingWithTheirCheckDigitAreASiren)
{
    for (const char* siren : {"123456782", "123 456 782", "111111118", "356000000"})
        EXPECT_NO_THROW(ExportFec::verifierSiren(QString::fromUtf8(siren))) << siren;
    // 123456728 swaps the last two digits of a valid number: a plain sum of digits would not
    // notice, the doubling does (43 instead of 40). The others fail on their length or on a
    // letter, and get the message about nine digits rather than the one about the check digit.
    const struct {
        const char* siren;
        const char* message;
    } refus[] = {
        {"123456789", "Le SIREN 123456789 n'est pas valide : son dernier chiffre n'est pas sa clé de contrôle."},
        {"123456728", "Le SIREN 123456728 n'est pas valide : son dernier chiffre n'est pas sa clé de contrôle."},
        {"12345678", "Le SIREN « 12345678 » doit compter neuf chiffres."},
        {"1234567820", "Le SIREN « 1234567820 » doit compter neuf chiffres."},
        {"12345678A", "Le SIREN « 12345678A » doit compter neuf chiffres."},
        {"", "Le SIREN «  » doit compter neuf chiffres."},
    };
    for (const auto& r : refus) {
        SCOPED_TRACE(r.siren);
        try {
            ExportFec::verifierSiren(QString::fromUtf8(r.siren));
            ADD_FAILURE() << "accepted";
        } catch (const data::Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(r.message));
        }
    }
    // The spaces accepted in a SIREN must not reach the file name.
    EXPECT_EQ(ExportFec::nomFichier(QStringLiteral("123 456 782"), QDate(2024, 12, 31)),
              QStringLiteral("123456782FEC20241231.txt"));
    // Books whose owner has no SIREN, an association's.
    EXPECT_EQ(ExportFec::nomFichier(QString(), QDate(2024, 12, 31)), QStringLiteral("FEC20241231.txt"));
}

// Amounts with a decimal comma, two decimals and no thousands separator, rounded as the
// printed reports round them; dates as AAAAMMJJ; texts in UTF-8; a result account of two
// digits completed to the three the file wants; empty fields empty.
TEST_F(ExportFecTest, EachFieldIsWrittenAsTheLawWantsIt)
{
    // 2.675 is there for its rounding: the nearest binary double lies just below it, so plain
    // two-decimal formatting would give 2,67 where 2,68 is expected. The entry numbers 3, 8 and 11
    // have gaps, which shows that the file keeps the books' numbers instead of counting again from
    // 1.
    ecrire({"insert into compte values ('411', 'Clients', 1)",
            "insert into compte values ('706', 'Prestations « Zoé » à l''étranger', 4)",
            "insert into compte values ('609', 'Rabais obtenus', 3)",
            "insert into compte values ('512', 'Banque', 1)",
            "insert into compte values ('12', 'Résultat de l''exercice', 2)",
            "insert into ecriture values (3, '2024-02-29', 'Facture n° 12 — Zoé')",
            "insert into mouvement values (3, '411', 1234567.8, 0)",
            "insert into mouvement values (3, '706', 0, 1234567.8)",
            "insert into ecriture values (8, '2024-12-01', 'Avoir')",
            "insert into mouvement values (8, '512', -20, 0)",
            "insert into mouvement values (8, '609', 0, -20)",
            "insert into ecriture values (11, '2025-01-02', 'Arrondis')",
            "insert into mouvement values (11, '512', 2.675, 0)",
            "insert into mouvement values (11, '12', 0, 2.675)"});
    const ExportFec::Contenu ecrit = ExportFec::ecrire(books.connection(), chemin());
    EXPECT_EQ(ecrit.ecritures, 3);
    EXPECT_EQ(ecrit.lignes, 6);
    const LectureFec fec(chemin());
    EXPECT_EQ(fec.entete, QStringList({"JournalCode", "JournalLib", "EcritureNum", "EcritureDate", "CompteNum",
                                       "CompteLib", "CompAuxNum", "CompAuxLib", "PieceRef", "PieceDate", "EcritureLib",
                                       "Debit", "Credit", "EcritureLet", "DateLet", "ValidDate", "Montantdevise",
                                       "Idevise"}));
    // Within an entry, lines whose debit less credit is positive come first, then the others, each
    // group by account number. That is why 609, with a credit of -20, precedes 512, with a debit
    // of -20, and why 512 precedes 12 in entry 11. The sign and the column stay as they were
    // entered.
    EXPECT_EQ(fec.lignes,
              QStringList({
                  "JG|Journal général|3|20240229|411|Clients|||3|20240229|Facture n° 12 — Zoé|1234567,80|0,00|||20240229||",
                  "JG|Journal général|3|20240229|706|Prestations « Zoé » à l'étranger|||3|20240229|Facture n° 12 — Zoé|"
                  "0,00|1234567,80|||20240229||",
                  "JG|Journal général|8|20241201|609|Rabais obtenus|||8|20241201|Avoir|0,00|-20,00|||20241201||",
                  "JG|Journal général|8|20241201|512|Banque|||8|20241201|Avoir|-20,00|0,00|||20241201||",
                  "JG|Journal général|11|20250102|512|Banque|||11|20250102|Arrondis|2,68|0,00|||20250102||",
                  "JG|Journal général|11|20250102|120|Résultat de l'exercice|||11|20250102|Arrondis|0,00|2,68|||20250102||",
              }));
}

// The file wants two decimals. An entry balanced to the ten-thousandth whose lines,
// rounded each as the reports round them, no longer add up to its total rounded alike
// gets the cents missing or over on the lines the rounding moved most the other way (the
// first of them when several moved alike): each side then adds up to its total to the
// cent, and the entry balances in the file as "Vérifier l'écriture" finds it balanced.
TEST_F(ExportFecTest, EachEntryBalancesToTheCentWithEachLineWithinACentOfItsAmount)
{
    // Two halves: 0.005 rounds to 0,01 twice, making 0,02 against a total of 0,01; both moved
    // alike, so the first, 606, gives up the cent. Thirds: 33,33 three times makes 99,99 against
    // 100,00; 33.3334 lost the most (0.0034 against 0.0033), so 604 gets the cent. In the
    // reversal, the corrected line must read 0,00 without a minus sign.
    const struct {
        const char* cas;
        QStringList mouvements;     // of entry 1, on the accounts 512, 601 to 606 and 6063
        QStringList attendues;      // account|debit|credit, in the file's order
    } cas[] = {
        {"two half cents against a cent",
         {"(1, '606', 0.005, 0)", "(1, '6063', 0.005, 0)", "(1, '512', 0, 0.01)"},
         {"606|0,00|0,00", "6063|0,01|0,00", "512|0,00|0,01"}},
        {"three thirds of a hundred",
         {"(1, '601', 33.3333, 0)", "(1, '602', 33.3333, 0)", "(1, '604', 33.3334, 0)", "(1, '512', 0, 100)"},
         {"601|33,33|0,00", "602|33,33|0,00", "604|33,34|0,00", "512|0,00|100,00"}},
        {"the reversal of two half cents",
         {"(1, '606', -0.005, 0)", "(1, '6063', -0.005, 0)", "(1, '512', 0, -0.01)"},
         {"512|0,00|-0,01", "606|0,00|0,00", "6063|-0,01|0,00"}},
        {"half cents on both sides, each side to its own total",
         {"(1, '606', 0.005, 0)", "(1, '6063', 0.005, 0)", "(1, '512', 0, 0.005)", "(1, '530', 0, 0.005)"},
         {"606|0,00|0,00", "6063|0,01|0,00", "512|0,00|0,00", "530|0,00|0,01"}},
        {"sub-cent amounts the reports' rounding already balances",
         {"(1, '606', 1.2349, 0)", "(1, '6063', 2.5551, 0)", "(1, '512', 0, 3.79)"},
         {"606|1,23|0,00", "6063|2,56|0,00", "512|0,00|3,79"}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        // Entry 1 is written anew for each case, so movements left by the previous one would be
        // added to it and change its totals.
        ecrire({"delete from mouvement", "delete from ecriture", "delete from compte",
                "insert into ecriture values (1, '2024-05-20', 'Achats')"});
        // Every account a case uses must be in this list, or the export refuses the entry because
        // the account is not in the chart. Accounts without movement give no line, so the unused
        // ones do not disturb the expected result.
        for (const char* compte : {"512", "530", "601", "602", "604", "606", "6063"})
            books.exec(QStringLiteral("insert into compte values ('%1', 'Compte %1', 1)").arg(QLatin1String(compte)));
        for (const QString& m : c.mouvements)
            books.exec("insert into mouvement values " + m);
        ExportFec::ecrire(books.connection(), chemin());
        QStringList lues;
        // Sections count from 0: 4 is CompteNum, 11 Debit and 12 Credit in the header's order.
        for (const QString& ligne : LectureFec(chemin()).lignes)
            lues << QStringList({ligne.section(u'|', 4, 4), ligne.section(u'|', 11, 11), ligne.section(u'|', 12, 12)})
                        .join(u'|');
        EXPECT_EQ(lues, c.attendues);
    }
}

// Books without entries are not a refusal: the file is written, with its 18 column names.
TEST_F(ExportFecTest, EmptyBooksGiveTheHeaderAlone)
{
    EXPECT_EQ(ExportFec::ecrire(books.connection(), chemin()).lignes, 0);
    EXPECT_EQ(LectureFec(chemin()).lignes, QStringList());
    EXPECT_EQ(LectureFec(chemin()).entete.size(), 18);
}

// What the file cannot say as an auditor's tool reads it is told, with where it stands,
// and no file is written: one that was there stays as it was.
TEST_F(ExportFecTest, BadDataIsToldWithWhereItStandsAndNoFileIsWritten)
{
    // A sound pair of lines that would export as it stands. Each case's changes must bring in a
    // single problem, since the whole message is compared; thus the entry added for accounts 12
    // and 120 balances at 5 on each side.
    const QStringList correctes = {"insert into compte values ('512', 'Banque', 1)",
                                   "insert into compte values ('706', 'Ventes', 4)",
                                   "insert into ecriture values (1, '2024-03-10', 'Ventes')",
                                   "insert into mouvement values (1, '512', 100, 0)",
                                   "insert into mouvement values (1, '706', 0, 100)"};
    // The credit of 100.0001 would pass if amounts were rounded to the cent first: balance is
    // judged on the amounts as stored, and the message shows the extra decimals. In the account
    // number, the line break is shown as ¶ so that the problem stays on one line.
    const struct {
        const char* cas;
        QStringList changements;
        const char* probleme;
    } cas[] = {
        {"tab in a label", {"update ecriture set libelleecr = 'Ventes' || ascii_char(9) || 'mars'"},
         "Le libellé de l'écriture 1 contient une tabulation."},
        {"line feed in a label", {"update ecriture set libelleecr = 'Ventes' || ascii_char(10) || 'mars'"},
         "Le libellé de l'écriture 1 contient un saut de ligne."},
        {"carriage return in a label", {"update ecriture set libelleecr = 'Ventes' || ascii_char(13)"},
         "Le libellé de l'écriture 1 contient un saut de ligne."},
        {"bell in a label", {"update ecriture set libelleecr = 'Ventes' || ascii_char(7)"},
         "Le libellé de l'écriture 1 contient un caractère de contrôle."},
        {"tab in a title", {"update compte set intitulecpte = 'Ventes' || ascii_char(9) || 'France' where numcpte = '706'"},
         "L'intitulé du compte 706 contient une tabulation."},
        {"line break in an account number",
         {"insert into compte values ('706' || ascii_char(10), 'Ventes', 4)",
          "update mouvement set numcpte = '706' || ascii_char(10) where numcpte = '706'"},
         "Le numéro du compte « 706¶ » (écriture 1) contient un saut de ligne."},
        {"no date", {"update ecriture set dateecr = null"}, "L'écriture 1 n'a pas de date."},
        {"no label", {"update ecriture set libelleecr = null"}, "L'écriture 1 n'a pas de libellé."},
        {"blank label", {"update ecriture set libelleecr = '   '"}, "L'écriture 1 n'a pas de libellé."},
        {"no title", {"update compte set intitulecpte = null where numcpte = '706'"},
         "Le compte 706 (écriture 1) n'a pas d'intitulé."},
        {"blank title", {"update compte set intitulecpte = ' ' where numcpte = '706'"},
         "Le compte 706 (écriture 1) n'a pas d'intitulé."},
        {"account missing from the chart", {"update mouvement set numcpte = '708' where numcpte = '706'"},
         "Le compte 708 (écriture 1) n'est pas au plan de comptes : le FEC demande son intitulé."},
        {"account number without its three digits",
         {"insert into compte values ('CAISSE', 'Caisse', 1)", "update mouvement set numcpte = 'CAISSE' where numcpte = '512'"},
         "Le numéro du compte CAISSE (écriture 1) ne commence pas par trois chiffres du plan comptable général, "
         "comme le FEC le demande."},
        {"two accounts written alike",
         {"insert into compte values ('12', 'Résultat', 2)", "insert into compte values ('120', 'Résultat bénéficiaire', 2)",
          "insert into ecriture values (2, '2024-03-11', 'Résultat')", "insert into mouvement values (2, '12', 5, 0)",
          "insert into mouvement values (2, '120', 0, 5)"},
         "Les comptes 12 et 120 s'écriraient tous deux 120 dans le FEC."},
        {"unbalanced entry", {"update mouvement set credit = 90 where numcpte = '706'"},
         "L'écriture 1 n'est pas équilibrée : débit 100,00, crédit 90,00."},
        {"unbalanced by a ten-thousandth", {"update mouvement set credit = 100.0001 where numcpte = '706'"},
         "L'écriture 1 n'est pas équilibrée : débit 100,00, crédit 100,0001."},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        ecrire({"delete from mouvement", "delete from ecriture", "delete from compte"});
        ecrire(correctes + c.changements);
        {
            // The inner block closes the file, and so flushes it, before the export runs.
            QFile ancien(chemin());
            ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
            ancien.write("ancien");
        }
        try {
            ExportFec::ecrire(books.connection(), chemin());
            ADD_FAILURE() << "written";
        } catch (const data::Error& e) {
            EXPECT_EQ(e.message(), debutRefus + QString::fromUtf8(c.probleme));
        }
        EXPECT_EQ(contenu(), "ancien");
        // Nothing else may be listed beside the old file, such as a partly written copy.
        EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files), QStringList{QStringLiteral("123456782FEC20241231.txt")});
    }
}

// Every problem is told at once, so that the user can put them all right; a long list
// is cut after twenty, with the count of the rest.
TEST_F(ExportFecTest, ManyProblemsAreToldTogether)
{
    // The untitled account 706 serves all the entries but is reported once, at the first that uses
    // it: 24 missing dates and 1 title make 25 problems.
    ecrire({"insert into compte values ('512', 'Banque', 1)", "insert into compte values ('706', null, 4)"});
    for (int numEcr = 1; numEcr <= 24; ++numEcr)
        ecrire({QStringLiteral("insert into ecriture values (%1, null, 'Ventes')").arg(numEcr),
                QStringLiteral("insert into mouvement values (%1, '512', 1, 0)").arg(numEcr),
                QStringLiteral("insert into mouvement values (%1, '706', 0, 1)").arg(numEcr)});
    try {
        ExportFec::ecrire(books.connection(), chemin());
        ADD_FAILURE() << "written";
    } catch (const data::Error& e) {
        const QStringList lignes = e.message().split(u'\n');
        // One heading, twenty problems and the closing count. The title takes the second place, so
        // the twentieth problem is entry 19, and entries 20 to 24 are the 5 left over.
        ASSERT_EQ(lignes.size(), 22);
        EXPECT_EQ(lignes[1], "- L'écriture 1 n'a pas de date.");
        EXPECT_EQ(lignes[2], "- Le compte 706 (écriture 1) n'a pas d'intitulé.");
        EXPECT_EQ(lignes[3], "- L'écriture 2 n'a pas de date.");
        EXPECT_EQ(lignes[20], "- L'écriture 19 n'a pas de date.");
        EXPECT_EQ(lignes[21], "… et 5 autres problèmes.");
    }
    EXPECT_FALSE(QFile::exists(chemin()));
}

TEST_F(ExportFecTest, AFolderThatCannotBeWrittenIsSaid)
{
    // The subfolder does not exist, and empty books are exportable, so the path is the sole cause
    // of failure.
    const QString nulle = dossier.filePath(QStringLiteral("nulle-part/123456782FEC20241231.txt"));
    try {
        ExportFec::ecrire(books.connection(), nulle);
        ADD_FAILURE() << "written";
    } catch (const data::Error& e) {
        // Just the start is compared, because the reason that follows comes from outside the test
        // and may vary with the system.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Le fichier %1 n'a pu être écrit : ").arg(nulle)))
            << e.message().toStdString();
    }
}
