/*
 * Reduces field values to a text key, so that comparing lists of mixed types becomes comparing
 * strings. sameKey() rests on key(), and key() on isNumber().
 */
#include "data/Values.h"

#include <algorithm>

namespace data {

bool Values::isSignedInteger(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::SChar:
        return true;
    default:
        return false;
    }
}

bool Values::isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return isSignedInteger(v);
    }
}

// Each value opens with a separator and a type mark, so the number 3 and the text "3" stay apart,
// while an integer 3 and a double 3.0 give the same key.
QString Values::key(const std::vector<QVariant>& values)
{
    QString key;
    for (const QVariant& v : values) {
        if (v.isNull() || !v.isValid())
            key += QStringLiteral("\x01N");
        else if (isNumber(v))
            key += QStringLiteral("\x01#") + QString::number(v.toDouble(), 'g', 17);
        else
            key += QStringLiteral("\x01S") + v.toString().trimmed();
    }
    return key;
}

bool Values::sameKey(const std::vector<QVariant>& a, const std::vector<QVariant>& b)
{
    const auto isNull = [](const QVariant& v) { return v.isNull() || !v.isValid(); };
    // Tested first because key() gives two nulls the same text.
    if (std::any_of(a.begin(), a.end(), isNull) || std::any_of(b.begin(), b.end(), isNull))
        return false;
    return a.size() == b.size() && key(a) == key(b);
}

} // namespace data
