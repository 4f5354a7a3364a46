/*
 * Implements the engine's attachment, transaction, statement and cursor on the Firebird client
 * interfaces. attachmentOn wraps an open line; the attachment begins transactions and prepares
 * statements, a statement executes or opens a cursor, and the cursor turns fetched rows into
 * vectors of QVariant. They share one Line, so once a call is cut for want of an answer, later
 * watched calls on it fail at once. Destructors end what is still open through endQuietly, which
 * lets no Error out.
 */
#include "data/FirebirdInterfaces_p.h"

#include "data/FirebirdValues_p.h"
#include "data/Messages.h"

#include <ibase.h>

namespace data {

using namespace Firebird;

namespace {

class FbTransaction final : public Engine::Transaction {
public:
    FbTransaction(std::shared_ptr<Line> line, ITransaction* t, bool writes) : line_(std::move(line)), t_(t), writes_(writes) {}
    // t_ is still set here when neither commit nor rollback succeeded, so unfinished work is
    // undone rather than kept.
    ~FbTransaction() override
    {
        if (t_)
            endQuietly(*line_, t_, [](ITransaction* o, ThrowStatusWrapper* st) { o->rollback(st); });
    }
    void commit() override
    {
        watched(*line_, false, [&] { Status st; t_->commit(&st); });
        // Cleared only after success: a refused commit throws above and leaves the transaction
        // active, so the caller or the destructor can still roll it back.
        t_ = nullptr;
    }
    void rollback() override
    {
        watched(*line_, false, [&] { Status st; t_->rollback(&st); });
        t_ = nullptr;
    }
    bool writes() const { return writes_; }
    bool isActive() const override { return t_ != nullptr; }
    // Callers take the interface before entering watched, so a finished transaction is reported as
    // an Error without a call to the engine.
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

// The cast is unchecked: the transaction must be one that FbAttachment::begin produced.
FbTransaction& fbOf(Engine::Transaction& t)
{
    return static_cast<FbTransaction&>(t);
}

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
        // A fetch in a write transaction may wait on a lock, so on a remote line its limit grows
        // by lockTimeoutSeconds: a reply limit of 30 seconds becomes 40.
        return watched(*line_, writes_, [&] {
            Status st;
            // Any result other than RESULT_OK, such as the end of the rows, leaves row untouched.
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
        // Cleared before the call, so that neither a second close nor the destructor touches the
        // result set again, whether the call succeeds or throws.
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
    // This is the statement's own buffer, not a copy: the statement must outlive the cursor, and a
    // fetch overwrites the previous row there.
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
        // Only selects count as returning rows. An EXECUTE PROCEDURE can have outputs too, yet
        // gives false here; its single row comes back from execute.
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
    // Fills the input buffer, one slot per parameter of the statement, and must run before that
    // buffer is handed to the engine. With three inputs and one value, slots 1 and 2 get an
    // invalid QVariant; values beyond the last input are ignored.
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
            Xpb tpb(IXpbBuilder::TPB);
            tpb->insertTag(&st, writes ? isc_tpb_write : isc_tpb_read);
            if (options.isolation == Engine::Isolation::Snapshot) {
                tpb->insertTag(&st, isc_tpb_concurrency);
            } else {
                tpb->insertTag(&st, isc_tpb_read_committed);
                // Readers get the latest committed version of a row instead of stopping at one
                // that another transaction is changing.
                tpb->insertTag(&st, isc_tpb_rec_version);
            }
            // A write transaction waits up to 10 seconds for a lock; a read transaction is refused
            // at once.
            if (writes) {
                tpb->insertTag(&st, isc_tpb_wait);
                tpb->insertInt(&st, isc_tpb_lock_timeout, lockTimeoutSeconds);
            } else {
                tpb->insertTag(&st, isc_tpb_nowait);
            }
            for (const QString& table : options.protectedTables) {
                // Upper case matches how the engine stores unquoted names: Clients is reserved as
                // CLIENTS. The protected tag qualifies the table just before it, so the two must
                // stay together.
                tpb->insertString(&st, isc_tpb_lock_write, table.toUpper().toUtf8().constData());
                tpb->insertTag(&st, isc_tpb_protected);
            }
            ITransaction* t = line_->att->startTransaction(&st, tpb.length(), tpb.buffer());
            return std::make_unique<FbTransaction>(line_, t, writes);
        });
    }

    std::unique_ptr<Engine::Statement> prepare(Engine::Transaction& transaction, const QString& sql) override
    {
        ITransaction* tra = fbOf(transaction).raw();
        return watched(*line_, false, [&] {
            Status st;
            const QByteArray text = sql.toUtf8();
            // Prefetching brings the metadata along with the prepare, so the FbStatement
            // constructor can read it without asking the server again.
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
        // Null tells the destructor and a repeated detach that nothing is left to end.
        line_->att = nullptr;
    }

private:
    std::shared_ptr<Line> line_;
};

} // namespace

std::unique_ptr<Engine::Attachment> attachmentOn(std::shared_ptr<Line> line)
{
    return std::make_unique<FbAttachment>(std::move(line));
}

} // namespace data
