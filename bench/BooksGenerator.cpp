/*
 * Builds a database of balanced bookkeeping entries of a requested size, the same for the same
 * size, so that timings can be compared. writeBooks draws entries from a seeded generator, gathers
 * their rows in two BulkInsert buffers and commits them in batches. generate runs it directly for
 * Totals::NeverFolded; the other two states start from a copy of those cached books and differ
 * only in how the totals are then rewritten. cachedBooks wraps generate in the file cache, under a
 * name that carries the version, the size and the state.
 */
#include "BooksGenerator.h"

#include "BulkInsert.h"
#include "Cache.h"

#include "TotauxComptes.h"

#include "data/Connection.h"
#include "data/Transaction.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace bench {
namespace {

struct Account {
    QString number;
    QString title;
    int type;  // 1 Actif, 2 Passif, 3 Charges, 4 Produits
};

// The two lists stay apart because a movement first picks a list at even odds, then an account in
// it. With 18 general accounts against 180 third parties, a general account gets about ten times
// as many movements.
struct Chart {
    std::vector<Account> general;
    std::vector<Account> thirdParties;  // clients and suppliers
};

Chart chartOfAccounts()
{
    Chart chart;
    chart.general = {
        {"101000", "Capital", 2},
        {"106000", "Réserves", 2},
        {"164000", "Emprunts", 2},
        {"218300", "Matériel de bureau", 1},
        {"445660", "TVA déductible", 1},
        {"445710", "TVA collectée", 2},
        {"512000", "Banque", 1},
        {"530000", "Caisse", 1},
        {"601000", "Achats de matières", 3},
        {"606300", "Fournitures", 3},
        {"613200", "Locations", 3},
        {"616000", "Assurances", 3},
        {"626000", "Frais postaux", 3},
        {"641000", "Salaires", 3},
        {"645000", "Charges sociales", 3},
        {"706000", "Prestations de services", 4},
        {"707000", "Ventes de marchandises", 4},
        {"708000", "Produits annexes", 4},
    };
    for (int i = 1; i <= 90; ++i) {
        // Padded to three digits, so that 7 gives "411007" and every number has six characters
        // like the general ones.
        const QString n = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        chart.thirdParties.push_back({QStringLiteral("411") + n, QStringLiteral("Client ") + n, 1});
        chart.thirdParties.push_back({QStringLiteral("401") + n, QStringLiteral("Fournisseur ") + n, 2});
    }
    return chart;
}


// Movements written between two commits: few enough to keep the engine's undo log small.
constexpr qint64 movementsPerCommit = 20000;

// Random amounts in cents for one entry: first the debits, then credits of the same total.
std::vector<qint64> balancedCents(std::mt19937_64& random, int debits, int credits)
{
    // Both bounds are included, and low must not exceed high.
    auto between = [&](qint64 low, qint64 high) { return std::uniform_int_distribution<qint64>(low, high)(random); };
    std::vector<qint64> cents;
    qint64 total = 0;
    for (int i = 0; i < debits; ++i) {
        cents.push_back(between(1000, 500000));
        total += cents.back();
    }
    // Credits share the total by random weights; the last one takes what rounding left.
    std::vector<qint64> weights;
    qint64 weightSum = 0;
    for (int i = 0; i < credits; ++i) {
        weights.push_back(between(1, 100));
        weightSum += weights.back();
    }
    qint64 shared = 0;
    for (int i = 0; i < credits; ++i) {
        // Multiplies before dividing, and the division rounds down. A total of 1000 with weights 1
        // and 2 gives 333, then 1000 - 333 = 667, so the credits add up to the debits exactly. The
        // largest product, 5 debits of 500000 times 100, is far within qint64.
        const qint64 part = i + 1 < credits ? total * weights[size_t(i)] / weightSum : total - shared;
        shared += part;
        cents.push_back(part);
    }
    return cents;
}

// Writes the chart of accounts, then the entries and their movements; gives the number of entries.
int writeBooks(data::Connection& connection, qint64 movementCount)
{
    const Chart chart = chartOfAccounts();
    {
        // The accounts are committed before any movement that names them is written.
        data::Transaction t(connection);
        for (const auto* accounts : {&chart.general, &chart.thirdParties})
            for (const Account& a : *accounts)
                connection.execute(QStringLiteral("insert into compte values (?, ?, ?)"), {a.number, a.title, a.type});
        t.commit();
    }

    static const QStringList labels = {
        QStringLiteral("Facture client"), QStringLiteral("Facture fournisseur"), QStringLiteral("Règlement client"),
        QStringLiteral("Règlement fournisseur"), QStringLiteral("Paie"), QStringLiteral("Opération diverse"),
    };
    // The seed is fixed, and every random choice below takes its numbers from this one generator.
    // Adding, removing or reordering a draw changes all that follows, hence the books, and calls
    // for a new version.
    std::mt19937_64 random(20230101);
    auto between = [&](qint64 low, qint64 high) { return std::uniform_int_distribution<qint64>(low, high)(random); };
    // Returns a reference into chart, which outlives the loop; the list given must not be empty.
    auto pick = [&](const std::vector<Account>& accounts) -> const Account& {
        return accounts[size_t(between(0, qint64(accounts.size()) - 1))];
    };
    const QDate firstDay(2023, 1, 1);
    const qint64 days = firstDay.daysTo(QDate(2023, 12, 31)) + 1;
    // Entries average four movements; their dates follow their numbers across the year.
    const qint64 expectedEntries = std::max<qint64>(1, movementCount / 4);

    // The types follow the column order of the table, as do the values given to add. Rows stay in
    // memory until flush, and the destructor does not write them.
    BulkInsert entries(connection, QStringLiteral("ecriture"),
                       {QStringLiteral("integer"), QStringLiteral("date"), QStringLiteral("varchar(50)")});
    BulkInsert movements(connection, QStringLiteral("mouvement"),
                         {QStringLiteral("integer"), QStringLiteral("varchar(10)"), QStringLiteral("double precision"),
                          QStringLiteral("double precision")});
    qint64 written = 0;
    int entry = 0;
    while (written < movementCount) {
        // The inner loop finishes the entry it has begun, so a batch may pass this mark by up to 5
        // movements: from 19999, an entry of 6 ends at 20005. No entry is split between two
        // commits.
        const qint64 batchEnd = std::min(movementCount, written + movementsPerCommit);
        while (written < batchEnd) {
            const qint64 left = movementCount - written;
            int size = int(std::min<qint64>(between(2, 6), left));
            // With 7 left and a size of 6, it takes 5 and leaves 2; with 5 left and a size of 4,
            // it takes all 5. So what is left is 0 or at least 2.
            if (left - size == 1)  // never leave a single movement for the last entry
                size = size == 6 ? 5 : size + 1;
            ++entry;
            // For 40 movements, 10 entries are expected, and entry 6 falls 5 * 365 / 10 = 182 days
            // after the first day. Entries beyond the expected number stay on the last day of the
            // year.
            const QDate date = firstDay.addDays(std::min(days - 1, (entry - 1) * days / expectedEntries));
            const QString& label = labels[qsizetype(between(0, labels.size() - 1))];
            entries.add({entry, date, QStringLiteral("%1 %2").arg(label).arg(entry)});

            // At least one debit and one credit, which needs a size of 2 or more.
            const int debits = int(between(1, size - 1));
            const std::vector<qint64> cents = balancedCents(random, debits, size - debits);
            for (int i = 0; i < size; ++i) {
                // Half the movements go to the general accounts, half to clients and suppliers.
                const Account& a = pick(between(0, 1) ? chart.general : chart.thirdParties);
                const double amount = double(cents[size_t(i)]) / 100.0;
                // balancedCents puts the debits first, so the position alone tells the side; the
                // other side is written as zero.
                const bool debit = i < debits;
                movements.add({entry, a.number, debit ? amount : 0.0, debit ? 0.0 : amount});
            }
            written += size;
        }
        // Entries first: each movement must find its entry.
        data::Transaction t(connection);
        entries.flush();
        movements.flush();
        t.commit();
    }
    // Numbers start at 1 without gaps, so the last one is also the count.
    return entry;
}

} // namespace

