/*
 * Reads, writes and converts one column of a dataset's current record. A field keeps no value
 * itself: reads and writes go to the dataset by the field's index, so what it returns follows
 * whatever record the dataset exposes at that moment. On the way in, converted() turns loosely
 * typed input into the field's own type or throws an Error naming the field by its label. On the
 * way out, the as... methods give C++ types, text() gives plain text, and displayText() lays the
 * mask or money format over it. The getters deal with null before looking at the type.
 */
#include "data/Field.h"

#include "data/Dataset.h"
#include "data/Error.h"
#include "data/FrenchFormat.h"
#include "data/MaskFormatter.h"
#include "data/Messages.h"
#include "data/Values.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>

namespace data {
namespace {

// Lowest and highest value an integer field may hold. LargeInt falls to the default, the full
// 64-bit range, so for it the range test in converted() cannot fail.
std::pair<qint64, qint64> rangeOf(Field::Type type)
{
    switch (type) {
    case Field::Type::SmallInt: return {std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()};
    case Field::Type::Integer: return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    default: return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    }
}

// Characters as the engine counts them: a character outside the basic plane is one,
// though it takes two UTF-16 units.
qsizetype characterCount(const QString& s)
{
    // Each surrogate pair has exactly one low half, so leaving those out counts pairs once: "a"
    // followed by an emoji is 3 units, less 1 low surrogate, giving 2 characters.
    return s.size() - std::count_if(s.begin(), s.end(), [](QChar c) { return c.isLowSurrogate(); });
}

// The engine keeps dates from 01/01/0001 to 31/12/9999.
QDate checkedDate(const QDate& d, const QString& fieldLabel)
{
    // Both end dates are accepted. An invalid date skips the range test and is returned unchanged.
    if (d.isValid() && (d < QDate(1, 1, 1) || d > QDate(9999, 12, 31)))
        throw Error(msg::dateOutOfRange.arg(FrenchFormat::formatDate(d), fieldLabel));
    return d;
}

} // namespace

QStringList Field::names(const QString& list)
{
    // Empty parts are dropped, so "NUMERO;;DATE;" gives two names. Spaces are not trimmed and
    // would stay part of a name.
    return list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// The dataset is held by reference and must outlive the field. The index is what every read and
// write passes to it, so it has to match the field's place in the record.
Field::Field(Dataset& dataset, QString name, Type type, int size, Kind kind, int index)
    : dataset_(dataset), name_(std::move(name)), type_(type), size_(size), kind_(kind), index_(index)
{
}

Field& Field::setLookup(Dataset* lookupDataset, const QString& keyFields, const QString& lookupKeyFields,
                        const QString& resultField)
{
    // Only records the definition; no row is looked up here. The lookup dataset is a plain pointer
    // that this class never deletes.
    lookupDataset_ = lookupDataset;
    keyFields_ = keyFields;
    lookupKeyFields_ = lookupKeyFields;
    lookupResultField_ = resultField;
    return *this;
}

QVariant Field::value() const
{
    return dataset_.valueAt(index_);
}

QVariant Field::oldValue() const
{
    return dataset_.oldValueAt(index_);
}

void Field::setValue(const QVariant& value)
{
    dataset_.setValueAt(*this, value);
}

bool Field::isNull() const
{
    return value().isNull();
}

// Stores nothing: the checked value is returned, so when a check throws, the record has not been
// touched by this call.
QVariant Field::converted(const QVariant& v) const
{
    // Null passes for every type, before any parsing or range test; whether the field is required
    // is not examined here.
    if (v.isNull() || !v.isValid())
        return {};
    switch (type_) {
    case Type::String: {
        const QString s = v.toString();
        // A size of 0 or less means no limit on length.
        if (size_ > 0 && characterCount(s) > size_)
            throw Error(msg::textTooLong.arg(displayLabel()).arg(size_));
        return s;
    }
    case Type::SmallInt:
    case Type::Integer:
    case Type::LargeInt: {
        qint64 n = 0;
        if (v.typeId() == QMetaType::QString) {
            const auto parsed = FrenchFormat::parseInteger(v.toString());
            if (!parsed)
                throw Error(msg::notAnInteger.arg(msg::excerpt(v.toString()), displayLabel()));
            n = *parsed;
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            const double d = v.toDouble();
            // Only whole numbers pass: 3.0 becomes 3, while 3.5 is refused rather than rounded.
            // The 9.2e18 bound lies just under the 64-bit maximum (about 9.223e18), because
            // casting a double beyond that range to qint64 is undefined.
            if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.2e18)
                throw Error(msg::notAnInteger.arg(FrenchFormat::formatDecimal(d), displayLabel()));
            n = qint64(d);
        } else if (Values::isNumber(v) || v.typeId() == QMetaType::Bool) {
            // A boolean counts as 0 or 1.
            n = v.toLongLong();
        } else {
            throw Error(msg::notAnInteger.arg(msg::excerpt(v.toString()), displayLabel()));
        }
        // Tested while the number is still 64 bits wide, so the narrowing to int below cannot lose
        // anything: 40000 for a SmallInt is refused against -32768 to 32767.
        const auto [low, high] = rangeOf(type_);
        if (n < low || n > high)
            throw Error(
                msg::outOfRange.arg(QString::number(n), displayLabel(), QString::number(low), QString::number(high)));
        // Keeps the types the engine seam uses: qlonglong for 64-bit columns, int for both smaller
        // ones.
        if (type_ == Type::LargeInt)
            return QVariant::fromValue<qlonglong>(n);
        return int(n);
    }
    case Type::Float: {
        double d = 0;
        if (v.typeId() == QMetaType::QString) {
            const auto parsed = FrenchFormat::parseDecimal(v.toString());
            if (!parsed)
                throw Error(msg::notANumber.arg(msg::excerpt(v.toString()), displayLabel()));
            d = *parsed;
        } else if (Values::isNumber(v)) {
            d = v.toDouble();
        } else {
            throw Error(msg::notANumber.arg(msg::excerpt(v.toString()), displayLabel()));
        }
        // Must come before the range test: NaN compares false with both bounds and would pass it,
        // as would an infinity while the bounds are still at their infinite defaults.
        if (!std::isfinite(d))
            throw Error(msg::notANumber.arg(msg::excerpt(v.toString()), displayLabel()));
        if (d < minValue_ || d > maxValue_)
            throw Error(msg::outOfRange.arg(FrenchFormat::formatDecimal(d), displayLabel(),
                                            FrenchFormat::formatDecimal(minValue_), FrenchFormat::formatDecimal(maxValue_)));
        return d;
    }
    case Type::Date: {
        if (v.typeId() == QMetaType::QDate)
            return checkedDate(v.toDate(), displayLabel());
        // The time of day is dropped; only the date part is kept.
        if (v.typeId() == QMetaType::QDateTime)
            return checkedDate(v.toDateTime().date(), displayLabel());
        const auto parsed = FrenchFormat::parseDate(v.toString());
        if (!parsed)
            throw Error(msg::notADate.arg(msg::excerpt(v.toString()), displayLabel()));
        return checkedDate(*parsed, displayLabel());
    }
    case Type::Time:
        return v.toTime();
    case Type::DateTime: {
        // A bare date becomes the first moment of that day.
        const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        checkedDate(dt.date(), displayLabel());
        return dt;
    }
    case Type::Boolean:
        return v.toBool();
    case Type::Bytes:
        return v.toByteArray();
    }
    return v;
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    if (type_ == Type::String)
        return v.toString();
    // Other types use the editing text, not displayText(), so a mask or money format never shows
    // up in the result.
    return text();
}

qint32 Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    // Text is parsed the French way, and its range is checked on the 64-bit result before
    // narrowing.
    if (v.typeId() == QMetaType::QString) {
        const auto parsed = FrenchFormat::parseInteger(v.toString());
        if (!parsed || *parsed < std::numeric_limits<qint32>::min() || *parsed > std::numeric_limits<qint32>::max())
            throw Error(msg::notConvertible.arg(displayLabel(), QStringLiteral("nombre entier")));
        return qint32(*parsed);
    }
    // The range is checked as a double, which holds every 32-bit integer exactly. A fractional
    // value is then rounded to the nearest integer by QVariant, not cut: 2.6 gives 3.
    const double d = v.toDouble();
    if (d < std::numeric_limits<qint32>::min() || d > std::numeric_limits<qint32>::max())
        throw Error(msg::notConvertible.arg(displayLabel(), QStringLiteral("nombre entier")));
    return qint32(v.toLongLong());
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString) {
        const auto parsed = FrenchFormat::parseDecimal(v.toString());
        if (!parsed)
            throw Error(msg::notConvertible.arg(displayLabel(), QStringLiteral("nombre")));
        return *parsed;
    }
    return v.toDouble();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString) {
        const auto parsed = FrenchFormat::parseDate(v.toString());
        if (!parsed)
            throw Error(msg::notConvertible.arg(displayLabel(), QStringLiteral("date")));
        return *parsed;
    }
    // A timestamp gives its date part.
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

