/*
 * Converts values between Firebird's binary message buffers and QVariant, in both directions.
 * Message::reset turns the engine's metadata into slots and a buffer of the right length;
 * readValue and writeValue then find a value and its null flag through the offsets of its slot.
 * Metadata, slots and buffer must therefore come from the same reset. Blobs are the exception to
 * in-place storage: the buffer holds only their id, and the content travels through the attachment
 * and transaction passed in. columnsOf works from the metadata alone and describes a result's
 * columns in the engine-neutral types of Engine.
 */
#include "data/FirebirdValues_p.h"

#include "data/FirebirdClient_p.h"
#include "data/Error.h"
#include "data/Messages.h"

#include <ibase.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <cstring>
#include <limits>

namespace data {

using namespace Firebird;

namespace {

// The most bytes one character takes, by the engine's character set number. Lengths in metadata
// are in bytes, so columnsOf and writeValue divide by this to speak of characters: 120 bytes of
// UTF8 make 30. A set without a case counts as one byte per character.
int bytesPerChar(unsigned charSet)
{
    switch (charSet) {
    case 3: return 3;  // UNICODE_FSS
    case 4: return 4;  // UTF8
    default: return 1;
    }
}

// Character set 1 is OCTETS: raw bytes, which must not be decoded as text, trimmed or counted in
// characters.
constexpr unsigned charSetOctets = 1;


std::vector<Slot> partsOf(IMessageMetadata* meta)
{
    Status st;
    std::vector<Slot> parts;
    const unsigned n = meta->getCount(&st);
    for (unsigned i = 0; i < n; ++i) {
        Slot s;
        // The lowest bit of a type code only says that the value may be null. It is cleared so
        // that the switches can compare with the plain SQL_ constants: 449 becomes 448,
        // SQL_VARYING.
        s.type = meta->getType(&st, i) & ~1u;
        s.length = meta->getLength(&st, i);
        s.scale = meta->getScale(&st, i);
        s.charSet = meta->getCharSet(&st, i);
        s.subType = meta->getSubType(&st, i);
        s.offset = meta->getOffset(&st, i);
        s.nullOffset = meta->getNullOffset(&st, i);
        parts.push_back(s);
    }
    return parts;
}

QTime timeOf(ISC_TIME t)
{
    // ISC_TIME counts ten-thousandths of a second since midnight, QTime milliseconds. The last
    // digit is dropped, not rounded: 12345 becomes 1234 ms.
    const int ms = int(t / 10);
    return QTime::fromMSecsSinceStartOfDay(ms);
}

ISC_TIME iscTime(const QTime& t)
{
    return ISC_TIME(t.msecsSinceStartOfDay()) * 10;
}

QDate dateOf(ISC_DATE d)
{
    unsigned y = 0, m = 0, day = 0;
    master()->getUtilInterface()->decodeDate(d, &y, &m, &day);
    return QDate(int(y), int(m), int(day));
}

// The engine keeps dates from 01/01/0001 to 31/12/9999.
bool storable(const QDate& d)
{
    return d.isValid() && d >= QDate(1, 1, 1) && d <= QDate(9999, 12, 31);
}

// Needs a date that storable accepts: the year is passed as unsigned, so a negative one would wrap
// to a huge number.
ISC_DATE iscDate(const QDate& d)
{
    return master()->getUtilInterface()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
}

// Reads a text blob (metadata such as default values are kept in blobs).
QVariant readBlob(IAttachment* att, ITransaction* tra, const ISC_QUAD& id, bool text)
{
    Status st;
    IBlob* blob = att->openBlob(&st, tra, const_cast<ISC_QUAD*>(&id), 0, nullptr);
    QByteArray bytes;
    char chunk[16384];
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(&st, sizeof chunk, chunk, &got);
        // The end of the blob is a result code, not an empty segment. A segment longer than the
        // chunk arrives in pieces over several calls, so appending the bytes got each time
        // rebuilds the whole content.
        if (rc == IStatus::RESULT_NO_DATA)
            break;
        bytes.append(chunk, int(got));
    }
    blob->close(&st);
    if (text)
        return QString::fromUtf8(bytes);
    return bytes;
}

ISC_QUAD writeBlob(IAttachment* att, ITransaction* tra, const QByteArray& bytes)
{
    Status st;
    ISC_QUAD id{};
    IBlob* blob = att->createBlob(&st, tra, &id, 0, nullptr);
    // A segment's length is limited to 16 bits, so the content goes in pieces: 70000 bytes are
    // written as 32000, 32000 and 6000. Empty content writes no segment and gives an empty blob,
    // which is not a null.
    for (int at = 0; at < bytes.size(); at += 32000) {
        const int n = std::min<int>(32000, bytes.size() - at);
        blob->putSegment(&st, unsigned(n), bytes.constData() + at);
    }
    blob->close(&st);
    return id;
}

// index counts from 0 as in the code, while the message counts from 1 for the user.
[[noreturn]] void badParameter(const QVariant& v, int index)
{
    throw Error(msg::badParameter.arg(msg::excerpt(v.toString())).arg(index + 1));
}

// The whole number to store for v in a column of this scale, which is zero or negative for
// decimals: 12.34 at scale -2 becomes 1234. The caller still has to check that the result fits a
// column narrower than 64 bits.
qint64 integerOf(const QVariant& v, int index, int scale)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float || scale < 0) {
        bool ok = false;
        const double d = v.typeId() == QMetaType::QString ? v.toString().toDouble(&ok) : v.toDouble(&ok);
        // Rounding is needed because a product such as 1.15 * 100 can fall just under the whole
        // number, and a plain cast would cut it to 114.
        const double shifted = std::round(d * std::pow(10.0, -scale));
        // The bound lies just below 2^63, about 9.22e18, so the cast to qint64 that follows cannot
        // overflow.
        if (!ok || !std::isfinite(shifted) || std::fabs(shifted) > 9.2e18)
            badParameter(v, index);
        return qint64(shifted);
    }
    bool ok = false;
    const qint64 n = v.typeId() == QMetaType::Bool ? qint64(v.toBool()) : v.toLongLong(&ok);
    if (v.typeId() != QMetaType::Bool && !ok)
        badParameter(v, index);
    return n;
}

} // namespace

