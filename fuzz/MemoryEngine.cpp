/*
 * Answers the data layer's calls from memory. Each attachment, and each statement it prepares,
 * shares the engine's State, where setResult stores rows and an unregistered statement leaves its
 * parameters. A statement looks up its exact SQL text once, when prepared, and its cursor then
 * reads either the registered rows or a single row echoing the parameters.
 */
#include "MemoryEngine.h"

#include "data/Connection.h"
#include "data/Error.h"

#include <QDir>

namespace fuzz {

namespace {

using data::Engine;

// Owns a copy of its rows, so a result replaced meanwhile does not disturb a reading under way.
// Closing moves it past the last row, after which fetch gives false.
class MemoryCursor final : public Engine::Cursor {
public:
    explicit MemoryCursor(std::vector<std::vector<QVariant>> rows) : rows_(std::move(rows)) {}
    bool fetch(std::vector<QVariant>& row) override
    {
        if (next_ >= rows_.size())
            return false;
        row = rows_[next_++];
        return true;
    }
    void close() override { next_ = rows_.size(); }

private:
    std::vector<std::vector<QVariant>> rows_;
    size_t next_ = 0;
};

// Only remembers whether it has ended: a rollback undoes nothing in the State.
class MemoryTransaction final : public Engine::Transaction {
public:
    void commit() override { active_ = false; }
    void rollback() override { active_ = false; }
    bool isActive() const override { return active_; }

private:
    bool active_ = true;
};

class MemoryStatement final : public Engine::Statement {
public:
    MemoryStatement(std::shared_ptr<MemoryEngine::State> state, const QString& sql) : state_(std::move(state))
    {
        const auto found = state_->results.find(sql);
        if (found != state_->results.end()) {
            // The pointer stays good because std::map does not move its entries and state_ keeps
            // the map alive. Registering the same text again changes the rows this statement will
            // read next.
            result_ = &found->second;
            return;
        }
        // The echo of the parameters: its columns are known once it opens, so it
        // offers as many as any detail of the targets may bind.
        for (int i = 1; i <= echoColumns; ++i)
            echo_.push_back({QStringLiteral("P%1").arg(i), QStringLiteral("P%1").arg(i), {}, Engine::ColumnType::Text, 0, 0, true});
    }
    const std::vector<Engine::Column>& inputs() const override { return noColumns_; }
    const std::vector<Engine::Column>& outputs() const override { return result_ ? result_->columns : echo_; }
    bool returnsRows() const override { return true; }
    std::unique_ptr<Engine::Cursor> openCursor(Engine::Transaction&, const std::vector<QVariant>& params) override
    {
        // A registered result ignores the parameters and leaves lastParams as it was.
        if (result_)
            return std::make_unique<MemoryCursor>(result_->rows);
        state_->lastParams = params;
        // The row has the width of echo_: two parameters fill P1 and P2 and leave P3 and P4 null,
        // while a fifth would be kept in lastParams only.
        std::vector<QVariant> row(echo_.size());
        for (size_t i = 0; i < params.size() && i < row.size(); ++i)
            row[i] = params[i];
        return std::make_unique<MemoryCursor>(std::vector<std::vector<QVariant>>{row});
    }
    std::vector<QVariant> execute(Engine::Transaction&, const std::vector<QVariant>&) override { return {}; }
    quint64 affectedRows() override { return 0; }

private:
    static constexpr int echoColumns = 4;
    std::shared_ptr<MemoryEngine::State> state_;
    const MemoryEngine::Result* result_ = nullptr;
    std::vector<Engine::Column> echo_;
    std::vector<Engine::Column> noColumns_;
};

class MemoryAttachment final : public Engine::Attachment {
public:
    explicit MemoryAttachment(std::shared_ptr<MemoryEngine::State> state) : state_(std::move(state)) {}
    std::unique_ptr<Engine::Transaction> begin(const Engine::TransactionOptions&) override
    {
        return std::make_unique<MemoryTransaction>();
    }
    std::unique_ptr<Engine::Statement> prepare(Engine::Transaction&, const QString& sql) override
    {
        return std::make_unique<MemoryStatement>(state_, sql);
    }
    void detach() override {}

private:
    std::shared_ptr<MemoryEngine::State> state_;
};

} // namespace

std::shared_ptr<MemoryEngine> MemoryEngine::openBooks(const QString& databaseName)
{
    // No engine folder to prepare: the books are in memory.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(QDir::tempPath()));
    auto engine = std::make_shared<MemoryEngine>();
    // Not deleted here: it stays for the whole process, and datasets reach it by its database
    // name. The engine has to be set before open, which attaches through it.
    auto* connection = new data::Connection;
    connection->setEngine(engine);
    connection->setParams({QStringLiteral("memoire"), {}, {}});
    connection->setDatabaseName(databaseName);
    connection->open();
    return engine;
}

void MemoryEngine::setResult(const QString& sql, Result result)
{
    // Register a text before preparing it: a statement already prepared as an echo stays one.
    state_->results[sql] = std::move(result);
}

std::unique_ptr<Engine::Attachment> MemoryEngine::attach(const ConnectParams&)
{
    return std::make_unique<MemoryAttachment>(state_);
}

std::unique_ptr<Engine::Attachment> MemoryEngine::create(const ConnectParams&)
{
    // Nothing is made anew: the attachment sees the results already registered, as with attach.
    return std::make_unique<MemoryAttachment>(state_);
}

void MemoryEngine::backup(const ConnectParams&, const std::function<void(QByteArrayView)>&)
{
    throw data::Error(QStringLiteral("Pas de sauvegarde d'une base en mémoire"));
}

} // namespace fuzz
