/*
 * Converts a parameter's stored variant to a plain type, throwing an Error that carries the
 * parameter's name when the conversion fails. The 32-bit read goes through the 64-bit one and so
 * shares its null and failure handling.
 */
#include "data/Param.h"

#include "data/Error.h"
#include "data/Messages.h"

#include <limits>

namespace data {

qint32 Param::asInteger() const
{
    const qint64 n = asLargeInt();
    // 2147483648 gets through asLargeInt but throws here, where the cast below would change its
    // value.
    if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        throw Error(msg::notConvertible.arg(name_, QStringLiteral("nombre entier")));
    return qint32(n);
}

qint64 Param::asLargeInt() const
{
    if (value_.isNull())
        return 0;
    bool ok = false;
    const qlonglong n = value_.toLongLong(&ok);
    if (!ok)
        throw Error(msg::notConvertible.arg(name_, QStringLiteral("nombre entier")));
    return n;
}

double Param::asFloat() const
{
    if (value_.isNull())
        return 0;
    bool ok = false;
    const double d = value_.toDouble(&ok);
    if (!ok)
        throw Error(msg::notConvertible.arg(name_, QStringLiteral("nombre")));
    return d;
}

QString Param::asString() const
{
    return value_.isNull() ? QString() : value_.toString();
}

} // namespace data
