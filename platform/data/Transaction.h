#pragma once

#include "data/Engine.h"

#include <functional>
#include <memory>
#include <vector>

namespace data {

class Connection;

// All-or-nothing work: while it is open, every statement of the connection and every
// dataset opened meanwhile goes through it. Rolled back when left without commit().
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool isActive() const;

    Engine::Transaction& engineTransaction();
    // Called before the transaction ends, so cursors opened in it can read their remaining rows.
    void onEnd(const void* key, std::function<void()> beforeEnd);
    void forget(const void* key);

private:
    void end(bool commit);

    Connection& connection_;
    std::unique_ptr<Engine::Transaction> transaction_;
    std::vector<std::pair<const void*, std::function<void()>>> listeners_;
};

} // namespace data
