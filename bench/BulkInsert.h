#pragma once

#include "data/Engine.h"

#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <vector>

namespace data {
class Connection;
} // namespace data

namespace bench {

// Rows of one table gathered, then written by blocks of inserts, the last few one by one.
class BulkInsert {
public:
    // columnTypes: the SQL type of each column, in table order ("integer", "varchar(10)").
    BulkInsert(data::Connection& connection, const QString& table, const QStringList& columnTypes);
    ~BulkInsert();

    void add(std::initializer_list<QVariant> row) { pending_.insert(pending_.end(), row); }
    // Writes the gathered rows in the connection's open scoped transaction.
    void flush();

private:
    data::Connection& connection_;
    int columns_;
    QString single_;
    QString blockText_;
    std::unique_ptr<data::Engine::Statement> block_;
    std::vector<QVariant> pending_;
};

} // namespace bench
