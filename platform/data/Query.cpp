/*
 * Runs an SQL text whose named parameters become positions, each filled from the master's current
 * record or else from params_. Changing the text closes the query and drops the statement, the
 * positions and the row writer, which are built again on demand. rowSource keeps the values it
 * handed out, and masterMoved compares against them to decide whether to run the query again.
 * Edits of a live result go through a RowWriter that is looked for once per preparation.
 */
#include "data/Query.h"

#include "data/Connection.h"
#include "data/Error.h"
#include "data/MasterLink.h"
#include "data/Messages.h"
#include "data/RowWriter.h"
#include "data/SqlText.h"
#include "data/TableInfo.h"

namespace data {

Query::Query(QObject* owner) : Dataset(owner), masterLink_(std::make_unique<MasterLink>(*this, [this] { masterMoved(); })) {}

// Defined here because the header only forward-declares MasterLink and RowWriter, and their
// unique_ptrs need the complete types to delete them.
Query::~Query() = default;

void Query::setSql(const QStringList& lines)
{
    lines_ = lines;
    textChanged();
}

QString Query::line(int index) const
{
    // An index outside the list gives an empty text; setLine, in contrast, needs an index that
    // exists.
    return lines_.value(index);
}

void Query::setLine(int index, const QString& text)
{
    lines_[index] = text;
    textChanged();
}

void Query::insertLine(int index, const QString& text)
{
    lines_.insert(index, text);
    textChanged();
}

void Query::deleteLine(int index)
{
    lines_.removeAt(index);
    textChanged();
}

void Query::appendLine(const QString& text)
{
    lines_.append(text);
    textChanged();
}

void Query::textChanged()
{
    close();
    unprepare();
    // Parameters follow the text; a value already given to a name is kept.
    std::vector<Param> next;
    for (const QString& n : SqlText::positional(lines_.join(QLatin1Char('\n'))).names) {
        // Names a, b, A make two parameters, a and b, while positions_ keeps all three entries so
        // that each position gets its value.
        if (std::any_of(next.begin(), next.end(), [&](const Param& p) { return p.name().compare(n, Qt::CaseInsensitive) == 0; }))
            continue;
        Param p(n);
        // The search still sees the old list, since params_ is replaced only after the loop. Only
        // the value carries over; the direction goes back to Input.
        if (const Param* old = findParam(n))
            p.setValue(old->value());
        next.push_back(p);
    }
    params_ = std::move(next);
}

Param* Query::findParam(const QString& name)
{
    for (Param& p : params_)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Param& Query::paramByName(const QString& name)
{
    if (Param* p = findParam(name))
        return *p;
    throw Error(msg::paramNotFound.arg(name, this->name()));
}

void Query::setParamValues(const std::vector<QVariant>& values)
{
    // Surplus values are ignored, and parameters beyond the last value keep what they had.
    for (size_t i = 0; i < values.size() && i < params_.size(); ++i)
        params_[i].setValue(values[i]);
}

void Query::setMasterSource(DataSource* source)
{
    masterLink_->setDataSource(source);
    if (isActive())
        masterMoved();
}

DataSource* Query::masterSource() const
{
    return masterLink_->dataSource();
}

void Query::prepare()
{
    if (statement_)
        return;
    Connection& c = connection();
    const SqlText::Positional text = SqlText::positional(lines_.join(QLatin1Char('\n')));
    statement_ = c.attachment().prepare(c.readTransaction(), text.sql);
    positions_ = text.names;
}

void Query::unprepare()
{
    // The cursor of an open query reads through the statement: the query closes first.
    close();
    statement_.reset();
    positions_.clear();
    writer_.reset();
    writerChecked_ = false;
}

void Query::releaseRowSource()
{
    unprepare();
}

std::vector<QVariant> Query::values() const
{
    std::vector<QVariant> result;
    for (const QString& n : positions_) {
        QVariant v;
        // The master's value wins over one set by hand. A name found in neither place yields a
        // null variant, so the result always has one entry per position.
        if (!masterLink_->valueOf(n, v)) {
            const auto p = std::find_if(params_.begin(), params_.end(),
                                        [&](const Param& x) { return x.name().compare(n, Qt::CaseInsensitive) == 0; });
            if (p != params_.end())
                v = p->value();
        }
        result.push_back(v);
    }
    return result;
}

Dataset::RowSource Query::rowSource()
{
    prepare();
    if (!statement_->returnsRows())
        throw Error(msg::queryReturnsNoRows.arg(name()));
    RowSource source;
    source.statement = statement_.get();
    source.params = values();
    usedValues_ = source.params;
    return source;
}

void Query::masterMoved()
{
    if (!isActive())
        return;
    const std::vector<QVariant> now = values();
    bool same = now.size() == usedValues_.size();
    // Nullness is compared before the value, so going from null to 0 counts as a change, while two
    // nulls count as equal whatever their types.
    for (size_t i = 0; same && i < now.size(); ++i)
        same = now[i].isNull() == usedValues_[i].isNull() && (now[i].isNull() || now[i] == usedValues_[i]);
    if (same)
        return;
    checkBrowseMode();
    requery(false);
}

quint64 Query::execSQL()
{
    Connection& c = connection();
    prepare();
    const std::vector<QVariant> params = values();
    quint64 count = 0;
    c.write([&](Engine::Transaction& t) {
        statement_->execute(t, params);
        count = statement_->affectedRows();
    });
    return count;
}

RowWriter* Query::writer()
{
    if (writerChecked_)
        return writer_.get();
    // Set before the checks, so that a refusal is remembered as well; only unprepare clears it.
    writerChecked_ = true;
    // Live only when every column comes from one table whose key the result carries.
    QString relation;
    const auto& columns = resultColumns();
    const auto& fieldOf = columnFields();
    std::vector<RowWriter::Binding> bindings;
    for (size_t i = 0; i < columns.size(); ++i) {
        // Columns from tables A, A, B stop at the third; a column without a table stops at once.
        if (columns[i].relation.isEmpty() || (!relation.isEmpty() && columns[i].relation != relation))
            return nullptr;
        relation = columns[i].relation;
        // A column with no field must still come from the same table, but is not bound for
        // writing.
        if (fieldOf[i] >= 0)
            bindings.push_back({fieldOf[i], columns[i].name});
    }
    if (relation.isEmpty())
        return nullptr;
    Connection& c = connection();
    const TableInfo& info = c.tableInfo(relation);
    auto w = std::make_unique<RowWriter>(c, info, std::move(bindings));
    if (w->usesRowKey())
        return nullptr;
    writer_ = std::move(w);
    return writer_.get();
}

bool Query::canModify() const
{
    // writer() fills its cache on first use, hence the cast. It needs the result's columns, so
    // isActive is tested first.
    return requestLive_ && isActive() && const_cast<Query*>(this)->writer() != nullptr;
}

void Query::postRow(const Row* old, Row& row)
{
    RowWriter* w = writer();
    if (old)
        w->update(old->values, old->rowKey, row.values);
    else
        w->insert(row.values, row.rowKey);
}

void Query::deleteRow(const Row& row)
{
    writer()->remove(row.values, row.rowKey);
}

QString Query::identity(const Row& row) const
{
    const RowWriter* w = const_cast<Query*>(this)->writer();
    return w ? w->identity(row.values, row.rowKey) : Dataset::identity(row);
}

} // namespace data
