#include "data/Transaction.h"

#include "data/Connection.h"
#include "data/Error.h"
#include "data/Messages.h"

namespace data {

Transaction::Transaction(Connection& connection, const Engine::TransactionOptions& options) : connection_(connection)
{
    if (connection.scoped_)
        throw Error(msg::transactionAlreadyOpen);
    transaction_ = connection.begin(options);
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

void Transaction::onEnd(const void* key, std::function<void()> beforeEnd, std::function<void()> afterRollback)
{
    forget(key);
    listeners_.push_back({key, std::move(beforeEnd), std::move(afterRollback)});
}

void Transaction::forget(const void* key)
{
    std::erase_if(listeners_, [key](const Listener& l) { return l.key == key; });
}

void Transaction::end(bool commit)
{
    // Ending it again, as cleanup code may, has nothing left to do.
    if (!isActive())
        return;
    for (size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i].beforeEnd();
    // A refused commit leaves the work open, still the connection's, to be corrected or rolled back.
    if (commit)
        transaction_->commit();
    else
        transaction_->rollback();
    connection_.scoped_ = nullptr;
    auto listeners = std::move(listeners_);
    listeners_.clear();
    if (!commit)
        for (Listener& l : listeners)
            l.afterRollback();
}

} // namespace data
