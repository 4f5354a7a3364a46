#include "ExempleLivres.h"
#include "ExportFec.h"
#include "ImportFec.h"
#include "Scripts.h"

#include "data/Error.h"
#include "data/Transaction.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::TestDatabase;

namespace {

const char* const enteteFec = "JournalCode\tJournalLib\tEcritureNum\tEcritureDate\tCompteNum\tCompteLib\tCompAuxNum\t"
                              "CompAuxLib\tPieceRef\tPieceDate\tEcritureLib\tDebit\tCredit\tEcritureLet\tDateLet\t"
                              "ValidDate\tMontantdevise\tIdevise\r\n";

QByteArray ligneFec(int numero, const char* date, const char* compte, const char* intitule, const char* libelle,
                    const char* debit, const char* credit, const char* auxiliaire = "")
{
    const QByteArray n = QByteArray::number(numero);
    return "AC\tAchats\t" + n + '\t' + date + '\t' + compte + '\t' + intitule + '\t' + auxiliaire + "\t\t" + n + '\t' + date
           + '\t' + libelle + '\t' + debit + '\t' + credit + "\t\t\t" + date + "\t\t\r\n";
}

// New books as the program makes them on its first start: with the general chart.
class LivresNeufs : public TestDatabase {
public:
    LivresNeufs() { connection().runScript(Scripts::planComptable()); }
};

class ImportFecTest : public ::testing::Test {
protected:
    QString fichier(const QByteArray& octets, const QString& nom = QStringLiteral("import.txt"))
    {
        const QString chemin = dossier.filePath(nom);
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(octets);
        return chemin;
    }
    static QByteArray contenu(const QString& chemin)
    {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Everything the books hold, the totals of each account included.
    static QStringList livres(TestDatabase& db)
    {
        QStringList tout;
        for (const char* sql :
             {"select numcpte, intitulecpte, typecpte from compte order by numcpte",
              "select numecr, dateecr, libelleecr from ecriture order by numecr",
              "select numecr, numcpte, debit, credit from mouvement order by numecr, numcpte, debit, credit",
              "select numcpte, sum(debit), sum(credit), sum(mouvements) from totalcompte group by numcpte order by numcpte",
              "select gen_id(gen_ecriture, 0) from rdb$database"})
            tout << db.rows(QString::fromLatin1(sql)) << QStringLiteral("--");
        return tout;
    }

    // The totals the books keep of each account are those of its movements, to the
    // ten-thousandth, one row an account.
    static void totauxExacts(TestDatabase& db)
    {
        EXPECT_EQ(db.rows("select numcpte, sum(debit), sum(credit), sum(mouvements), count(*) from totalcompte "
                          "group by numcpte order by numcpte"),
                  db.rows("select numcpte, sum(dixmilliemes(debit)), sum(dixmilliemes(credit)), count(*), 1 from mouvement "
                          "group by numcpte order by numcpte"));
    }

    ImportFec::Bilan importer(TestDatabase& db, const QString& chemin, const FichierFec::Progression& progression = {})
    {
        return ImportFec::importer(db.connection(), chemin, progression);
    }

    // The message of the refusal of the file at chemin, the books left as they were.
    QString refus(TestDatabase& db, const QString& chemin)
    {
        const QStringList avant = livres(db);
        QString message;
        try {
            importer(db, chemin);
            ADD_FAILURE() << "imported";
        } catch (const data::Error& e) {
            message = e.message();
        }
        EXPECT_EQ(livres(db), avant);
        return message;
    }

    QTemporaryDir dossier;
};

} // namespace

// The chart may hold accounts: they keep their type and take the file's title; the
// others come with their title and the type of their class. Entries in the file's order
// with its numbers, lines with their amounts, an auxiliary account on its general one;
// the totals of each account those of its lines, in one row.
TEST_F(ImportFecTest, AccountsEntriesAndLinesComeIntoBooksWithoutEntries)
{
    TestDatabase db;
    db.exec("insert into compte values ('512', 'Banque', 1)");
    db.exec("insert into compte values ('606', 'Achats divers', 1)");
    db.exec("insert into compte values ('999', 'Sans mouvement', 2)");
    // An entry typed, then deleted: the totals keep a row for each line and one taking it off.
    db.exec("insert into ecriture values (1, '2024-01-01', 'Erreur')");
    db.exec("insert into mouvement values (1, '512', 75, 0)");
    db.exec("insert into mouvement values (1, '999', 0, 75)");
    db.exec("delete from mouvement");
    db.exec("delete from ecriture");
    const QString chemin = fichier(
        QByteArray(enteteFec) + ligneFec(3, "20240105", "401", "Fournisseurs", "Facture Zoé", "0,00", "1200,00", "F0001")
        + ligneFec(3, "20240105", "606", "Achats non stockés", "Facture Zoé", "1000,00", "0,00")
        + ligneFec(3, "20240105", "44566", "TVA déductible", "Facture Zoé", "200,00", "0,00")
        + ligneFec(7, "20240201", "401", "Fournisseurs", "Règlement", "1200,00", "0,00", "F0001")
        + ligneFec(7, "20240201", "512", "Banque", "Règlement", "0,00", "1200,00")
        + ligneFec(8, "20240202", "411", "Clients", "Vente", "-50,00", "0,00")
        + ligneFec(8, "20240202", "706", "Ventes", "Vente", "0,00", "-50,00"));
    const ImportFec::Bilan bilan = importer(db, chemin);
    EXPECT_FALSE(bilan.annule);
    EXPECT_EQ(bilan.ecritures, 3);
    EXPECT_EQ(bilan.lignes, 7);
    EXPECT_EQ(bilan.comptesAjoutes, 4);
    EXPECT_EQ(bilan.intitulesRepris, 1);
    EXPECT_EQ(db.rows("select numcpte, intitulecpte, typecpte from compte order by numcpte"),
              QStringList({"401|Fournisseurs|2", "411|Clients|1", "44566|TVA déductible|1", "512|Banque|1",
                           "606|Achats non stockés|1", "706|Ventes|4", "999|Sans mouvement|2"}));
    EXPECT_EQ(db.rows("select numecr, dateecr, libelleecr from ecriture order by numecr"),
              QStringList({"3|2024-01-05|Facture Zoé", "7|2024-02-01|Règlement", "8|2024-02-02|Vente"}));
    EXPECT_EQ(db.rows("select numecr, numcpte, debit, credit from mouvement order by numecr, numcpte"),
              QStringList({"3|401|0|1200", "3|44566|200|0", "3|606|1000|0", "7|401|1200|0", "7|512|0|1200", "8|411|-50|0",
                           "8|706|0|-50"}));
    totauxExacts(db);
    // The next entry typed takes the number after the file's last.
    EXPECT_EQ(db.scalar("select idnew from idnouvelleecr").toInt(), 9);
}

// A fault anywhere, even after thousands of entries already written in the transaction,
// leaves the books as they were; so does the user's stop, and books with an entry.
TEST_F(ImportFecTest, NothingIsWrittenUnlessTheWholeFileIsRead)
{
    TestDatabase db;
    db.exec("insert into compte values ('512', 'Banque', 1)");
    QByteArray octets = enteteFec;
    for (int n = 1; n <= 5000; ++n)
        octets += ligneFec(n, "20240105", "606", "Achats", "Achat", "10,00", "0,00")
                  + ligneFec(n, "20240105", "512", "Banque", "Achat", "0,00", "10,00");
    const QString bon = fichier(octets, QStringLiteral("bon.txt"));
    const QString desequilibre =
        fichier(octets + ligneFec(5001, "20241231", "606", "Achats", "Achat", "10,00", "0,00")
                    + ligneFec(5001, "20241231", "4010000000000", "Fournisseurs", "Achat", "0,00", "1,00"),
                QStringLiteral("faux.txt"));
    EXPECT_EQ(refus(db, desequilibre),
              "Le FEC n'a pas été importé, rien n'a été écrit :\n"
              "- Ligne 10003, CompteNum : « 4010000000000 » compte 13 caractères, les livres n'en tiennent que 10.\n"
              "- Ligne 10002, Debit et Credit : l'écriture 5001 n'est pas équilibrée : débit 10,00, crédit 1,00.");

    const QStringList avant = livres(db);
    int appels = 0;
    const ImportFec::Bilan annule = importer(db, bon, [&](qint64, qint64) { return ++appels < 3; });
    EXPECT_TRUE(annule.annule);
    EXPECT_EQ(appels, 3);
    EXPECT_EQ(livres(db), avant);

    db.exec("insert into ecriture values (1, '2024-01-01', 'Saisie')");
    EXPECT_EQ(refus(db, bon), "Les livres ont déjà des écritures : un FEC ne s'importe que dans des livres sans écriture.");
    const QString absent = dossier.filePath("absent.txt");
    EXPECT_TRUE(refus(db, absent).startsWith("Le fichier " + absent + " n'a pu être lu : "));
    db.exec("delete from ecriture");

    EXPECT_EQ(importer(db, bon).ecritures, 5000);
    EXPECT_EQ(db.scalar("select count(*) from mouvement").toInt(), 10000);
    totauxExacts(db);
}

// The audit file of the example's books, read into new books as the program makes them
// (with the general chart), gives the same file again.
TEST_F(ImportFecTest, TheExamplesAuditFileReadIntoNewBooksIsWrittenAgainTheSame)
{
    TestDatabase source;
    for (const char* sql : exemple)
        source.exec(QString::fromUtf8(sql));
    const QString premier = dossier.filePath("premier.txt");
    ExportFec::ecrire(source.connection(), premier);
    LivresNeufs neufs;
    const ImportFec::Bilan bilan = importer(neufs, premier);
    EXPECT_EQ(bilan.ecritures, 4);
    EXPECT_EQ(bilan.lignes, 8);
    EXPECT_EQ(bilan.comptesAjoutes, 0);
    EXPECT_EQ(bilan.intitulesRepris, 3);  // the general chart's 606, 609 and 706
    const QString second = dossier.filePath("second.txt");
    ExportFec::ecrire(neufs.connection(), second);
    EXPECT_EQ(contenu(second), contenu(premier));
    totauxExacts(neufs);
}

// Random books of 100,000 movements: accounts of 3 to 10 characters and accented titles,
// entries of 2 to 6 lines with gaps in their numbers, amounts in cents, some negative.
TEST_F(ImportFecTest, RandomBooksAuditFileReadIntoNewBooksIsWrittenAgainTheSame)
{
    TestDatabase source;
    QRandomGenerator hasard(20240101);
    const QStringList mots = {"Achats", "Ventes", "Électricité", "Loyer", "Frais", "Œuvres", "Prêt", "Intérêts", "Caisse",
                              "Remise", "Façonnage", "Transport", "Publicité", "Honoraires", "Déplacements"};
    QStringList comptes;
    {
        data::Transaction t(source.connection());
        while (comptes.size() < 150) {
            QString numero = QString::number(hasard.bounded(1, 8));
            const int longueur = hasard.bounded(3, 11);
            while (numero.size() < longueur)
                numero += QString::number(hasard.bounded(10));
            if (comptes.contains(numero))
                continue;
            comptes << numero;
            source.connection().execute("insert into compte values (?, ?, ?)",
                                        {numero, mots[hasard.bounded(int(mots.size()))] + " " + numero, hasard.bounded(1, 5)});
        }
        int mouvements = 0;
        int numero = 0;
        while (mouvements < 100000) {
            numero += hasard.bounded(1, 4);
            int lignes = hasard.bounded(2, 7);
            if (100000 - mouvements - lignes < 2)
                lignes = 100000 - mouvements;
            const QDate date = QDate(2024, 1, 1).addDays(hasard.bounded(366));
            source.connection().execute("insert into ecriture values (?, ?, ?)",
                                        {numero, date, mots[hasard.bounded(int(mots.size()))] + " n° " + QString::number(numero)});
            qint64 solde = 0;  // in cents, debit less credit
            for (int l = 0; l < lignes; ++l) {
                qint64 debit = 0, credit = 0;
                if (l < lignes - 1) {
                    const qint64 centimes = hasard.bounded(1, 5000000) * (hasard.bounded(20) == 0 ? -1 : 1);
                    (hasard.bounded(2) == 0 ? debit : credit) = centimes;
                } else {
                    // The last line balances the entry.
                    (solde < 0 ? debit : credit) = solde < 0 ? -solde : solde;
                }
                solde += debit - credit;
                source.connection().execute("insert into mouvement values (?, ?, ?, ?)",
                                            {numero, comptes[hasard.bounded(int(comptes.size()))], debit / 100.0,
                                             credit / 100.0});
            }
            mouvements += lignes;
        }
        t.commit();
    }
    const QString premier = dossier.filePath("premier.txt");
    const ExportFec::Contenu ecrit = ExportFec::ecrire(source.connection(), premier);
    EXPECT_EQ(ecrit.lignes, 100000);
    LivresNeufs neufs;
    const ImportFec::Bilan bilan = importer(neufs, premier);
    EXPECT_EQ(bilan.lignes, 100000);
    EXPECT_EQ(bilan.ecritures, ecrit.ecritures);
    const QString second = dossier.filePath("second.txt");
    ExportFec::ecrire(neufs.connection(), second);
    const QByteArray attendu = contenu(premier);
    EXPECT_TRUE(contenu(second) == attendu) << "the second file differs";
    totauxExacts(neufs);
}
