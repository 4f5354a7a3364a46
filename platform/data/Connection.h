#pragma once

#include "data/Engine.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace data {

class Error;
class Transaction;
struct TableInfo;

// One connection to a set of books. Datasets reach it by its database name
// ("maBase", "personnel"); the program names its database by an alias of the
// per-user alias file, or tests give the database directly.
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject* owner = nullptr);
    ~Connection() override;

    void setDatabaseName(const QString& name);
    QString databaseName() const { return databaseName_; }
    void setAliasName(const QString& alias) { aliasName_ = alias; }
    QString aliasName() const { return aliasName_; }
    // The schema from which the alias's embedded default database is created on first open.
    // Without one, an alias missing from the alias file is an error.
    void setDefaultSchema(const QString& script) { defaultSchema_ = script; }
    // Connects to this database directly, without an alias.
    void setParams(const Engine::ConnectParams& params) { params_ = params; }
    void setEngine(std::shared_ptr<Engine> engine) { engine_ = std::move(engine); }
    // What a write reads when another user's work keeps it from the tables it writes, in
    // the program's words for the only such long work it has; a general text otherwise.
    void setReservedMessage(const QString& message) { reservedMessage_ = message; }

    void open();
    // Creates the database given by setParams, runs the script on it and stays connected.
    void create(const QString& schemaScript);
    void close();
    bool isOpen() const { return attachment_ != nullptr; }

    // The open connection that datasets name by this database name, or an error.
    static Connection& named(const QString& databaseName);
    // Whether a connection is open under this database name: for work that may go on
    // without its books.
    static bool isConnected(const QString& databaseName);

    // Runs one statement with positional or named (":name") parameters given in order of
    // appearance; gives the returned row, if any. Commits at once unless a Transaction is open.
    std::vector<QVariant> execute(const QString& sql, const std::vector<QVariant>& params = {});
    void runScript(const QString& script);
    // Reads the rows of a query once, forward, keeping none of them behind: for work that
    // walks the whole books. Parameters as for execute.
    void forEachRow(const QString& sql, const std::vector<QVariant>& params,
                    const std::function<void(const std::vector<QVariant>& row)>& read);
    // Writes a backup of the whole open database into file on this computer, in the format
    // gbak restores, while the books stay open; the file is readable by its owner only.
    // Nothing is left at file when the backup fails.
    void backup(const QString& file);

    // For the datasets of this layer.
    Engine::Attachment& attachment();
    Engine::Transaction& readTransaction();
    // A cursor on every row of statement, read at once on one view of the books: in a
    // read-only snapshot of its own, ended before this returns, or in the scoped transaction.
    std::unique_ptr<Engine::Cursor> readOnOneView(Engine::Statement& statement, const std::vector<QVariant>& params);
    Transaction* scopedTransaction() const { return scoped_; }
    const TableInfo& tableInfo(const QString& table);
    // Runs work in the open scoped transaction, or in a short transaction with options
    // (by default one that writes), committed at once.
    void write(const std::function<void(Engine::Transaction&)>& work, const Engine::TransactionOptions& options = {});
    Engine::Statement& cachedStatement(Engine::Transaction& transaction, const QString& sql);

signals:
    // The attachment is about to go: datasets close and drop the statements prepared on it.
    void closing();

private:
    friend class Transaction;
    std::unique_ptr<Engine::Transaction> begin(const Engine::TransactionOptions& options);
    [[noreturn]] void rethrow(const Error& e) const;
    void openAlias();
    void attach(const Engine::ConnectParams& params, const QString& shownName, bool mayCreate);

    QString databaseName_;
    QString aliasName_;
    QString defaultSchema_;
    QString reservedMessage_;
    Engine::ConnectParams params_;
    Engine::ConnectParams attached_;  // those of the open attachment
    std::shared_ptr<Engine> engine_;
    std::unique_ptr<Engine::Attachment> attachment_;
    std::unique_ptr<Engine::Transaction> browse_;
    Transaction* scoped_ = nullptr;
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

} // namespace data
