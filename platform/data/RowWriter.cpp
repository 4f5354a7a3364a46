#include "data/RowWriter.h"

#include "data/Connection.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "data/TableInfo.h"

#include <QRegularExpression>

namespace data {

RowWriter::RowWriter(Connection& connection, const TableInfo& table, std::vector<Binding> bindings,
                     Engine::TransactionOptions options)
    : connection_(connection), options_(std::move(options)), table_(quoted(table.name)), bindings_(std::move(bindings))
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
    // Binary values cannot be compared by the engine; the other columns can.
    for (const Binding& b : bindings_) {
        const TableInfo::Column* c = table.column(b.column);
        compared_.push_back(!c || c->type != Engine::ColumnType::Blob);
    }
}

// Names outside the plain upper-case pattern are quoted, since the engine folds unquoted names to
// upper case; My"T becomes "My""T".
QString RowWriter::quoted(const QString& identifier)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z_][A-Z0-9_$]*$"));
    if (plain.match(identifier).hasMatch())
        return identifier;
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Appends its values to params, so the caller must already have added those of earlier markers.
// With key ID and columns ID and NAME the terms are "ID = ?", "ID is not distinct from ?" and
// "NAME is not distinct from ?", taking three values.
QString RowWriter::where(std::vector<QVariant>& params, const std::vector<QVariant>& old, const QVariant& rowKey) const
{
    QStringList terms;
    if (usesRowKey()) {
        terms << QStringLiteral("RDB$DB_KEY = ?");
        params.push_back(rowKey);
    } else {
        for (size_t i = 0; i < keyFields_.size(); ++i) {
            terms << keyColumns_[qsizetype(i)] + QStringLiteral(" = ?");
            params.push_back(old[size_t(keyFields_[i])]);
        }
    }
    for (size_t i = 0; i < bindings_.size(); ++i) {
        if (!compared_[i])
            continue;
        // With "=" a null old value would never match, not even a null in the table.
        terms << quoted(bindings_[i].column) + QStringLiteral(" is not distinct from ?");
        params.push_back(old[size_t(bindings_[i].field)]);
    }
    return QStringLiteral(" where ") + terms.join(QStringLiteral(" and "));
}

// The row key comes last, at index bindings_.size(), which is where readBack() looks for it.
QString RowWriter::returning() const
{
    QStringList columns;
    for (const Binding& b : bindings_)
        columns << quoted(b.column);
    if (usesRowKey())
        columns << QStringLiteral("RDB$DB_KEY");
    return QStringLiteral(" returning ") + columns.join(QStringLiteral(", "));
}

void RowWriter::readBack(const std::vector<QVariant>& stored, std::vector<QVariant>& values, QVariant& rowKey) const
{
    for (size_t i = 0; i < bindings_.size() && i < stored.size(); ++i)
        values[size_t(bindings_[i].field)] = stored[i];
    if (usesRowKey() && stored.size() > bindings_.size())
        rowKey = stored[bindings_.size()];
}

std::vector<QVariant> RowWriter::run(const QString& sql, const std::vector<QVariant>& params, bool mustTouchOne)
{
    std::vector<QVariant> row;
    connection_.write([&](Engine::Transaction& t) {
        Engine::Statement& s = connection_.cachedStatement(t, sql);
        row = s.execute(t, params);
        if (mustTouchOne && s.affectedRows() != 1)
            throw Error(msg::recordChangedElsewhere);
    }, options_);
    return row;
}

// Bound nulls are sent as explicit nulls, so a column's default in the table does not replace
// them.
void RowWriter::insert(std::vector<QVariant>& values, QVariant& rowKey)
{
    QStringList columns;
    QStringList marks;
    std::vector<QVariant> params;
    for (const Binding& b : bindings_) {
        columns << quoted(b.column);
        marks << QStringLiteral("?");
        params.push_back(values[size_t(b.field)]);
    }
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(table_, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                      + returning();
    readBack(run(sql, params, false), values, rowKey);
}

void RowWriter::update(const std::vector<QVariant>& old, const QVariant& rowKey, std::vector<QVariant>& values)
{
    QStringList sets;
    std::vector<QVariant> params;
    for (const Binding& b : bindings_) {
        const QVariant& before = old[size_t(b.field)];
        const QVariant& after = values[size_t(b.field)];
        // Unchanged fields stay out of the SET list; if none changed, no statement is sent.
        if (before.isNull() == after.isNull() && (before.isNull() || before == after))
            continue;
        sets << quoted(b.column) + QStringLiteral(" = ?");
        params.push_back(after);
    }
    if (sets.isEmpty())
        return;
    const QString sql = QStringLiteral("update %1 set %2").arg(table_, sets.join(QStringLiteral(", ")))
                      + where(params, old, rowKey) + returning();
    QVariant key = rowKey;
    readBack(run(sql, params, true), values, key);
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
    // The separator before each part keeps the keys ("1", "23") and ("12", "3") apart.
    for (int f : keyFields_)
        id += QLatin1Char('\x01') + values[size_t(f)].toString();
    return id;
}

} // namespace data