BooksGenerator::BooksGenerator(qint64 movements, Totals totals) : movements_(movements), totals_(totals)
{
    // A single movement would give an entry of size 1, and the draw of its debits would get the
    // empty range 1 to 0.
    if (movements < 2)
        throw std::invalid_argument("an entry has at least two movements");
}

// Only builds the path; the file may not exist yet.
QString BooksGenerator::cachedPath() const
{
    return QStringLiteral("%1/%2").arg(cacheFolder(), fileName());
}

// For 1000 movements at version 7: "books-v7-1000.fdb" when folded, "books-v7-1000-unfolded.fdb"
// when never folded. The states must have distinct names, or one would be served for another.
QString BooksGenerator::fileName() const
{
    return QStringLiteral("books-v%1-%2%3.fdb")
        .arg(version)
        .arg(movements_)
        .arg(totals_ == Totals::Folded        ? QString()
             : totals_ == Totals::NeverFolded ? QStringLiteral("-unfolded")
                                              : QStringLiteral("-rows"));
}

// The path passed to generate is cachedFile's working name, not cachedPath(); the file must be
// complete when generate returns, since the renaming follows.
QString BooksGenerator::cachedBooks()
{
    return cachedFile(fileName(), [this](const QString& path) { generate(path); }, &madeAfresh_);
}

void BooksGenerator::generate(const QString& path)
{
    const auto start = std::chrono::steady_clock::now();
    data::Connection connection;
    connection.setParams({path, QStringLiteral("SYSDBA"), QString()});
    if (totals_ == Totals::NeverFolded) {
        connection.create(projectFile(QStringLiteral("compta/schema.sql")));
        entries_ = writeBooks(connection, movements_);
    } else {
        // The same books as never folded, copied from the cache, then folded as the program
        // folds them, or given a row of totals a movement.
        BooksGenerator unfolded(movements_, Totals::NeverFolded);
        // QFile::copy does not overwrite, so path must not exist yet. The connection is opened
        // only after the copy.
        if (!QFile::copy(unfolded.cachedBooks(), path))
            throw std::runtime_error("cannot copy the books never folded");
        entries_ = unfolded.entries();
        connection.open();
        if (totals_ == Totals::Folded) {
            TotauxComptes::tasser(connection);
        } else {
            // The copy already holds the totals of these movements; without this delete, the
            // insert below would count them twice.
            connection.execute(QStringLiteral("delete from totalcompte"));
            connection.execute(QStringLiteral("insert into totalcompte select numcpte, dixmilliemes(debit), "
                                              "dixmilliemes(credit), 1 from mouvement"));
            // The deleted rows cleared away here, not by the first reader measured.
            connection.execute(QStringLiteral("select count(*) from totalcompte"));
        }
    }
    // Closed before the clock is read, so the time includes closing, and also making the never
    // folded books when they were missing.
    connection.close();
    seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace bench