Message::~Message()
{
    if (meta)
        meta->release();
}

// Null empties the message. Slots and buffer are rebuilt together, since offsets are valid only
// for the layout they were read from; the new buffer starts zeroed.
void Message::reset(IMessageMetadata* m)
{
    if (meta)
        meta->release();
    meta = m;
    if (!meta) {
        parts.clear();
        buffer.clear();
        return;
    }
    Status st;
    parts = partsOf(meta);
    buffer.assign(meta->getMessageLength(&st), 0);
}

std::vector<Engine::Column> columnsOf(IMessageMetadata* meta)
{
    Status st;
    std::vector<Engine::Column> columns;
    const unsigned n = meta->getCount(&st);
    for (unsigned i = 0; i < n; ++i) {
        Engine::Column c;
        c.name = QString::fromUtf8(meta->getField(&st, i));
        c.alias = QString::fromUtf8(meta->getAlias(&st, i));
        // A column without an alias is shown under its own name.
        if (c.alias.isEmpty())
            c.alias = c.name;
        c.relation = QString::fromUtf8(meta->getRelation(&st, i));
        c.nullable = meta->isNullable(&st, i);
        const unsigned type = meta->getType(&st, i) & ~1u;
        const int scale = meta->getScale(&st, i);
        const unsigned length = meta->getLength(&st, i);
        const unsigned charSet = meta->getCharSet(&st, i);
        // The engine gives decimals as a negative power of ten, Column as a count: -2 becomes 2.
        c.scale = -scale;
        switch (type) {
        case SQL_TEXT:
        case SQL_VARYING:
            if (charSet == charSetOctets) {
                c.type = Engine::ColumnType::Binary;
                c.size = int(length);
            } else {
                c.type = Engine::ColumnType::Text;
                // Turns the byte length into the declared length, so a VARCHAR(30) in UTF8 reports
                // 120 and gives 30.
                c.size = int(length) / bytesPerChar(charSet);
            }
            break;
        // NUMERIC and DECIMAL columns are kept as integers with a negative scale, so only the
        // scale tells them from true integers, here and in the two cases below.
        case SQL_SHORT: c.type = scale < 0 ? Engine::ColumnType::Decimal : Engine::ColumnType::SmallInt; break;
        case SQL_LONG: c.type = scale < 0 ? Engine::ColumnType::Decimal : Engine::ColumnType::Integer; break;
        case SQL_INT64: c.type = scale < 0 ? Engine::ColumnType::Decimal : Engine::ColumnType::BigInt; break;
        case SQL_FLOAT: c.type = Engine::ColumnType::Float; break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT: c.type = Engine::ColumnType::Double; break;
        case SQL_TYPE_DATE: c.type = Engine::ColumnType::Date; break;
        case SQL_TYPE_TIME: c.type = Engine::ColumnType::Time; break;
        case SQL_TIMESTAMP: c.type = Engine::ColumnType::Timestamp; break;
        case SQL_BOOLEAN: c.type = Engine::ColumnType::Boolean; break;
        // Sub-type 1 marks a text blob; readValue makes the same choice between QString and
        // QByteArray.
        case SQL_BLOB: c.type = meta->getSubType(&st, i) == 1 ? Engine::ColumnType::Text : Engine::ColumnType::Blob; break;
        default: c.type = Engine::ColumnType::Binary; break;
        }
        columns.push_back(c);
    }
    return columns;
}

