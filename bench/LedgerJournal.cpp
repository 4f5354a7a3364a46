/*
 * Turns a database of books into two text files beside it, a journal for the command-line tools
 * and a list of exact totals for each account. Both come from a single pass over the movements in
 * write(), which runs when either file is missing. exactTotals() goes through cachedJournal()
 * first, so its file exists by the time it is read.
 */
#include "LedgerJournal.h"

#include "data/Connection.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <cmath>
#include <map>
#include <stdexcept>
#include <vector>

namespace bench {

namespace {

// The sign is written apart because -5 / 100 is 0 and would lose it: -5 gives -0.05.
QString cents(qint64 c)
{
    const qint64 a = c < 0 ? -c : c;
    return QStringLiteral("%1%2.%3").arg(c < 0 ? "-" : "").arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

LedgerJournal::LedgerJournal(const QString& booksPath)
    : books_(booksPath), journal_(booksPath + QStringLiteral(".journal")), totals_(booksPath + QStringLiteral(".totals"))
{
}

QString LedgerJournal::cachedJournal()
{
    if (!QFileInfo::exists(journal_) || !QFileInfo::exists(totals_))
        write();
    return journal_;
}

QHash<QString, LedgerJournal::Totals> LedgerJournal::exactTotals()
{
    cachedJournal();
    QFile file(totals_);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + totals_.toStdString());
    QHash<QString, Totals> totals;
    QTextStream in(&file);
    for (;;) {
        QString account;
        Totals t;
        in >> account >> t.debitCents >> t.creditCents;
        // Reading past the last line leaves the account empty, which ends the loop.
        if (account.isEmpty())
            return totals;
        totals.insert(account, t);
    }
}

void LedgerJournal::write()
{
    data::Connection connection;
    connection.setParams({books_, QStringLiteral("SYSDBA"), QString()});
    connection.open();
    data::Engine::Transaction& t = connection.readTransaction();
    // Sorting by entry number brings an entry's movements together; the loop below starts a new
    // transaction whenever the number changes.
    const auto statement = connection.attachment().prepare(
        t, QStringLiteral("select e.numecr, e.dateecr, e.libelleecr, m.numcpte, m.debit, m.credit "
                          "from ecriture e join mouvement m on m.numecr = e.numecr order by e.numecr"));
    const auto cursor = statement->openCursor(t, {});

    QSaveFile journal(journal_);
    if (!journal.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + journal_.toStdString());
    QTextStream out(&journal);
    std::map<QString, Totals> totals;
    std::vector<QVariant> row;
    int entry = -1;
    while (cursor->fetch(row)) {
        if (row[0].toInt() != entry) {
            entry = row[0].toInt();
            out << '\n' << row[1].toDate().toString(QStringLiteral("yyyy-MM-dd")) << ' ' << row[2].toString() << '\n';
        }
        // Rounding is needed because the amounts are binary fractions: 0.29 * 100 comes to just
        // under 29, and truncating it would lose a cent.
        const qint64 debit = std::llround(row[4].toDouble() * 100);
        const qint64 credit = std::llround(row[5].toDouble() * 100);
        Totals& account = totals[row[3].toString()];
        account.debitCents += debit;
        account.creditCents += credit;
        // The two spaces before the amount are part of the journal format, where a single space
        // would belong to the account's name.
        out << "    " << row[3].toString() << "  " << cents(debit - credit) << '\n';
    }
    cursor->close();
    // The stream has its own buffer, which must reach the file before commit() puts it in place.
    out.flush();
    if (!journal.commit())
        throw std::runtime_error("cannot write " + journal_.toStdString());

    QSaveFile file(totals_);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + totals_.toStdString());
    QTextStream totalsOut(&file);
    for (const auto& [account, t] : totals)
        totalsOut << account << ' ' << t.debitCents << ' ' << t.creditCents << '\n';
    totalsOut.flush();
    if (!file.commit())
        throw std::runtime_error("cannot write " + totals_.toStdString());
    connection.close();
}

} // namespace bench
