#include "FichierFec.h"
#include "ImportFec.h"

#include "support/TestDatabase.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

const QByteArray entete = "JournalCode\tJournalLib\tEcritureNum\tEcritureDate\tCompteNum\tCompteLib\tCompAuxNum\tCompAuxLib\t"
                          "PieceRef\tPieceDate\tEcritureLib\tDebit\tCredit\tEcritureLet\tDateLet\tValidDate\tMontantdevise\t"
                          "Idevise\n";

// A line of the legal layout, parted by tabs and ended by LF.
QByteArray ligne(const char* numero, const char* date, const char* compte, const char* intitule, const char* libelle,
                 const char* debit, const char* credit, const char* auxiliaire = "")
{
    // Fills the header's eighteen columns in their order, so the two must change together. The
    // number also serves as PieceRef, the date as PieceDate and ValidDate.
    return QByteArray("VT\tVentes\t") + numero + '\t' + date + '\t' + compte + '\t' + intitule + '\t' + auxiliaire + "\t\t"
           + numero + '\t' + date + '\t' + libelle + '\t' + debit + '\t' + credit + "\t\t\t" + date + "\t\t\n";
}

struct Lu {
    FichierFec::Bilan bilan;
    QStringList ecritures;  // "number|date|label", then "  account|title|debit|credit" for each line
};

// Flattens the entries handed on into lines of text, so that a whole file is compared with one
// list. The buffer works on a copy because QBuffer needs a byte array it may modify. No progress
// callback is given, so nothing cancels the reading.
Lu lire(const QByteArray& octets)
{
    QByteArray copie = octets;
    QBuffer fichier(&copie);
    fichier.open(QIODevice::ReadOnly);
    Lu lu;
    lu.bilan = FichierFec::lire(
        fichier, {},
        [&](const FichierFec::Ecriture& e) {
            lu.ecritures << QStringLiteral("%1|%2|%3").arg(e.numero, e.date.toString(Qt::ISODate), e.libelle);
            // Amounts are written in units of a ten-thousandth: 1234,57 gives 12345700.
            for (const FichierFec::Ligne& l : e.lignes)
                lu.ecritures << QStringLiteral("  %1|%2|%3|%4")
                                    .arg(l.compteNum, l.compteLib)
                                    .arg(l.debit.units())
                                    .arg(l.credit.units());
        },
        {});
    return lu;
}

// Two entries, the second with an auxiliary account on 411, as each variant writes them.
const QStringList attendues = {
    "1|2024-01-02|Apport en capital €",  "  512|Banque|10000000|0",          "  101|Capital œuvre|0|10000000",
    "2|2024-03-10|Vente Zoé",            "  411|Clients|12345700|0",         "  706|Ventes|0|12345700",
};

QByteArray legal()
{
    return entete + ligne("1", "20240102", "512", "Banque", "Apport en capital €", "1000,00", "0,00")
           + ligne("1", "20240102", "101", "Capital œuvre", "Apport en capital €", "0,00", "1000,00")
           + ligne("2", "20240310", "411", "Clients", "Vente Zoé", "1234,57", "0,00", "C0001")
           + ligne("2", "20240310", "706", "Ventes", "Vente Zoé", "0,00", "1234,57");
}

// The array is taken by value because replace() alters it in place. Every occurrence is replaced,
// so a case that aims at one line needs a search text found only there, such as the date followed
// by account 411.
QByteArray remplace(QByteArray octets, const QByteArray& avant, const QByteArray& apres)
{
    return octets.replace(avant, apres);
}

// The euro sign and œ have their own codes in ISO-8859-15, A4 and BD. Other characters keep their
// Latin-1 code, so é becomes the single byte E9; one beyond FF would be cut to its low byte, so
// the texts given must not hold any.
QByteArray latin9(const QByteArray& utf8)
{
    QByteArray octets;
    for (const QChar c : QString::fromUtf8(utf8)) {
        if (c == QChar(0x20AC))
            octets += '\xA4';
        else if (c == QChar(0x0153))
            octets += '\xBD';
        else
            octets += char(c.unicode());
    }
    return octets;
}

} // namespace

