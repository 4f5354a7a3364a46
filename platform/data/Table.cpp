#include "data/Table.h"

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Error.h"
#include "data/MasterLink.h"
#include "data/Messages.h"
#include "data/RowWriter.h"
#include "data/SqlText.h"
#include "data/TableInfo.h"

#include <QStringList>

namespace data {
namespace {

// Nullness is compared first: null equals null but differs from 0.
bool sameValues(const std::vector<QVariant>& a, const std::vector<QVariant>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].isNull() != b[i].isNull() || (!a[i].isNull() && a[i] != b[i]))
            return false;
    return true;
}

} // namespace

Table::Table(QObject* owner) : Dataset(owner), masterLink_(std::make_unique<MasterLink>(*this, [this] { masterMoved(); })) {}

Table::~Table() = default;

// checkInactive() comes first so that an error from it leaves the old name in place.
void Table::setTableName(const QString& name)
{
    checkInactive();
    tableName_ = name;
    releaseRowSource();
}

void Table::setIndexFieldNames(const QString& names)
{
    indexFieldNames_ = names;
    definitionChanged();
}

void Table::setMasterSource(DataSource* source)
{
    masterLink_->setDataSource(source);
    definitionChanged();
}

DataSource* Table::masterSource() const
{
    return masterLink_->dataSource();
}

void Table::setMasterFields(const QString& names)
{
    masterFields_ = names;
    definitionChanged();
}

void Table::definitionChanged()
{
    if (!isActive())
        return;
    checkBrowseMode();
    requery(false);
}

// The statement and its text go together, since rowSource() decides on reuse by comparing the
// text.
void Table::releaseRowSource()
{
    select_.reset();
    selectSql_.clear();
    writer_.reset();
}

QStringList Table::detailKeyFields() const
{
    if (!masterLink_->dataSource())
        return {};
    const QStringList master = Field::names(masterFields_);
    const QStringList index = Field::names(indexFieldNames_);
    if (index.size() < master.size())
        throw Error(msg::masterFieldsMismatch.arg(name(), masterFields_, indexFieldNames_));
    return index.mid(0, master.size());
}

Dataset::RowSource Table::rowSource()
{
    if (tableName_.isEmpty())
        throw Error(msg::noTableName.arg(name()));
    Connection& c = connection();
    const TableInfo& info = c.tableInfo(tableName_);

    QStringList columns;
    const bool byRowKey = info.primaryKey.isEmpty();
    if (byRowKey)
        columns << QStringLiteral("RDB$DB_KEY");
    for (const TableInfo::Column& col : info.columns)
        columns << RowWriter::quoted(col.name);

    auto columnOf = [&](const QString& fieldName) {
        const TableInfo::Column* col = info.column(fieldName);
        if (!col)
            throw Error(msg::fieldNotFound.arg(fieldName, tableName_));
        return RowWriter::quoted(col->name);
    };

    RowSource source;
    source.hiddenColumns = byRowKey ? 1 : 0;
    QString sql = QStringLiteral("select %1 from %2").arg(columns.join(QStringLiteral(", ")), RowWriter::quoted(info.name));
    const QStringList keys = detailKeyFields();
    if (masterLink_->dataSource()) {
        masterValues_ = masterLink_->values(Field::names(masterFields_));
        QStringList terms;
        for (const QString& k : keys)
            terms << columnOf(k) + QStringLiteral(" = ?");
        sql += QStringLiteral(" where ") + terms.join(QStringLiteral(" and "));
        source.params = masterValues_;
        source.noRows = masterValues_.empty();
    }
    QStringList order;
    for (const QString& n : Field::names(indexFieldNames_))
        order << columnOf(n);
    if (order.isEmpty())
        for (const QString& k : info.primaryKey)
            order << RowWriter::quoted(k);
    if (!order.isEmpty())
        sql += QStringLiteral(" order by ") + order.join(QStringLiteral(", "));

    if (sql != selectSql_ || !select_) {
        select_ = c.attachment().prepare(c.readTransaction(), sql);
        selectSql_ = sql;
    }
    source.statement = select_.get();
    return source;
}

void Table::masterMoved()
{
    if (!isActive())
        return;
    const std::vector<QVariant> now = masterLink_->values(Field::names(masterFields_));
    if (sameValues(now, masterValues_))
        return;
    checkBrowseMode();
    requery(false);
}

void Table::setWriteOptions(const Engine::TransactionOptions& options)
{
    writeOptions_ = options;
    writer_.reset();
}

RowWriter& Table::writer()
{
    if (!writer_) {
        Connection& c = connection();
        const TableInfo& info = c.tableInfo(tableName_);
        std::vector<RowWriter::Binding> bindings;
        for (Field* f : fields())
            if (f->kind() == Field::Kind::Data)
                if (const TableInfo::Column* col = info.column(f->name()))
                    bindings.push_back({f->index(), col->name});
        writer_ = std::make_unique<RowWriter>(c, info, std::move(bindings), writeOptions_);
    }
    return *writer_;
}

void Table::postRow(const Row* old, Row& row)
{
    if (old)
        writer().update(old->values, old->rowKey, row.values);
    else
        writer().insert(row.values, row.rowKey);
}

void Table::deleteRow(const Row& row)
{
    writer().remove(row.values, row.rowKey);
}

QString Table::identity(const Row& row) const
{
    RowWriter& w = const_cast<Table*>(this)->writer();
    // The engine gives a deleted row's key to a later one: the values as read tell them apart.
    if (w.usesRowKey())
        return w.identity(row.values, row.rowKey) + Dataset::identity(row);
    return w.identity(row.values, row.rowKey);
}

QStringList Table::orderFieldNames() const
{
    // As the rows are read: by the index fields, or else by the primary key.
    QStringList order = Field::names(indexFieldNames_);
    if (order.isEmpty())
        order = connection().tableInfo(tableName_).primaryKey;
    for (const QString& n : order)
        if (!findField(n))
            return {};
    return order;
}

void Table::initNewRow(Row& row)
{
    const QStringList keys = detailKeyFields();
    const std::vector<QVariant> values = masterLink_->values(Field::names(masterFields_));
    for (qsizetype i = 0; i < keys.size() && size_t(i) < values.size(); ++i) {
        Field& f = fieldByName(keys[i]);
        row.values[size_t(f.index())] = f.converted(values[size_t(i)]);
    }
}

void Table::describeField(Field& field)
{
    const TableInfo& info = connection().tableInfo(tableName_);
    const TableInfo::Column* col = info.column(field.name());
    if (!col)
        return;
    if (col->required)
        field.setRequired(true);
    // A default already set on the field wins over the table's.
    if (field.defaultValue().isNull() && !col->defaultValue.isNull())
        field.setDefaultValue(col->defaultValue);
}

} // namespace data
