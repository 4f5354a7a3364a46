#pragma once

#include "data/Engine.h"

#include <functional>
#include <memory>
#include <vector>

namespace data {

class Connection;

// All-or-nothing work: while it is open, every statement of the connection and every
// dataset opened meanwhile goes through it. Rolled back when left without commit().
// By default it writes and reads what others have committed; options give it one view of
// the books, or keep other users from writing some tables while it lasts.
class Transaction {
public:
    explicit Transaction(Connection& connection, const Engine::TransactionOptions& options = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool isActive() const;

    Engine::Transaction& engineTransaction();
    // What a dataset that read or wrote through the transaction must do when it ends:
    // beforeEnd runs first, so cursors opened in it can read their remaining rows;
    // afterRollback runs once the work is undone, so that rows shown from it are read
    // again. One pair per key: a later call replaces the earlier one.
    void onEnd(const void* key, std::function<void()> beforeEnd, std::function<void()> afterRollback);
    void forget(const void* key);

private:
    struct Listener {
        const void* key;
        std::function<void()> beforeEnd;
        std::function<void()> afterRollback;
    };
    void end(bool commit);

    Connection& connection_;
    std::unique_ptr<Engine::Transaction> transaction_;
    std::vector<Listener> listeners_;
};

} // namespace data
