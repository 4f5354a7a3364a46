#pragma once

#include "data/Engine.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace data {

class Connection;
struct TableInfo;

// Writes a dataset's rows back to one table through parameterised statements.
// A row is found by its primary key, or by RDB$DB_KEY where the table has none, and
// by every value it held when it was read: the engine gives a deleted row's key to the
// next insert, and another user may have changed the row since, so a key alone could
// reach a row the user never saw. Each write gives back the row as the table stored it,
// so that the next write compares with what is really there.
class RowWriter {
public:
    struct Binding {
        int field;       // index of the value in a row
        QString column;  // the table's column
    };

    // Each write runs in the connection's scoped transaction, or in one of its own with options.
    RowWriter(Connection& connection, const TableInfo& table, std::vector<Binding> bindings,
              Engine::TransactionOptions options = {});

    bool usesRowKey() const { return keyFields_.empty(); }
    // Inserts values, then puts the stored values and the new RDB$DB_KEY back into them.
    void insert(std::vector<QVariant>& values, QVariant& rowKey);
    // Changes the row that held old into values, refusing when it no longer holds old.
    void update(const std::vector<QVariant>& old, const QVariant& rowKey, std::vector<QVariant>& values);
    void remove(const std::vector<QVariant>& values, const QVariant& rowKey);
    QString identity(const std::vector<QVariant>& values, const QVariant& rowKey) const;

    static QString quoted(const QString& identifier);

private:
    QString where(std::vector<QVariant>& params, const std::vector<QVariant>& old, const QVariant& rowKey) const;
    QString returning() const;
    void readBack(const std::vector<QVariant>& stored, std::vector<QVariant>& values, QVariant& rowKey) const;
    std::vector<QVariant> run(const QString& sql, const std::vector<QVariant>& params, bool mustTouchOne);

    Connection& connection_;
    Engine::TransactionOptions options_;
    QString table_;
    std::vector<Binding> bindings_;
    std::vector<bool> compared_;  // per binding: its old value is part of the row's identity
    std::vector<int> keyFields_;
    QStringList keyColumns_;
};

} // namespace data