// Each way files are written in practice gives the same entries.
TEST(FichierFec, EveryVariantOfTheFileGivesTheSameEntries)
{
    // Amounts are written four ways here, 1 000,00, 1000, 1234.57 and 1.234,57, and the side both
    // as D or C and as +1 or -1.
    const QByteArray montantEtSens =
        "JournalCode|JournalLib|EcritureNum|EcritureDate|CompteNum|CompteLib|CompAuxNum|CompAuxLib|PieceRef|PieceDate|"
        "EcritureLib|Montant|Sens|EcritureLet|DateLet|ValidDate|Montantdevise|Idevise\r\n"
        "VT|Ventes|1|20240102|512|Banque|||1|20240102|Apport en capital €|1 000,00|D|||20240102||\r\n"
        "VT|Ventes|1|20240102|101|Capital œuvre|||1|20240102|Apport en capital €|1000|C|||20240102||\r\n"
        "VT|Ventes|2|20240310|411|Clients|C0001|Zoé|2|20240310|Vente Zoé|1234.57|+1|||20240310||\r\n"
        "VT|Ventes|2|20240310|706|Ventes|||2|20240310|Vente Zoé|1.234,57|-1|||20240310||\r\n";
    // Just eight columns, without the optional ones, and an empty amount stands for zero.
    const QByteArray autreOrdre = "EcritureNum\tCompteNum\tCompteLib\tDebit\tCredit\tEcritureDate\tEcritureLib\tJournalCode\n"
                                  "1\t512\tBanque\t1000\t\t02/01/2024\tApport en capital €\tVT\n"
                                  "1\t101\tCapital œuvre\t\t1000\t02/01/2024\tApport en capital €\tVT\n"
                                  "2\t411\tClients\t1,234.57\t0\t10/03/2024\tVente Zoé\tVT\n"
                                  "2\t706\tVentes\t0\t1 234,57\t10/03/2024\tVente Zoé\tVT\n";
    // Where each line ends with an extra separator, the second replacement takes it off the header
    // again, so the lines have one more field than the eighteen announced and must still be
    // accepted.
    const struct {
        const char* cas;
        QByteArray octets;
    } cas[] = {
        {"tabs, UTF-8, LF", legal()},
        {"CR LF", remplace(legal(), "\n", "\r\n")},
        {"byte-order mark", "\xEF\xBB\xBF" + legal()},
        {"ISO-8859-15", latin9(legal())},
        {"| for separator", remplace(legal(), "\t", "|")},
        {"a separator ending each line", remplace(remplace(legal(), "\n", "\t\n"), "Idevise\t\n", "Idevise\n")},
        {"decimal points", remplace(legal(), ",", ".")},
        {"Montant and Sens, thousands, |, CR LF", montantEtSens},
        {"Montant and Sens in ISO-8859-15", latin9(montantEtSens)},
        {"columns in another order, French dates", autreOrdre},
        {"an empty line at the end", legal() + "\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        const Lu lu = lire(c.octets);
        EXPECT_EQ(lu.bilan.defauts, QStringList());
        EXPECT_EQ(lu.ecritures, attendues);
        EXPECT_EQ(lu.bilan.ecritures, 2);
        EXPECT_EQ(lu.bilan.lignes, 4);
    }
}

TEST(FichierFec, AmountsAreReadAsFilesWriteThem)
{
    // Expected values are in ten-thousandths: 12,5 gives 125000. At most two decimals are
    // accepted, so an amount is a multiple of 100 units and -1 cannot be mistaken for one. A
    // separator seen twice can only part thousands, hence 1.234.567 is read while 1.234 is
    // refused.
    const struct {
        const char* texte;
        qint64 unites;  // -1: refused
    } cas[] = {
        {"0", 0},
        {"12", 120000},
        {"12,5", 125000},
        {"12.50", 125000},
        {"-20,00", -200000},
        {"+3,01", 30100},
        {" 7,10 ", 71000},
        {"1 234 567,89", 12345678900},
        {"1\u00A0234,5", 12345000},
        {"1\u202F234,5", 12345000},
        {"1.234.567,89", 12345678900},
        {"1,234,567.89", 12345678900},
        {"1.234.567", 12345670000},
        {"99999999999,99", 999999999999900},
        {"100000000000", -1},
        {"1,234", -1},      // three decimals, or thousands without decimals: not to be guessed
        {"1.234", -1},
        {"12,345", -1},
        {"1,2,3", -1},
        {"12 34,00", -1},   // thousands in threes
        {"1234 567", -1},
        {"1.234,567", -1},
        {"12,", -1},
        {",5", -1},
        {"-", -1},
        {"12a", -1},
        {"1e3", -1},
        {"--1", -1},
        {"١٢", -1},          // digits of another script
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        const std::optional<Money> m = FichierFec::montant(QString::fromUtf8(c.texte));
        EXPECT_EQ(m ? m->units() : -1, c.unites);
    }
}

// Each fault told with its line and its field; nothing is handed on once one is met.
TEST(FichierFec, EachFaultIsToldWithItsLineAndItsField)
{
    const struct {
        const char* cas;
        QByteArray octets;
        QStringList defauts;
    } cas[] = {
        {"columns missing", remplace(remplace(legal(), "CompteNum", "Compte"), "\tCredit", "\tCredito"),
         {"Ligne 1, CompteNum : la colonne manque à l'en-tête.", "Ligne 1, Credit : la colonne manque à l'en-tête."}},
        {"Sens missing", remplace(remplace(legal(), "\tDebit", "\tMontant"), "\tCredit", "\tAutre"),
         {"Ligne 1, Sens : la colonne manque à l'en-tête."}},
        {"no separator", "JournalCode;EcritureNum\n1;2\n",
         {"Ligne 1, JournalCode : la colonne manque à l'en-tête.", "Ligne 1, EcritureNum : la colonne manque à l'en-tête.",
          "Ligne 1, EcritureDate : la colonne manque à l'en-tête.", "Ligne 1, CompteNum : la colonne manque à l'en-tête.",
          "Ligne 1, CompteLib : la colonne manque à l'en-tête.", "Ligne 1, EcritureLib : la colonne manque à l'en-tête.",
          "Ligne 1, Debit : la colonne manque à l'en-tête.", "Ligne 1, Credit : la colonne manque à l'en-tête."}},
        {"a date that is no date", remplace(legal(), "\t20240310\t411", "\t20240230\t411"),
         {"Ligne 4, EcritureDate : « 20240230 » n'est pas une date (AAAAMMJJ attendu)."}},
        {"another date within the entry", remplace(legal(), "\t20240310\t706", "\t20240311\t706"),
         {"Ligne 5, EcritureDate : « 20240311 » n'est pas la date de l'écriture, « 20240310 » à la ligne 4."}},
        {"an amount that is no amount", remplace(legal(), "\t1000,00\t0,00", "\t1000,0O\t0,00"),
         {"Ligne 2, Debit : « 1000,0O » n'est pas un montant (comme 1234,56, au plus deux décimales et 99 999 999 999,99)."}},
        {"an entry that does not balance", remplace(legal(), "\t0,00\t1234,57", "\t0,00\t1234,56"),
         {"Ligne 4, Debit et Credit : l'écriture 2 n'est pas équilibrée : débit 1234,57, crédit 1234,56."}},
        {"an account number too long", remplace(legal(), "\t411\t", "\t41100000001\t"),
         {"Ligne 4, CompteNum : « 41100000001 » compte 11 caractères, les livres n'en tiennent que 10."}},
        {"an empty account number", remplace(legal(), "\t411\t", "\t\t"), {"Ligne 4, CompteNum : le champ est vide."}},
        {"an empty entry number", remplace(legal(), "VT\tVentes\t2\t", "VT\tVentes\t\t"),
         {"Ligne 4, EcritureNum : le champ est vide."}},
        {"a field missing", remplace(legal(), "\tC0001\t", "\tC0001"),
         {"Ligne 4 : 17 champs au lieu des 18 de l'en-tête.",
          "Ligne 5, Debit et Credit : l'écriture 2 n'est pas équilibrée : débit 0,00, crédit 1234,57."}},
        {"a Sens that is neither", remplace(remplace(remplace(legal(), "\tDebit\tCredit", "\tMontant\tSens"), "\t0,00\t1234,57", "\t1234,57\tX"),
                                           "\t1234,57\t0,00", "\t1234,57\tD").replace("\t1000,00\t0,00", "\t1000,00\tD").replace("\t0,00\t1000,00", "\t1000,00\tC"),
         {"Ligne 5, Sens : « X » n'est ni D (débit) ni C (crédit)."}},
        {"an empty file", "", {"Fichier : le fichier est vide."}},
        {"a header alone", entete, {"Fichier : le fichier ne contient aucune écriture."}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        const Lu lu = lire(c.octets);
        EXPECT_EQ(lu.bilan.defauts, c.defauts);
        EXPECT_EQ(lu.bilan.nombreDefauts, c.defauts.size());
        // The entries before the first fault may have been handed on, none after it.
        EXPECT_LE(lu.ecritures.size(), 3);
    }
}

// A title or a label longer than the books hold is cut to what they hold, counted in
// characters as the books count them, and the cuts are counted; the file is not refused.
TEST(FichierFec, ATitleOrALabelTooLongIsCutToWhatTheBooksHoldAndCounted)
{
    // This character lies outside the basic plane, so QString holds it in two units. The title has
    // 49 letters and two of these: 51 characters but 53 units. Cut at 50 characters it keeps one
    // of them whole, whereas a cut at 50 units would split the pair.
    const QString emoji = QStringLiteral("\U0001F642");
    const QByteArray octets = remplace(remplace(remplace(legal(), "Vente Zoé", QByteArray(51, 'x')), "\t706\tVentes\t",
                                                "\t706\t" + QByteArray(52, 'y') + "\t"),
                                       "Capital œuvre", QByteArray(49, 'c') + emoji.repeated(2).toUtf8());
    const Lu lu = lire(octets);
    EXPECT_EQ(lu.bilan.defauts, QStringList());
    EXPECT_EQ(lu.bilan.textesCoupes, 3);  // the entry's label, two titles
    EXPECT_EQ(lu.ecritures,
              QStringList({"1|2024-01-02|Apport en capital €", "  512|Banque|10000000|0",
                           "  101|" + QString(49, u'c') + emoji + "|0|10000000", "2|2024-03-10|" + QString(50, u'x'),
                           "  411|Clients|12345700|0", "  706|" + QString(50, u'y') + "|0|12345700"}));
}

TEST(FichierFec, TheFirstTwentyFaultsAreListedThenHowManyOthers)
{
    QByteArray octets = entete;
    for (int i = 1; i <= 25; ++i) {
        const QByteArray n = QByteArray::number(i);
        octets += ligne(n, "20241301", "512", "Banque", "Vente", "10,00", "0,00")
                  + ligne(n, "20241301", "706", "Ventes", "Vente", "0,00", "10,00");
    }
    const Lu lu = lire(octets);
    EXPECT_EQ(lu.bilan.nombreDefauts, 25);
    EXPECT_EQ(lu.ecritures, QStringList());
    const QStringList lignes = FichierFec::liste(lu.bilan).split(u'\n');
    ASSERT_EQ(lignes.size(), 21);
    EXPECT_EQ(lignes[0], "- Ligne 2, EcritureDate : « 20241301 » n'est pas une date (AAAAMMJJ attendu).");
    EXPECT_EQ(lignes[19], "- Ligne 40, EcritureDate : « 20241301 » n'est pas une date (AAAAMMJJ attendu).");
    EXPECT_EQ(lignes[20], "… et 5 autres défauts.");
}

// The reading stops when the user says so, and says it stopped.
TEST(FichierFec, TheReadingStopsWhenTheUserCancels)
{
    QByteArray octets = entete;
    // Each line is a balanced entry of its own. There must be enough of them for progress to be
    // told at least twice before the end.
    for (int i = 1; i <= 5000; ++i)
        octets += ligne(QByteArray::number(i), "20240102", "512", "Banque", "Vente", "0,00", "0,00");
    QBuffer fichier(&octets);
    fichier.open(QIODevice::ReadOnly);
    int appels = 0;
    qint64 lus = 0;
    const FichierFec::Bilan bilan = FichierFec::lire(fichier, {}, {}, [&](qint64 l, qint64 total) {
        EXPECT_EQ(total, octets.size());
        lus = l;
        // True lets the reading go on, false stops it: the first call gives true, the second
        // false. The count staying at 2 shows that no call follows the refusal.
        return ++appels < 2;
    });
    EXPECT_TRUE(bilan.annule);
    EXPECT_EQ(appels, 2);
    EXPECT_LT(lus, octets.size());
    EXPECT_LT(bilan.lignes, 5000);
}

TEST(FichierFec, EachAccountTakesTheTypeOfItsClass)
{
    // Types are 1 for assets, 2 for liabilities, 3 for expenses and 4 for income. Further digits
    // can change the answer: 401 gives 2 but 409 gives 1, 411 gives 1 but 419 gives 2, 44566 gives
    // 1 but 44571 gives 2. A longer number follows its beginning, as 4010001 and 411CLI do.
    // Numbers such as 801, 90 or A12 take 2.
    const struct {
        const char* numero;
        int type;
    } cas[] = {
        {"101", 2},   {"12", 2},      {"164", 2},     {"2183", 1},    {"281", 1},     {"31", 1},     {"512", 1},
        {"53", 1},    {"401", 2},     {"4010001", 2}, {"409", 1},     {"411", 1},     {"411CLI", 1}, {"419", 2},
        {"421", 2},   {"431", 2},     {"437", 2},     {"44566", 1},   {"44562", 1},   {"44567", 1},  {"44571", 2},
        {"4457", 2},  {"4455", 2},    {"444", 2},     {"441", 1},     {"455", 2},     {"467", 1},    {"4686", 2},
        {"4687", 1},  {"471", 1},     {"477", 2},     {"486", 1},     {"487", 2},     {"491", 1},    {"606", 3},
        {"6811", 3},  {"706", 4},     {"7811", 4},    {"801", 2},     {"90", 2},      {"A12", 2},    {"4", 2},
    };
    for (const auto& c : cas)
        EXPECT_EQ(ImportFec::typeDuCompte(QString::fromLatin1(c.numero)), c.type) << c.numero;
}

TEST(FichierFec, EntriesKeepTheirNumbersWhileTheyAreWholeAndIncreasing)
{
    // A number is kept when it is a whole number greater than the one before; otherwise the entry
    // takes the previous number plus one. So 7 after 3 stays 7, 3 after 3 becomes 4, and VT0001
    // after 4 becomes 5. Leading zeros are dropped, 00012 giving 12. 2147483647 is the largest
    // 32-bit int and is kept, while 2147483648 does not fit and becomes 6 after 5.
    const struct {
        const char* numero;
        int precedent;
        int attendu;
    } cas[] = {
        {"1", 0, 1},       {"7", 3, 7},        {"3", 3, 4},     {"2", 3, 4},   {"0", 0, 1},
        {"VT0001", 4, 5},  {"00012", 4, 12},   {"-5", 0, 1},    {"1 2", 0, 1}, {"2147483647", 5, 2147483647},
        {"2147483648", 5, 6}, {"", 9, 10},
    };
    for (const auto& c : cas)
        EXPECT_EQ(ImportFec::numeroEcriture(QString::fromLatin1(c.numero), c.precedent), c.attendu) << c.numero;
}
