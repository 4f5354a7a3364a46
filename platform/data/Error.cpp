/*
 * Stores a failure's details, with a UTF-8 copy that keeps what()'s pointer valid.
 */
#include "data/Error.h"

namespace data {

Error::Error(QString message, QString engineText, long engineCode, Kind kind)
    : message_(std::move(message)), engineText_(std::move(engineText)), engineCode_(engineCode), kind_(kind),
      what_(message_.toUtf8())
{
}

} // namespace data
