#pragma once

#include "data/Engine.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace data {

class Connection;
struct TableInfo;

// Writes a dataset's rows back to one table through parameterised statements,
// finding each row by its primary key, or by RDB$DB_KEY where the table has none.
class RowWriter {
public:
    struct Binding {
        int field;       // index of the value in a row
        QString column;  // the table's column
    };

    RowWriter(Connection& connection, const TableInfo& table, std::vector<Binding> bindings);

    bool usesRowKey() const { return keyFields_.empty(); }
    // Inserts values; gives the new row's RDB$DB_KEY when rows are found by it.
    QVariant insert(const std::vector<QVariant>& values);
    void update(const std::vector<QVariant>& old, const QVariant& rowKey, const std::vector<QVariant>& values);
    void remove(const std::vector<QVariant>& values, const QVariant& rowKey);
    QString identity(const std::vector<QVariant>& values, const QVariant& rowKey) const;

    static QString quoted(const QString& identifier);

private:
    QString where(std::vector<QVariant>& params, const std::vector<QVariant>& values, const QVariant& rowKey) const;
    void run(const QString& sql, const std::vector<QVariant>& params, bool mustTouchOne);

    Connection& connection_;
    QString table_;
    std::vector<Binding> bindings_;
    std::vector<int> keyFields_;
    QStringList keyColumns_;
};

} // namespace data
