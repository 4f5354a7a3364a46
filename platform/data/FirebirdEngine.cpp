// The only file that speaks to the Firebird client library.
#include "data/CallWatch.h"
#include "data/Engine.h"
#include "data/Error.h"
#include "data/Messages.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace data {
namespace {

using namespace Firebird;

IMaster* master()
{
    static IMaster* const m = fb_get_master_interface();
    return m;
}

// Gives the first error code of a status vector and the engine's formatted text.
struct StatusReading {
    long code = 0;
    QString text;
    std::vector<long> codes;
    QString exceptionText;  // the message of a user exception raised by a trigger
    int unixErrno = 0;
};

StatusReading readStatus(const IStatus* status)
{
    StatusReading r;
    char buffer[2048];
    master()->getUtilInterface()->formatStatus(buffer, sizeof buffer, const_cast<IStatus*>(status));
    r.text = QString::fromUtf8(buffer).trimmed();
    const ISC_STATUS* v = status->getErrors();
    // A user exception reads: isc_except, its number, isc_random and its name, then its
    // message, after a second isc_random or after isc_formatted_exception.
    int randoms = 0;
    bool messageFollows = false;
    while (v && *v != isc_arg_end) {
        const ISC_STATUS arg = v[0];
        const ISC_STATUS value = v[1];
        if (arg == isc_arg_gds) {
            if (r.code == 0)
                r.code = value;
            r.codes.push_back(value);
            if (value == isc_random)
                ++randoms;
            messageFollows = r.code == isc_except
                             && ((value == isc_random && randoms == 2) || value == isc_formatted_exception);
        } else if (arg == isc_arg_string && messageFollows && r.exceptionText.isEmpty()) {
            r.exceptionText = QString::fromUtf8(reinterpret_cast<const char*>(value));
            messageFollows = false;
        } else if (arg == isc_arg_unix) {
            r.unixErrno = int(value);
        }
        v += arg == isc_arg_cstring ? 3 : 2;
    }
    return r;
}

bool has(const StatusReading& r, long code)
{
    return std::find(r.codes.begin(), r.codes.end(), code) != r.codes.end();
}

// Turns an engine failure into the message the user reads, keeping the engine's text and code.
[[noreturn]] void raise(const FbException& e)
{
    const StatusReading r = readStatus(e.getStatus());
    QString message;
    if (r.code == isc_except && !r.exceptionText.isEmpty())
        message = r.exceptionText;
    else if (has(r, isc_unique_key_violation) || has(r, isc_no_dup))
        message = msg::duplicateKey;
    else if (has(r, isc_foreign_key_references_present))
        message = msg::stillReferenced;
    else if (has(r, isc_foreign_key_target_doesnt_exist))
        message = msg::missingReference;
    else if (has(r, isc_foreign_key))
        message = msg::stillReferenced;
    // Another transaction has reserved the table for its own writing. The engine says so
    // in a text of its own after the time-out, without a code.
    else if (has(r, isc_relation_lock) || (has(r, isc_random) && r.text.contains(QLatin1String("Acquire lock for relation"))))
        message = msg::tablesReserved;
    else if (has(r, isc_lock_conflict) || has(r, isc_deadlock) || has(r, isc_update_conflict) || has(r, isc_lock_timeout))
        message = msg::lockConflict;
    else if (has(r, isc_string_truncation) || has(r, isc_numeric_out_of_range) || r.code == isc_arith_except)
        message = msg::valueTooLarge;
    else if (r.code == isc_not_valid || has(r, isc_not_valid_for) || has(r, isc_not_valid_for_var))
        message = msg::valueRefused.arg(r.text);
    else if (r.code == isc_dsql_error)
        message = msg::statementRefused.arg(r.text);
    // The file cannot grow: the disk is full, or the user's quota or file size reached. A
    // server sends the system's reason as text.
    else if (has(r, isc_io_write_err)
             && (r.unixErrno == ENOSPC || r.unixErrno == EFBIG || r.unixErrno == EDQUOT
                 || r.text.endsWith(QLatin1String("\n-No space left on device"))))
        message = msg::diskFull;
    else if (has(r, isc_conn_lost) || has(r, isc_lost_db_connection) || has(r, isc_net_read_err) || has(r, isc_net_write_err)
             || has(r, isc_att_shutdown) || has(r, isc_shutdown))
        message = msg::connectionLost;
    else
        message = msg::engineError.arg(r.text);
    Error::Kind kind = Error::Kind::General;
    const bool fileError = r.code == isc_io_error || has(r, isc_io_open_err);
    // A server sends the system's reason as text, in the C locale on Unix, not as a number.
    const bool noSuchFile = r.unixErrno == ENOENT || r.text.endsWith(QLatin1String("\n-No such file or directory"));
    if (has(r, isc_login))
        kind = Error::Kind::Login;
    else if (has(r, isc_wirecrypt_incompatible) || has(r, isc_miss_wirecrypt))
        kind = Error::Kind::Encryption;
    else if (has(r, isc_network_error) || has(r, isc_unavailable))
        kind = Error::Kind::Unreachable;
    else if (fileError && noSuchFile)
        kind = Error::Kind::FileMissing;
    // An engine in another process holds the file locked for itself.
    else if (has(r, isc_already_opened) || (fileError && (r.unixErrno == EBUSY || r.unixErrno == EAGAIN)))
        kind = Error::Kind::InUse;
    else if (message == msg::tablesReserved)
        kind = Error::Kind::Reserved;
    else if (message == msg::connectionLost)
        kind = Error::Kind::ConnectionLost;
    throw Error(message, r.text, r.code, kind);
}

// Runs a client call, converting its failure into our error type.
template <typename F>
auto guarded(F&& f) -> decltype(f())
{
    // A signal that interrupted the program leaves EINTR behind, which the client
    // library would read as its own call's failure and retry for ever.
    errno = 0;
    try {
        return f();
    } catch (const FbException& e) {
        raise(e);
    }
}

class Status {
public:
    Status() : status_(master()->getStatus()), wrapper_(status_) {}
    ~Status() { status_->dispose(); }
    ThrowStatusWrapper* operator&() { return &wrapper_; }

private:
    IStatus* status_;
    ThrowStatusWrapper wrapper_;
};

// A write waits this long on another user's lock before it is refused.
constexpr int lockTimeoutSeconds = 10;

// The attachment as its transactions, statements and cursors reach it. Calls to a server
// are watched: one that gets no answer in time has the client's side of the connection
// closed under it, which makes it return; the line then stays cut, and later calls fail
// at once instead of waiting on a server that does not answer.
struct Line {
    IAttachment* att = nullptr;
    bool remote = false;
    std::chrono::milliseconds replyLimit{0};
    std::atomic<bool> cut{false};
};

[[noreturn]] void serverNotAnswering(const QString& engineText = {}, long engineCode = 0)
{
    throw Error(msg::serverNotAnswering, engineText, engineCode, Error::Kind::ConnectionLost);
}

// Runs a client call on the line. A lock wait is legitimate waiting: it does not count
// against the reply limit.
template <typename F>
auto watched(Line& line, bool mayWaitOnLock, F&& f) -> decltype(f())
{
    if (line.cut)
        serverNotAnswering();
    if (!line.remote)
        return guarded(f);
    const auto limit = line.replyLimit + std::chrono::seconds(mayWaitOnLock ? lockTimeoutSeconds : 0);
    // A cancel that waits for the server's answer would wait as long as the call: the
    // abort closes the connection on this side without asking the server.
    CallWatch watch(limit, [&line] {
        line.cut = true;
        IStatus* status = master()->getStatus();
        CheckStatusWrapper wrapper(status);
        line.att->cancelOperation(&wrapper, fb_cancel_abort);
        status->dispose();
    });
    try {
        return guarded(f);
    } catch (const Error& e) {
        if (watch.fired())
            serverNotAnswering(e.engineText(), e.engineCode());
        throw;
    }
}

// Ends an interface in a destructor: by its own ending call while the server answers,
// else by letting it go on this side only.
template <typename Object, typename End>
void endQuietly(Line& line, Object* object, End end)
{
    if (!line.cut) {
        try {
            watched(line, false, [&] { Status st; end(object, &st); });
            return;
        } catch (const Error&) {
        }
    }
    object->release();
}

int bytesPerChar(unsigned charSet)
{
    switch (charSet) {
    case 3: return 3;  // UNICODE_FSS
    case 4: return 4;  // UTF8
    default: return 1;
    }
}

constexpr unsigned charSetOctets = 1;

struct Slot {
    unsigned type = 0;  // SQL_xxx without the nullable bit
    unsigned length = 0;
    int scale = 0;
    unsigned charSet = 0;
    int subType = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

std::vector<Slot> partsOf(IMessageMetadata* meta)
{
    Status st;
    std::vector<Slot> parts;
    const unsigned n = meta->getCount(&st);
    for (unsigned i = 0; i < n; ++i) {
        Slot s;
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

std::vector<Engine::Column> columnsOf(IMessageMetadata* meta)
{
    Status st;
    std::vector<Engine::Column> columns;
    const unsigned n = meta->getCount(&st);
    for (unsigned i = 0; i < n; ++i) {
        Engine::Column c;
        c.name = QString::fromUtf8(meta->getField(&st, i));
        c.alias = QString::fromUtf8(meta->getAlias(&st, i));
        if (c.alias.isEmpty())
            c.alias = c.name;
        c.relation = QString::fromUtf8(meta->getRelation(&st, i));
        c.nullable = meta->isNullable(&st, i);
        const unsigned type = meta->getType(&st, i) & ~1u;
        const int scale = meta->getScale(&st, i);
        const unsigned length = meta->getLength(&st, i);
        const unsigned charSet = meta->getCharSet(&st, i);
        c.scale = -scale;
        switch (type) {
        case SQL_TEXT:
        case SQL_VARYING:
            if (charSet == charSetOctets) {
                c.type = Engine::ColumnType::Binary;
                c.size = int(length);
            } else {
                c.type = Engine::ColumnType::Text;
                c.size = int(length) / bytesPerChar(charSet);
            }
            break;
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
        case SQL_BLOB: c.type = meta->getSubType(&st, i) == 1 ? Engine::ColumnType::Text : Engine::ColumnType::Blob; break;
        default: c.type = Engine::ColumnType::Binary; break;
        }
        columns.push_back(c);
    }
    return columns;
}

QTime timeOf(ISC_TIME t)
{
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

ISC_DATE iscDate(const QDate& d)
{
    return master()->getUtilInterface()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
}

class FbAttachment;

class FbTransaction final : public Engine::Transaction {
public:
    FbTransaction(std::shared_ptr<Line> line, ITransaction* t, bool writes) : line_(std::move(line)), t_(t), writes_(writes) {}
    ~FbTransaction() override
    {
        if (t_)
            endQuietly(*line_, t_, [](ITransaction* o, ThrowStatusWrapper* st) { o->rollback(st); });
    }
    void commit() override
    {
        watched(*line_, false, [&] { Status st; t_->commit(&st); });
        t_ = nullptr;
    }
    void rollback() override
    {
        watched(*line_, false, [&] { Status st; t_->rollback(&st); });
        t_ = nullptr;
    }
    bool writes() const { return writes_; }
    bool isActive() const override { return t_ != nullptr; }
    ITransaction* raw() const
    {
        if (!t_)
            throw Error(msg::engineError.arg(QStringLiteral("transaction terminée")));
        return t_;
    }

private:
    std::shared_ptr<Line> line_;
    ITransaction* t_;
    bool writes_;
};

FbTransaction& fbOf(Engine::Transaction& t)
{
    return static_cast<FbTransaction&>(t);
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
    for (int at = 0; at < bytes.size(); at += 32000) {
        const int n = std::min<int>(32000, bytes.size() - at);
        blob->putSegment(&st, unsigned(n), bytes.constData() + at);
    }
    blob->close(&st);
    return id;
}

QVariant readValue(const Slot& s, const unsigned char* buf, IAttachment* att, ITransaction* tra)
{
    if (*reinterpret_cast<const short*>(buf + s.nullOffset))
        return {};
    const unsigned char* p = buf + s.offset;
    auto scaled = [&](qint64 v) -> QVariant {
        if (s.scale >= 0)
            return QVariant::fromValue<qlonglong>(v);
        return double(v) / std::pow(10.0, -s.scale);
    };
    switch (s.type) {
    case SQL_VARYING: {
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
    default: return QByteArray(reinterpret_cast<const char*>(p), int(s.length));
    }
}

[[noreturn]] void badParameter(const QVariant& v, int index)
{
    throw Error(msg::badParameter.arg(msg::excerpt(v.toString())).arg(index + 1));
}

qint64 integerOf(const QVariant& v, int index, int scale)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float || scale < 0) {
        bool ok = false;
        const double d = v.typeId() == QMetaType::QString ? v.toString().toDouble(&ok) : v.toDouble(&ok);
        const double shifted = std::round(d * std::pow(10.0, -scale));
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

void writeValue(const Slot& s, unsigned char* buf, const QVariant& v, int index, IAttachment* att, ITransaction* tra)
{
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
        if (v.typeId() == QMetaType::QByteArray)
            bytes = v.toByteArray();
        else if (v.typeId() == QMetaType::Double)
            bytes = QByteArray::number(v.toDouble(), 'g', 17);
        else if (v.typeId() == QMetaType::QDate)
            bytes = v.toDate().toString(Qt::ISODate).toUtf8();
        else
            bytes = v.toString().toUtf8();
        if (unsigned(bytes.size()) > s.length)
            throw Error(msg::textParameterTooLong.arg(msg::excerpt(v.toString())).arg(s.length / unsigned(bytesPerChar(s.charSet))));
        if (s.type == SQL_VARYING) {
            *reinterpret_cast<ISC_USHORT*>(p) = ISC_USHORT(bytes.size());
            std::memcpy(p + sizeof(ISC_USHORT), bytes.constData(), size_t(bytes.size()));
        } else {
            std::memset(p, ' ', s.length);
            std::memcpy(p, bytes.constData(), size_t(bytes.size()));
        }
        return;
    }
    case SQL_SHORT: {
        const qint64 n = integerOf(v, index, s.scale);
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
        if (!ok || !std::isfinite(d))
            badParameter(v, index);
        if (s.type == SQL_FLOAT)
            *reinterpret_cast<float*>(p) = float(d);
        else
            *reinterpret_cast<double*>(p) = d;
        return;
    }
    case SQL_TYPE_DATE: {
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
        const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
        *reinterpret_cast<ISC_QUAD*>(p) = writeBlob(att, tra, bytes);
        return;
    }
    default: badParameter(v, index);
    }
}

// A message buffer laid out by the engine's metadata.
struct Message {
    IMessageMetadata* meta = nullptr;
    std::vector<Slot> parts;
    std::vector<unsigned char> buffer;

    void reset(IMessageMetadata* m)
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
    ~Message()
    {
        if (meta)
            meta->release();
    }
};

class FbCursor final : public Engine::Cursor {
public:
    FbCursor(std::shared_ptr<Line> line, IResultSet* rs, Message& out, ITransaction* tra, bool writes)
        : line_(std::move(line)), rs_(rs), out_(out), att_(line_->att), tra_(tra), writes_(writes)
    {
    }
    ~FbCursor() override
    {
        if (rs_)
            endQuietly(*line_, rs_, [](IResultSet* o, ThrowStatusWrapper* st) { o->close(st); });
    }
    bool fetch(std::vector<QVariant>& row) override
    {
        if (!rs_)
            return false;
        return watched(*line_, writes_, [&] {
            Status st;
            if (rs_->fetchNext(&st, out_.buffer.data()) != IStatus::RESULT_OK)
                return false;
            row.resize(out_.parts.size());
            for (size_t i = 0; i < out_.parts.size(); ++i)
                row[i] = readValue(out_.parts[i], out_.buffer.data(), att_, tra_);
            return true;
        });
    }
    void close() override
    {
        if (!rs_)
            return;
        IResultSet* rs = rs_;
        rs_ = nullptr;
        try {
            watched(*line_, false, [&] { Status st; rs->close(&st); });
        } catch (const Error&) {
            rs->release();
            throw;
        }
    }

private:
    std::shared_ptr<Line> line_;
    IResultSet* rs_;
    Message& out_;
    IAttachment* att_;
    ITransaction* tra_;
    bool writes_;
};

class FbStatement final : public Engine::Statement {
public:
    FbStatement(std::shared_ptr<Line> line, IStatement* stmt) : line_(std::move(line)), att_(line_->att), stmt_(stmt)
    {
        Status st;
        in_.reset(stmt_->getInputMetadata(&st));
        out_.reset(stmt_->getOutputMetadata(&st));
        inputs_ = columnsOf(in_.meta);
        outputs_ = columnsOf(out_.meta);
        const unsigned type = stmt_->getType(&st);
        returnsRows_ = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    }
    ~FbStatement() override
    {
        endQuietly(*line_, stmt_, [](IStatement* o, ThrowStatusWrapper* st) { o->free(st); });
    }
    const std::vector<Engine::Column>& inputs() const override { return inputs_; }
    const std::vector<Engine::Column>& outputs() const override { return outputs_; }
    bool returnsRows() const override { return returnsRows_; }

    std::unique_ptr<Engine::Cursor> openCursor(Engine::Transaction& transaction, const std::vector<QVariant>& params) override
    {
        FbTransaction& fb = fbOf(transaction);
        ITransaction* tra = fb.raw();
        return watched(*line_, fb.writes(), [&] {
            bind(params, tra);
            Status st;
            IResultSet* rs = stmt_->openCursor(&st, tra, in_.meta, in_.buffer.data(), out_.meta, 0);
            return std::make_unique<FbCursor>(line_, rs, out_, tra, fb.writes());
        });
    }

    std::vector<QVariant> execute(Engine::Transaction& transaction, const std::vector<QVariant>& params) override
    {
        FbTransaction& fb = fbOf(transaction);
        ITransaction* tra = fb.raw();
        return watched(*line_, fb.writes(), [&] {
            bind(params, tra);
            Status st;
            stmt_->execute(&st, tra, in_.meta, in_.buffer.data(), out_.meta, out_.buffer.data());
            std::vector<QVariant> row;
            for (const Slot& s : out_.parts)
                row.push_back(readValue(s, out_.buffer.data(), att_, tra));
            return row;
        });
    }

    quint64 affectedRows() override
    {
        return watched(*line_, false, [&] { Status st; return quint64(stmt_->getAffectedRecords(&st)); });
    }

private:
    void bind(const std::vector<QVariant>& params, ITransaction* tra)
    {
        for (size_t i = 0; i < in_.parts.size(); ++i) {
            const QVariant v = i < params.size() ? params[i] : QVariant();
            guarded([&] { writeValue(in_.parts[i], in_.buffer.data(), v, int(i), att_, tra); });
        }
    }

    std::shared_ptr<Line> line_;
    IAttachment* att_;
    IStatement* stmt_;
    Message in_;
    Message out_;
    std::vector<Engine::Column> inputs_;
    std::vector<Engine::Column> outputs_;
    bool returnsRows_ = false;
};

class FbAttachment final : public Engine::Attachment {
public:
    explicit FbAttachment(std::shared_ptr<Line> line) : line_(std::move(line)) {}
    ~FbAttachment() override
    {
        if (line_->att)
            endQuietly(*line_, line_->att, [](IAttachment* o, ThrowStatusWrapper* st) { o->detach(st); });
    }

    std::unique_ptr<Engine::Transaction> begin(const Engine::TransactionOptions& options) override
    {
        const bool writes = options.mode == Engine::TransactionMode::Write;
        // Reserving tables waits for their writers as a write waits for a lock.
        return watched(*line_, writes && !options.protectedTables.isEmpty(), [&] {
            Status st;
            IXpbBuilder* tpb = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
            tpb->insertTag(&st, writes ? isc_tpb_write : isc_tpb_read);
            if (options.isolation == Engine::Isolation::Snapshot) {
                tpb->insertTag(&st, isc_tpb_concurrency);
            } else {
                tpb->insertTag(&st, isc_tpb_read_committed);
                tpb->insertTag(&st, isc_tpb_rec_version);
            }
            if (writes) {
                tpb->insertTag(&st, isc_tpb_wait);
                tpb->insertInt(&st, isc_tpb_lock_timeout, lockTimeoutSeconds);
            } else {
                tpb->insertTag(&st, isc_tpb_nowait);
            }
            for (const QString& table : options.protectedTables) {
                tpb->insertString(&st, isc_tpb_lock_write, table.toUpper().toUtf8().constData());
                tpb->insertTag(&st, isc_tpb_protected);
            }
            ITransaction* t = line_->att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
            tpb->dispose();
            return std::make_unique<FbTransaction>(line_, t, writes);
        });
    }

    std::unique_ptr<Engine::Statement> prepare(Engine::Transaction& transaction, const QString& sql) override
    {
        ITransaction* tra = fbOf(transaction).raw();
        return watched(*line_, false, [&] {
            Status st;
            const QByteArray text = sql.toUtf8();
            IStatement* stmt = line_->att->prepare(&st, tra, 0, text.constData(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
            return std::make_unique<FbStatement>(line_, stmt);
        });
    }

    // Leaving a cut line needs no answer from the server, so that the program still closes.
    void detach() override
    {
        if (!line_->att)
            return;
        if (line_->cut) {
            line_->att->release();
            line_->att = nullptr;
            return;
        }
        // Detaching releases the attachment; a refused detach leaves it to the destructor.
        watched(*line_, false, [&] { Status st; line_->att->detach(&st); });
        line_->att = nullptr;
    }

private:
    std::shared_ptr<Line> line_;
};

// A parameter buffer, disposed of however its use ends.
class Xpb {
public:
    explicit Xpb(unsigned kind)
    {
        Status st;
        xpb_ = master()->getUtilInterface()->getXpbBuilder(&st, kind, nullptr, 0);
    }
    ~Xpb() { xpb_->dispose(); }
    Xpb(const Xpb&) = delete;
    Xpb& operator=(const Xpb&) = delete;
    IXpbBuilder* operator->() const { return xpb_; }
    unsigned length() const { Status st; return xpb_->getBufferLength(&st); }
    const unsigned char* buffer() const { Status st; return xpb_->getBuffer(&st); }

private:
    IXpbBuilder* xpb_ = nullptr;
};

// An attachment to the service manager, detached however its use ends.
class ServiceManager {
public:
    explicit ServiceManager(const Engine::ConnectParams& params)
    {
        Status st;
        Xpb spb(IXpbBuilder::SPB_ATTACH);
        if (!params.user.isEmpty())
            spb->insertString(&st, isc_spb_user_name, params.user.toUtf8().constData());
        if (!params.password.isEmpty())
            spb->insertString(&st, isc_spb_password, params.password.toUtf8().constData());
        const QString server = params.server();
        const QByteArray name = (server.isEmpty() ? QString() : server + QLatin1Char(':')).toUtf8() + "service_mgr";
        IProvider* provider = master()->getDispatcher();
        try {
            service_ = provider->attachServiceManager(&st, name.constData(), spb.length(), spb.buffer());
        } catch (...) {
            provider->release();
            throw;
        }
        provider->release();
    }
    ~ServiceManager()
    {
        try {
            Status st;
            service_->detach(&st);
        } catch (const FbException&) {
            service_->release();
        }
    }
    ServiceManager(const ServiceManager&) = delete;
    ServiceManager& operator=(const ServiceManager&) = delete;
    IService* operator->() const { return service_; }

private:
    IService* service_ = nullptr;
};

class FirebirdEngine final : public Engine {
public:
    std::unique_ptr<Attachment> attach(const ConnectParams& params) override { return open(params, false); }
    std::unique_ptr<Attachment> create(const ConnectParams& params) override { return open(params, true); }

    // gbak inside the engine writes the backup to its standard output, which the service
    // hands over in pieces, until an empty one says it is complete.
    void backup(const ConnectParams& params, const std::function<void(QByteArrayView)>& write) override
    {
        guarded([&] {
            Status st;
            ServiceManager service(params);
            Xpb start(IXpbBuilder::SPB_START);
            start->insertTag(&st, isc_action_svc_backup);
            start->insertString(&st, isc_spb_dbname, params.path().toUtf8().constData());
            start->insertString(&st, isc_spb_bkp_file, "stdout");
            service->start(&st, start.length(), start.buffer());
            const unsigned char wanted[] = {isc_info_svc_to_eof};
            // The engine counts the answer's length in 16 bits.
            std::vector<unsigned char> answer(32 * 1024);
            for (;;) {
                service->query(&st, 0, nullptr, sizeof wanted, wanted, unsigned(answer.size()), answer.data());
                const unsigned char* at = answer.data();
                const auto length = qsizetype(isc_portable_integer(at + 1, 2));
                if (*at != isc_info_svc_to_eof || 3 + size_t(length) > answer.size())
                    throw Error(msg::engineError.arg(QStringLiteral("réponse inattendue du service de sauvegarde")));
                if (length == 0)
                    break;
                write(QByteArrayView(at + 3, length));
            }
        });
    }

private:
    std::unique_ptr<Attachment> open(const ConnectParams& params, bool create)
    {
        return guarded([&] {
            Status st;
            IXpbBuilder* dpb = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
            if (!params.user.isEmpty())
                dpb->insertString(&st, isc_dpb_user_name, params.user.toUtf8().constData());
            if (!params.password.isEmpty())
                dpb->insertString(&st, isc_dpb_password, params.password.toUtf8().constData());
            dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
            const bool remote = !params.server().isEmpty();
            if (remote)
                dpb->insertInt(&st, isc_dpb_connect_timeout, params.replySeconds);
            if (!params.wireCrypt.isEmpty())
                dpb->insertString(&st, isc_dpb_config, ("WireCrypt = " + params.wireCrypt).toUtf8().constData());
            if (create) {
                dpb->insertInt(&st, isc_dpb_page_size, 8192);
                dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
                dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
            }
            IProvider* provider = master()->getDispatcher();
            const QByteArray path = params.database.toUtf8();
            IAttachment* att = nullptr;
            try {
                att = create ? provider->createDatabase(&st, path.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st))
                             : provider->attachDatabase(&st, path.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
            } catch (...) {
                dpb->dispose();
                provider->release();
                throw;
            }
            dpb->dispose();
            provider->release();
            auto line = std::make_shared<Line>();
            line->att = att;
            line->remote = remote;
            line->replyLimit = std::chrono::seconds(params.replySeconds);
            return std::make_unique<FbAttachment>(line);
        });
    }
};

} // namespace

namespace {

// The client library ends the embedded engine when the program gets SIGTERM or SIGINT;
// the program itself decides what such a signal means, and closes its books in order.
int keepEngineOnSignal(const int reason, const int, void*)
{
    return reason == fb_shutrsn_signal ? 1 : 0;
}

} // namespace

std::shared_ptr<Engine> Engine::firebird()
{
    static const std::shared_ptr<Engine> engine = [] {
        ISC_STATUS_ARRAY status;
        fb_shutdown_callback(status, keepEngineOnSignal, fb_shut_confirmation, nullptr);
        return std::make_shared<FirebirdEngine>();
    }();
    return engine;
}

} // namespace data
