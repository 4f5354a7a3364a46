// A report's computed value: parsed, then evaluated and summed over the records of
// a small balance, printed through an amount mask as the reports print their totals.
#include "MemoryEngine.h"

#include "report/Band.h"
#include "report/Expression.h"
#include "report/Report.h"

#include "data/Error.h"
#include "data/Query.h"

#include <QDate>
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

namespace {

using data::Engine;

// Made once and reused by every input: the report reads accounts as its dataset, and each
// expression is built on the detail band.
struct Balance {
    report::Report report;
    report::Band* detail = nullptr;
    data::Query accounts;
};

Balance* balance = nullptr;

Engine::Column column(const char* name, Engine::ColumnType type, int scale = 0)
{
    const QString n = QString::fromLatin1(name);
    return {n, n, QStringLiteral("BALANCE"), type, type == Engine::ColumnType::Text ? 40 : 0, scale, true};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt picks its platform when the application is made, so this must come before it; "offscreen"
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application refers to argc and argv as long as it lives, so the caller's own are passed
    // on rather than local copies.
    new QGuiApplication(*argc, *argv);
    const auto engine = fuzz::MemoryEngine::openBooks(QStringLiteral("etats"));
    using T = Engine::ColumnType;
    const QString sql = QStringLiteral("select * from BALANCE");
    // The records cover an ordinary account with a null credit, one with large amounts and the
    // highest 64-bit number, and one mostly null with 0.005 and the lowest. That lowest number is
    // written as a subtraction because 9223372036854775808 does not fit a signed 64-bit literal.
    engine->setResult(sql, {{column("TYPECPTE", T::SmallInt), column("NUMCPTE", T::Text), column("LIBELLE", T::Text),
                             column("SOMMEDEBIT", T::Double), column("SOMMECREDIT", T::Double),
                             column("SOLDE", T::Decimal, 2), column("DATEECR", T::Date), column("NUMECR", T::BigInt),
                             column("ACTIF", T::Boolean)},
                            {{3, QStringLiteral("601"), QStringLiteral("Achats"), 1200.5, QVariant(), 1200.5,
                              QDate(2024, 3, 1), qlonglong(1), true},
                             {4, QStringLiteral("701"), QStringLiteral("Ventes"), QVariant(), 99999999999.99,
                              -99999999999.99, QDate(2024, 12, 31), qlonglong(9223372036854775807LL), false},
                             {QVariant(), QVariant(), QVariant(), 0.005, 0.0, QVariant(), QVariant(),
                              qlonglong(-9223372036854775807LL - 1), QVariant()}}});
    balance = new Balance;
    balance->accounts.setDatabaseName(QStringLiteral("etats"));
    // The same string as the one registered, or the query would read the echo of its parameters
    // instead of these records.
    balance->accounts.setSql({sql});
    balance->accounts.open();
    balance->report.dataset = &balance->accounts;
    balance->detail = balance->report.addBand(report::Band::Kind::Detail, QStringLiteral("detail"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes), qsizetype(size));
    report::Expression expression(*balance->detail, QStringLiteral("valeur"), text);
    expression.mask = QStringLiteral("# ##0.00 F;- # ##0.00 F;#");
    data::Query& accounts = balance->accounts;
    try {
        expression.restart();
        // The query stays open between inputs and is left at its end by a full walk, so each input
        // goes back to the first record.
        for (accounts.first(); !accounts.eof(); accounts.next()) {
            expression.text();
            expression.accumulate();
        }
        // Evaluated once more past the last record, with all three accumulated, as a total below
        // the details would be.
        expression.text();
    } catch (const data::Error& e) {
        // Refusing a text with a data::Error is a normal outcome, but an error without a message
        // aborts, which the fuzzer reports as a crash.
        if (e.message().isEmpty())
            abort();
    }
    return 0;
}
