#pragma once

#include <QString>
#include <QVariant>
#include <vector>

namespace data {

// How the layer compares the values of fields and keys, in one place.
class Values {
public:
    // A number of any width, signed or not, whole or not (not a Boolean).
    static bool isNumber(const QVariant& value);
    // A whole number that fits a signed 64-bit integer as it is.
    static bool isSignedInteger(const QVariant& value);
    // A text under which equal keys meet: numbers by value, texts without trailing
    // spaces (fixed-length columns pad them), null apart from everything.
    static QString key(const std::vector<QVariant>& values);
    // Equal keys with no null among them: a null key matches nothing.
    static bool sameKey(const std::vector<QVariant>& a, const std::vector<QVariant>& b);
};

} // namespace data