// Uses att and tra for blobs only; other types are decoded from buf alone.
QVariant readValue(const Slot& s, const unsigned char* buf, IAttachment* att, ITransaction* tra)
{
    // Any non-zero flag means null. The value bytes then hold nothing meaningful and an invalid
    // QVariant is returned.
    if (*reinterpret_cast<const short*>(buf + s.nullOffset))
        return {};
    const unsigned char* p = buf + s.offset;
    // Undoes the shift made by integerOf: 1234 at scale -2 gives 12.34 as a double. Without
    // decimals the value stays a 64-bit integer, so no digit is lost.
    auto scaled = [&](qint64 v) -> QVariant {
        if (s.scale >= 0)
            return QVariant::fromValue<qlonglong>(v);
        return double(v) / std::pow(10.0, -s.scale);
    };
    switch (s.type) {
    case SQL_VARYING: {
        // A varying text starts with its length in bytes on two bytes; what follows that length in
        // the slot is not part of the value.
        const auto len = *reinterpret_cast<const ISC_USHORT*>(p);
        const char* text = reinterpret_cast<const char*>(p + sizeof(ISC_USHORT));
        if (s.charSet == charSetOctets)
            return QByteArray(text, len);
        return QString::fromUtf8(text, len);
    }
    case SQL_TEXT: {
        const char* text = reinterpret_cast<const char*>(p);
        if (s.charSet == charSetOctets)
            return QByteArray(text, int(s.length));
        // Fixed-length texts come padded with spaces; the user never typed them.
        int len = int(s.length);
        // Only trailing spaces go. A text made of spaces alone becomes an empty text, not a null.
        while (len > 0 && text[len - 1] == ' ')
            --len;
        return QString::fromUtf8(text, len);
    }
    case SQL_SHORT: {
        const qint16 v = *reinterpret_cast<const qint16*>(p);
        return s.scale < 0 ? scaled(v) : QVariant(int(v));
    }
    case SQL_LONG: {
        const qint32 v = *reinterpret_cast<const qint32*>(p);
        return s.scale < 0 ? scaled(v) : QVariant(int(v));
    }
    case SQL_INT64: return scaled(*reinterpret_cast<const qint64*>(p));
    case SQL_FLOAT: return double(*reinterpret_cast<const float*>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return *reinterpret_cast<const double*>(p);
    case SQL_TYPE_DATE: return dateOf(*reinterpret_cast<const ISC_DATE*>(p));
    case SQL_TYPE_TIME: return timeOf(*reinterpret_cast<const ISC_TIME*>(p));
    case SQL_TIMESTAMP: {
        const auto* ts = reinterpret_cast<const ISC_TIMESTAMP*>(p);
        return QDateTime(dateOf(ts->timestamp_date), timeOf(ts->timestamp_time));
    }
    case SQL_BOOLEAN: return bool(*p);
    case SQL_BLOB: return readBlob(att, tra, *reinterpret_cast<const ISC_QUAD*>(p), s.subType == 1);
    // A type without a case is handed over as its raw bytes, matching the Binary type that
    // columnsOf gives it.
    default: return QByteArray(reinterpret_cast<const char*>(p), int(s.length));
    }
}

void writeValue(const Slot& s, unsigned char* buf, const QVariant& v, int index, IAttachment* att, ITransaction* tra)
{
    // The flag is written for each value, null or not, so a buffer used again keeps no flag from
    // the previous row. For a null the value bytes are left as they were.
    auto* nullFlag = reinterpret_cast<short*>(buf + s.nullOffset);
    if (v.isNull() || !v.isValid()) {
        *nullFlag = -1;
        return;
    }
    *nullFlag = 0;
    unsigned char* p = buf + s.offset;
    switch (s.type) {
    case SQL_VARYING:
    case SQL_TEXT: {
        QByteArray bytes;
        // Seventeen significant digits are enough for a double to read back as the same value.
        // Dates are written as yyyy-MM-dd, the form the engine reads without ambiguity.
        if (v.typeId() == QMetaType::QByteArray)
            bytes = v.toByteArray();
        else if (v.typeId() == QMetaType::Double)
            bytes = QByteArray::number(v.toDouble(), 'g', 17);
        else if (v.typeId() == QMetaType::QDate)
            bytes = v.toDate().toString(Qt::ISODate).toUtf8();
        else
            bytes = v.toString().toUtf8();
        // The slot is measured in bytes, and an accented letter such as é takes two in UTF-8. This
        // check must come before the copies below, which would otherwise run past the slot.
        if (unsigned(bytes.size()) > s.length)
            throw Error(msg::textParameterTooLong.arg(msg::excerpt(v.toString())).arg(s.length / unsigned(bytesPerChar(s.charSet))));
        if (s.type == SQL_VARYING) {
            *reinterpret_cast<ISC_USHORT*>(p) = ISC_USHORT(bytes.size());
            std::memcpy(p + sizeof(ISC_USHORT), bytes.constData(), size_t(bytes.size()));
        } else {
            // Fixed-length texts fill the whole slot: the spaces go in first, then the text over
            // their start. readValue strips them again.
            std::memset(p, ' ', s.length);
            std::memcpy(p, bytes.constData(), size_t(bytes.size()));
        }
        return;
    }
    case SQL_SHORT: {
        const qint64 n = integerOf(v, index, s.scale);
        // The range is checked after scaling, so a 16-bit column at scale -2 takes values from
        // -327.68 to 327.67.
        if (n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max())
            badParameter(v, index);
        *reinterpret_cast<qint16*>(p) = qint16(n);
        return;
    }
    case SQL_LONG: {
        const qint64 n = integerOf(v, index, s.scale);
        if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            badParameter(v, index);
        *reinterpret_cast<qint32*>(p) = qint32(n);
        return;
    }
    case SQL_INT64: *reinterpret_cast<qint64*>(p) = integerOf(v, index, s.scale); return;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        bool ok = false;
        const double d = v.typeId() == QMetaType::QString ? v.toString().toDouble(&ok) : v.toDouble(&ok);
        // Unreadable text, infinities and NaN are refused here rather than stored.
        if (!ok || !std::isfinite(d))
            badParameter(v, index);
        if (s.type == SQL_FLOAT)
            *reinterpret_cast<float*>(p) = float(d);
        else
            *reinterpret_cast<double*>(p) = d;
        return;
    }
    case SQL_TYPE_DATE: {
        // A date with a time loses its time. Texts are read in ISO form, so 2024-03-05 is accepted
        // and 05/03/2024 refused.
        QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        if (v.typeId() == QMetaType::QString)
            d = QDate::fromString(v.toString(), Qt::ISODate);
        if (!storable(d))
            badParameter(v, index);
        *reinterpret_cast<ISC_DATE*>(p) = iscDate(d);
        return;
    }
    case SQL_TYPE_TIME: {
        const QTime t = v.toTime();
        if (!t.isValid())
            badParameter(v, index);
        *reinterpret_cast<ISC_TIME*>(p) = iscTime(t);
        return;
    }
    case SQL_TIMESTAMP: {
        // A plain date becomes the first moment of that day, normally midnight.
        const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        if (!dt.isValid() || !storable(dt.date()))
            badParameter(v, index);
        auto* ts = reinterpret_cast<ISC_TIMESTAMP*>(p);
        ts->timestamp_date = iscDate(dt.date());
        ts->timestamp_time = iscTime(dt.time());
        return;
    }
    case SQL_BOOLEAN: *p = v.toBool() ? 1 : 0; return;
    case SQL_BLOB: {
        // Byte arrays are stored as they are, other values as UTF-8 text. The blob is created
        // first, because the slot receives only its id.
        const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
        *reinterpret_cast<ISC_QUAD*>(p) = writeBlob(att, tra, bytes);
        return;
    }
    // Reached only by non-null values: a null returned at the top, whatever the type.
    default: badParameter(v, index);
    }
}

} // namespace data
