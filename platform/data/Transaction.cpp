#include "data/Transaction.h"

#include "data/Connection.h"
#include "data/Error.h"
#include "data/Messages.h"

namespace data {

Transaction::Transaction(Connection& connection) : connection_(connection)
{
    if (connection.scoped_)
        throw Error(msg::transactionAlreadyOpen);
    transaction_ = connection.attachment().begin(Engine::TransactionMode::Write);
    connection.scoped_ = this;
}

Transaction::~Transaction()
{
    if (isActive()) {
        try {
            end(false);
        } catch (const Error&) {
            // The engine undoes an abandoned transaction itself when the connection ends.
        }
    }
    if (connection_.scoped_ == this)
        connection_.scoped_ = nullptr;
}

void Transaction::commit() { end(true); }
void Transaction::rollback() { end(false); }

bool Transaction::isActive() const
{
    return transaction_ && transaction_->isActive();
}

Engine::Transaction& Transaction::engineTransaction()
{
    return *transaction_;
}

void Transaction::onEnd(const void* key, std::function<void()> beforeEnd)
{
    listeners_.emplace_back(key, std::move(beforeEnd));
}

void Transaction::forget(const void* key)
{
    std::erase_if(listeners_, [key](const auto& l) { return l.first == key; });
}

void Transaction::end(bool commit)
{
    // Ending it again, as cleanup code may, has nothing left to do.
    if (!isActive())
        return;
    auto listeners = std::move(listeners_);
    listeners_.clear();
    for (auto& l : listeners)
        l.second();
    // A refused commit leaves the work open, still the connection's, to be corrected or rolled back.
    if (commit)
        transaction_->commit();
    else
        transaction_->rollback();
    connection_.scoped_ = nullptr;
}

} // namespace data