QString Field::displayText() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    switch (type_) {
    case Type::Float:
    case Type::SmallInt:
    case Type::Integer:
    case Type::LargeInt:
        // The mask takes precedence over the currency flag. Both apply to numeric types only;
        // other types ignore them and show the same text as for editing.
        if (!displayFormat_.isEmpty())
            return MaskFormatter::format(displayFormat_, v.toDouble());
        if (currency_)
            return MaskFormatter::money(v.toDouble());
        return text();
    default:
        return text();
    }
}

QString Field::text() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    switch (type_) {
    case Type::Float: return FrenchFormat::formatDecimal(v.toDouble());
    case Type::Date: return FrenchFormat::formatDate(v.toDate());
    case Type::DateTime: return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case Type::Time: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case Type::Boolean: return v.toBool() ? QStringLiteral("Vrai") : QStringLiteral("Faux");
    default: return v.toString();
    }
}

void Field::setText(const QString& text)
{
    // Tested before the type, so a string field given only spaces becomes null as well.
    if (text.trimmed().isEmpty()) {
        setValue(QVariant());
        return;
    }
    if (type_ == Type::String) {
        // Strings keep their leading and trailing spaces; the other types are trimmed before
        // conversion.
        setValue(text);
        return;
    }
    // Conversion runs first, so text that is refused throws before setValue() is reached and the
    // record keeps its previous value.
    setValue(converted(text.trimmed()));
}

} // namespace data
