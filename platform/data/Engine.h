#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace data {

// The narrow seam between our dataset layer and the database engine. Only the
// Firebird implementation behind Engine::firebird() talks to the client library;
// tests may wrap an engine to inject failures (lost connection, lock conflict).
//
// Values cross the seam as QVariant: QString, int (small and 32-bit integers),
// qlonglong, double, QDate, QTime, QDateTime, bool, QByteArray (binary, row keys);
// a null QVariant is SQL NULL.
class Engine {
public:
    enum class ColumnType { Text, SmallInt, Integer, BigInt, Decimal, Float, Double, Date, Time, Timestamp, Boolean, Blob, Binary };

    struct Column {
        QString name;      // column or parameter name as the engine reports it
        QString alias;     // name given in the select list, or the name
        QString relation;  // table the column comes from, when it comes from one
        ColumnType type = ColumnType::Text;
        int size = 0;      // characters for texts, bytes for binary values
        int scale = 0;     // decimal places of a Decimal
        bool nullable = true;
    };

    enum class TransactionMode {
        Browse,  // read-only, never waits: holds nothing another user needs
        Write    // waits a bounded time on another user's lock
    };

    enum class Isolation {
        ReadCommitted,  // each statement sees what others have committed so far
        Snapshot        // every statement sees the books as they stood when the transaction began
    };

    struct TransactionOptions {
        TransactionMode mode = TransactionMode::Write;
        Isolation isolation = Isolation::ReadCommitted;
        // Tables no other transaction may write while this one lasts. It begins once their
        // current writers have ended (waiting the bounded time), so that a snapshot sees all
        // their work; a writer that comes meanwhile waits, then fails with Error::Kind::Reserved.
        QStringList protectedTables{};
    };

    struct ConnectParams {
        QString database;  // a file path (embedded) or host[/port]:path-or-alias (server)
        QString user;
        QString password;
        // How long a call may wait for a server's answer before it is abandoned and the
        // connection cut; a write's wait on another user's lock comes on top.
        int replySeconds = 60;
        // The client's wire encryption to a server: "Required", "Enabled" or "Disabled";
        // empty keeps the client library's configuration.
        QString wireCrypt{};
        // The SQL role the user works under, whose rights the books give it; empty for none.
        QString role{};

        // "host" or "host/port" for a database on a server; empty for a file of the embedded engine.
        QString server() const;
        // The file, or the path or alias on the server.
        QString path() const;
    };

    class Cursor {
    public:
        virtual ~Cursor() = default;
        // Reads the next row into row; false at the end of the result.
        virtual bool fetch(std::vector<QVariant>& row) = 0;
        virtual void close() = 0;
    };

    class Transaction {
    public:
        virtual ~Transaction() = default;  // rolls back what is still pending
        virtual void commit() = 0;
        virtual void rollback() = 0;
        virtual bool isActive() const = 0;
    };

    class Statement {
    public:
        virtual ~Statement() = default;
        virtual const std::vector<Column>& inputs() const = 0;
        virtual const std::vector<Column>& outputs() const = 0;
        // True when the statement returns rows through a cursor.
        virtual bool returnsRows() const = 0;
        virtual std::unique_ptr<Cursor> openCursor(Transaction& transaction, const std::vector<QVariant>& params) = 0;
        // Runs a statement that returns at most one row (a procedure, RETURNING) and gives it.
        virtual std::vector<QVariant> execute(Transaction& transaction, const std::vector<QVariant>& params) = 0;
        virtual quint64 affectedRows() = 0;
    };

    class Attachment {
    public:
        virtual ~Attachment() = default;
        virtual std::unique_ptr<Transaction> begin(const TransactionOptions& options) = 0;
        virtual std::unique_ptr<Statement> prepare(Transaction& transaction, const QString& sql) = 0;
        virtual void detach() = 0;
    };

    virtual ~Engine() = default;
    virtual std::unique_ptr<Attachment> attach(const ConnectParams& params) = 0;
    // Creates an empty database (UTF8, dialect 3) and stays attached to it.
    virtual std::unique_ptr<Attachment> create(const ConnectParams& params) = 0;
    // Backs the whole database up through the engine's backup service, in the format gbak
    // restores, handing the backup to write piece by piece on this computer, also when the
    // database is on a server. The database stays open and in use meanwhile.
    virtual void backup(const ConnectParams& params, const std::function<void(QByteArrayView)>& write) = 0;

    // The engine of the installed Firebird client library.
    static std::shared_ptr<Engine> firebird();
};

} // namespace data
