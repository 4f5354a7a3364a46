#include "data/RowWriter.h"

#include "data/Connection.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "data/TableInfo.h"

#include <QRegularExpression>

namespace data {

RowWriter::RowWriter(Connection& connection, const TableInfo& table, std::vector<Binding> bindings)
    : connection_(connection), table_(quoted(table.name)), bindings_(std::move(bindings))
{
    for (const QString& key : table.primaryKey) {
        for (const Binding& b : bindings_) {
            if (b.column.compare(key, Qt::CaseInsensitive) == 0) {
                keyFields_.push_back(b.field);
                keyColumns_ << quoted(b.column);
            }
        }
    }
    if (keyFields_.size() != size_t(table.primaryKey.size())) {
        keyFields_.clear();
        keyColumns_.clear();
    }
}

QString RowWriter::quoted(const QString& identifier)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z_][A-Z0-9_$]*$"));
    if (plain.match(identifier).hasMatch())
        return identifier;
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString RowWriter::where(std::vector<QVariant>& params, const std::vector<QVariant>& values, const QVariant& rowKey) const
{
    if (usesRowKey()) {
        params.push_back(rowKey);
        return QStringLiteral(" where RDB$DB_KEY = ?");
    }
    QStringList terms;
    for (size_t i = 0; i < keyFields_.size(); ++i) {
        terms << keyColumns_[qsizetype(i)] + QStringLiteral(" = ?");
        params.push_back(values[size_t(keyFields_[i])]);
    }
    return QStringLiteral(" where ") + terms.join(QStringLiteral(" and "));
}

void RowWriter::run(const QString& sql, const std::vector<QVariant>& params, bool mustTouchOne)
{
    connection_.write([&](Engine::Transaction& t) {
        Engine::Statement& s = connection_.cachedStatement(t, sql);
        s.execute(t, params);
        if (mustTouchOne && s.affectedRows() != 1)
            throw Error(msg::recordChangedElsewhere);
    });
}

QVariant RowWriter::insert(const std::vector<QVariant>& values)
{
    QStringList columns;
    QStringList marks;
    std::vector<QVariant> params;
    for (const Binding& b : bindings_) {
        columns << quoted(b.column);
        marks << QStringLiteral("?");
        params.push_back(values[size_t(b.field)]);
    }
    QString sql = QStringLiteral("insert into %1 (%2) values (%3)").arg(table_, columns.join(QStringLiteral(", ")),
                                                                       marks.join(QStringLiteral(", ")));
    if (!usesRowKey()) {
        run(sql, params, false);
        return {};
    }
    sql += QStringLiteral(" returning RDB$DB_KEY");
    QVariant key;
    connection_.write([&](Engine::Transaction& t) {
        const auto row = connection_.cachedStatement(t, sql).execute(t, params);
        if (!row.empty())
            key = row[0];
    });
    return key;
}

void RowWriter::update(const std::vector<QVariant>& old, const QVariant& rowKey, const std::vector<QVariant>& values)
{
    QStringList sets;
    std::vector<QVariant> params;
    for (const Binding& b : bindings_) {
        const QVariant& before = old[size_t(b.field)];
        const QVariant& after = values[size_t(b.field)];
        if (before.isNull() == after.isNull() && (before.isNull() || before == after))
            continue;
        sets << quoted(b.column) + QStringLiteral(" = ?");
        params.push_back(after);
    }
    if (sets.isEmpty())
        return;
    QString sql = QStringLiteral("update %1 set %2").arg(table_, sets.join(QStringLiteral(", ")));
    sql += where(params, old, rowKey);
    run(sql, params, true);
}

void RowWriter::remove(const std::vector<QVariant>& values, const QVariant& rowKey)
{
    std::vector<QVariant> params;
    const QString sql = QStringLiteral("delete from %1").arg(table_) + where(params, values, rowKey);
    run(sql, params, true);
}

QString RowWriter::identity(const std::vector<QVariant>& values, const QVariant& rowKey) const
{
    if (usesRowKey())
        return QString::fromLatin1(rowKey.toByteArray().toHex());
    QString id;
    for (int f : keyFields_)
        id += QLatin1Char('\x01') + values[size_t(f)].toString();
    return id;
}

} // namespace data
