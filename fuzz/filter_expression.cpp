// A dataset's filter, as typed by the user: parsed, then evaluated against a record
// holding a value of each kind the books give (whole, decimal, padded text, date,
// Boolean, null).
#include "data/Error.h"
#include "data/FilterExpression.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <cstdlib>

namespace {

// Names the seeds use get the value of their column; any other name one of the kinds.
QVariant valueOf(const QString& name)
{
    const QString n = name.toLower();
    if (n == u"typecpte")
        return 3;
    if (n == u"salaire")
        return 5200.75;
    if (n == u"nom")
        return QStringLiteral("O'Brien   ");
    if (n == u"dateecr")
        return QDate(2024, 12, 31);
    if (n == u"numcpte")
        return QStringLiteral("512");
    const QVariant kinds[] = {QVariant(qlonglong(-42)), QVariant(0.1), QVariant(QStringLiteral("Ventes")),
                              QVariant(QDate(1999, 2, 28)), QVariant(true), QVariant(),
                              QVariant(qulonglong(18446744073709551615ull)), QVariant(qint16(7))};
    size_t sum = 0;
    for (QChar c : n)
        sum += c.unicode();
    return kinds[sum % std::size(kinds)];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes), qsizetype(size));
    try {
        const data::FilterExpression filter(text);
        const QStringList names = filter.fieldNames();
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names.at(i).isEmpty() || names.first(i).contains(names.at(i), Qt::CaseInsensitive))
                abort();
        filter.matches(valueOf);
    } catch (const data::Error& e) {
        if (e.message().isEmpty())
            abort();
    }
    return 0;
}
