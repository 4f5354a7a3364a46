#include "data/Dataset.h"

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Error.h"
#include "data/FilterExpression.h"
#include "data/Messages.h"
#include "data/Transaction.h"
#include "data/Values.h"

#include <QHash>
#include <QStringList>

namespace data {
namespace {

Field::Type fieldTypeOf(Engine::ColumnType t)
{
    switch (t) {
    case Engine::ColumnType::Text: return Field::Type::String;
    case Engine::ColumnType::SmallInt: return Field::Type::SmallInt;
    case Engine::ColumnType::Integer: return Field::Type::Integer;
    case Engine::ColumnType::BigInt: return Field::Type::LargeInt;
    case Engine::ColumnType::Decimal:
    case Engine::ColumnType::Float:
    case Engine::ColumnType::Double: return Field::Type::Float;
    case Engine::ColumnType::Date: return Field::Type::Date;
    case Engine::ColumnType::Time: return Field::Type::Time;
    case Engine::ColumnType::Timestamp: return Field::Type::DateTime;
    case Engine::ColumnType::Boolean: return Field::Type::Boolean;
    case Engine::ColumnType::Blob:
    case Engine::ColumnType::Binary: return Field::Type::Bytes;
    }
    return Field::Type::String;
}

QStringList splitList(const QString& list)
{
    return list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}


} // namespace

struct Dataset::LookupIndex {
    QString keyFields;
    QHash<QString, int> rowOf;
};

Dataset::Dataset(QObject* owner) : QObject(owner) {}

Dataset::~Dataset()
{
    leaveScope();
    for (DataSource* s : sources_)
        s->dataset_ = nullptr;
    for (DataSource* s : std::vector<DataSource*>(sources_))
        s->notify(DataEvent::ActiveChanged);
}

Connection& Dataset::connection() const
{
    Connection& c = Connection::named(databaseName_);
    if (watched_ != &c) {
        auto* self = const_cast<Dataset*>(this);
        if (watched_)
            disconnect(watched_, &Connection::closing, self, nullptr);
        connect(&c, &Connection::closing, self, [self] { self->connectionClosing(); });
        watched_ = &c;
    }
    return c;
}

void Dataset::connectionClosing()
{
    // Cursors and prepared statements belong to the attachment that goes; the next open
    // prepares afresh on the next one.
    if (isActive()) {
        try {
            checkBrowseMode();
        } catch (const Error&) {
            cancel();
        }
        discard();
    }
    releaseRowSource();
}

void Dataset::checkActive() const
{
    if (!isActive())
        throw Error(msg::datasetClosed.arg(name()));
}

void Dataset::checkInactive() const
{
    if (isActive())
        throw Error(msg::datasetOpen.arg(name()));
}

void Dataset::notify(DataEvent event, Field* field)
{
    for (DataSource* s : std::vector<DataSource*>(sources_))
        s->notify(event, field);
}

void Dataset::setState(State state)
{
    if (state_ == state)
        return;
    state_ = state;
    notify(DataEvent::StateChanged);
}

// ---- opening and reading -------------------------------------------------------------

void Dataset::open()
{
    if (isActive())
        return;
    openCursor(true);
    state_ = State::Browse;
    moveTo(ensureRow(0) ? 0 : -1);
    bof_ = true;
    eof_ = rows_.empty();
    notify(DataEvent::ActiveChanged);
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::openOnDemand()
{
    if (isActive())
        return;
    openCursor(false);
    state_ = State::Browse;
    notify(DataEvent::ActiveChanged);
}

void Dataset::settle() const
{
    if (!waiting_)
        return;
    auto* self = const_cast<Dataset*>(this);
    self->waiting_ = false;
    self->startCursor(deferred_);
    self->moveTo(self->ensureRow(0) ? 0 : -1);
    self->bof_ = true;
    self->eof_ = rows_.empty();
    if (self->afterScroll)
        self->afterScroll(*self);
}

bool Dataset::eof() const
{
    settle();
    return eof_;
}

bool Dataset::bof() const
{
    settle();
    return bof_;
}

void Dataset::close()
{
    if (!isActive())
        return;
    checkBrowseMode();
    discard();
}

void Dataset::discard()
{
    leaveScope();
    waiting_ = false;
    closeCursor();
    rows_.clear();
    posted_.clear();
    tailStart_ = 0;
    current_ = -1;
    bof_ = eof_ = true;
    state_ = State::Inactive;
    dropDefaultFields();
    invalidateLookups();
    notify(DataEvent::ActiveChanged);
}

void Dataset::dropDefaultFields()
{
    fields_.resize(size_t(persistentCount_));
    columns_.clear();
    columnField_.clear();
}

void Dataset::openCursor(bool now)
{
    RowSource source = rowSource();
    if (!source.statement)
        throw Error(msg::datasetWithoutRows.arg(name()));
    if (fields_.size() == size_t(persistentCount_) && columnField_.empty())
        bindFields(source.statement->outputs(), source.hiddenColumns);
    connection_ = &connection();
    hiddenColumns_ = source.hiddenColumns;
    if (now) {
        startCursor(source);
    } else {
        deferred_ = source;
        waiting_ = true;
    }
    if (filtered_ && !filterText_.trimmed().isEmpty() && !filterExpr_)
        filterExpr_ = std::make_unique<FilterExpression>(filterText_);
    if (filterExpr_)
        for (const QString& n : filterExpr_->fieldNames())
            if (!findField(n))
                throw Error(msg::filterUnknownField.arg(n));
}

void Dataset::startCursor(const RowSource& source)
{
    Connection& c = *connection_;
    if (!source.noRows)
        cursor_ = source.statement->openCursor(c.readTransaction(), source.params);
    joinScope();
    exhausted_ = !cursor_;
}

void Dataset::joinScope()
{
    Transaction* scoped = connection_ ? connection_->scopedTransaction() : nullptr;
    if (!scoped)
        return;
    // Rows read or written through the scope are read again once it is undone: what was
    // shown from it is no longer in the books.
    scoped->onEnd(this, [this] { fetchAll(); }, [this] {
        if (isActive() && state_ == State::Browse)
            requery(true);
    });
}

void Dataset::leaveScope()
{
    if (Transaction* scoped = connection_ ? connection_->scopedTransaction() : nullptr)
        scoped->forget(this);
}

void Dataset::closeCursor()
{
    if (cursor_) {
        auto cursor = std::move(cursor_);
        try {
            cursor->close();
        } catch (const Error&) {
            // A cursor the engine already ended leaves nothing to close.
        }
    }
    exhausted_ = true;
}

void Dataset::bindFields(const std::vector<Engine::Column>& columns, int hidden)
{
    const bool makeFields = std::none_of(fields_.begin(), fields_.end(),
                                         [](const auto& f) { return f->kind() == Field::Kind::Data; });
    columns_ = columns;
    columnField_.assign(columns.size(), -1);
    for (size_t i = size_t(hidden); i < columns.size(); ++i) {
        const Engine::Column& c = columns[i];
        Field* f = findField(c.alias);
        if (makeFields && !f) {
            f = &addField(c.alias, fieldTypeOf(c.type), c.type == Engine::ColumnType::Text ? c.size : 0);
            describeField(*f);
        }
        if (f && f->kind() == Field::Kind::Data)
            columnField_[i] = f->index();
    }
    if (makeFields)
        return;
    for (const auto& f : fields_) {
        if (f->kind() == Field::Kind::Data
            && std::find(columnField_.begin(), columnField_.end(), f->index()) == columnField_.end()) {
            columnField_.clear();
            throw Error(msg::fieldNotFound.arg(f->name(), name()));
        }
        if (f->kind() == Field::Kind::Data)
            describeField(*f);
    }
}

bool Dataset::fetchOne()
{
    while (cursor_ && !exhausted_) {
        if (!cursor_->fetch(scratch_)) {
            exhausted_ = true;
            closeCursor();
            return false;
        }
        auto row = std::make_unique<Row>();
        row->values.resize(fields_.size());
        for (size_t i = 0; i < scratch_.size() && i < columnField_.size(); ++i)
            if (columnField_[i] >= 0)
                row->values[size_t(columnField_[i])] = std::move(scratch_[i]);
        if (hiddenColumns_ > 0)
            row->rowKey = scratch_[0];
        if (!accepts(*row))
            continue;
        if (!posted_.isEmpty() && posted_.contains(identity(*row)))
            continue;  // a row this dataset wrote, which it holds already
        const int at = tailStart_;
        const int held = int(rows_.size());
        rows_.insert(rows_.begin() + at, std::move(row));
        ++tailStart_;
        // A current row the user appended moves down; a current place past the held rows
        // (the last one was just deleted) is the one this row fills.
        if (current_ >= at && current_ < held)
            ++current_;
        return true;
    }
    return false;
}

void Dataset::fetchAll()
{
    while (fetchOne()) {
    }
}

bool Dataset::ensureRow(int index)
{
    // Rows of the cursor come before those the user appended, so read them first.
    while (index >= int(rows_.size()) || (index >= tailStart_ && !exhausted_)) {
        if (!fetchOne())
            break;
    }
    return index >= 0 && index < int(rows_.size());
}

bool Dataset::accepts(Row& row)
{
    calculate(row);
    if (!filtered_ || !filterExpr_)
        return true;
    const Row* saved = calcRow_;
    calcRow_ = &row;
    bool ok = false;
    try {
        ok = filterExpr_->matches([this](const QString& n) { return fieldByName(n).value(); });
    } catch (...) {
        calcRow_ = saved;
        throw;
    }
    calcRow_ = saved;
    return ok;
}

void Dataset::calculate(Row& row)
{
    const bool any = std::any_of(fields_.begin(), fields_.end(),
                                 [](const auto& f) { return f->kind() != Field::Kind::Data; });
    if (!any)
        return;
    const Row* saved = calcRow_;
    calcRow_ = &row;
    try {
        for (const auto& f : fields_) {
            if (f->kind() == Field::Kind::Calculated) {
                row.values[size_t(f->index())] = QVariant();
            } else if (f->kind() == Field::Kind::Lookup) {
                QVariant result;
                if (Dataset* source = f->lookupDataset()) {
                    std::vector<QVariant> keys;
                    for (const QString& k : splitList(f->keyFields()))
                        keys.push_back(fieldByName(k).value());
                    result = source->lookup(f->lookupKeyFields(), keys, f->lookupResultField());
                }
                row.values[size_t(f->index())] = result;
            }
        }
        if (onCalcFields)
            onCalcFields(*this);
    } catch (...) {
        calcRow_ = saved;
        throw;
    }
    calcRow_ = saved;
}

// ---- navigation ----------------------------------------------------------------------

const Dataset::Row* Dataset::currentRow() const
{
    return current_ >= 0 && current_ < int(rows_.size()) ? rows_[size_t(current_)].get() : nullptr;
}

void Dataset::moveTo(int index)
{
    current_ = index;
}

bool Dataset::isEmpty() const
{
    settle();
    return rows_.empty() && exhausted_ && state_ != State::Insert;
}

void Dataset::first()
{
    settle();
    checkActive();
    checkBrowseMode();
    const int before = current_;
    moveTo(ensureRow(0) ? 0 : -1);
    bof_ = true;
    eof_ = rows_.empty();
    notify(DataEvent::Scrolled);
    if (afterScroll && before != current_)
        afterScroll(*this);
}

void Dataset::last()
{
    settle();
    checkActive();
    checkBrowseMode();
    fetchAll();
    const int before = current_;
    moveTo(int(rows_.size()) - 1);
    eof_ = true;
    bof_ = rows_.empty();
    notify(DataEvent::Scrolled);
    if (afterScroll && before != current_)
        afterScroll(*this);
}

void Dataset::moveBy(int distance)
{
    settle();
    checkActive();
    checkBrowseMode();
    if (distance == 0)
        return;
    const int before = current_;
    int target = current_ + distance;
    if (distance > 0) {
        bof_ = false;
        if (ensureRow(target)) {
            eof_ = false;
        } else {
            target = int(rows_.size()) - 1;
            eof_ = true;
        }
    } else {
        eof_ = rows_.empty();
        bof_ = target <= 0;
        target = rows_.empty() ? -1 : std::max(target, 0);
    }
    moveTo(target);
    if (before != current_) {
        notify(DataEvent::Scrolled);
        if (afterScroll)
            afterScroll(*this);
    }
}

void Dataset::next() { moveBy(1); }
void Dataset::prior() { moveBy(-1); }

int Dataset::recordCount()
{
    settle();
    checkActive();
    fetchAll();
    return int(rows_.size());
}

int Dataset::recNo() const
{
    settle();
    if (state_ == State::Insert)
        return insertAt_ + 1;
    return current_ + 1;
}

void Dataset::setRecNo(int recNo)
{
    settle();
    checkActive();
    moveBy(recNo - 1 - current_);
}

void Dataset::refresh()
{
    checkActive();
    checkBrowseMode();
    requery(true);
}

void Dataset::requery(bool keepPosition)
{
    const int keep = keepPosition ? std::max(current_, 0) : 0;
    closeCursor();
    rows_.clear();
    posted_.clear();
    tailStart_ = 0;
    current_ = -1;
    invalidateLookups();
    waiting_ = false;
    openCursor(true);
    if (ensureRow(keep))
        moveTo(keep);
    else
        moveTo(int(rows_.size()) - 1);
    bof_ = current_ <= 0;
    eof_ = rows_.empty();
    notify(DataEvent::DatasetChanged);
    if (afterScroll)
        afterScroll(*this);
}

// ---- editing -------------------------------------------------------------------------

bool Dataset::canModify() const
{
    return true;
}

void Dataset::checkBrowseMode()
{
    if (state_ == State::Edit || state_ == State::Insert) {
        // What is still in the controls belongs to the record: it decides post or cancel.
        notify(DataEvent::UpdateData);
        if (modified_)
            post();
        else
            cancel();
    }
    // The details' pending rows go before this record does: a refused one stops the move here.
    for (DataSource* s : std::vector<DataSource*>(sources_))
        s->leavingRecord();
}

void Dataset::startNewRow(int at)
{
    settle();
    checkActive();
    checkBrowseMode();
    if (!canModify())
        throw Error(msg::readOnlyDataset.arg(name()));
    insertAt_ = at;
    buffer_ = Row();
    buffer_.values.resize(fields_.size());
    for (const auto& f : fields_)
        if (f->kind() == Field::Kind::Data && !f->defaultValue().isNull())
            buffer_.values[size_t(f->index())] = f->converted(f->defaultValue());
    initNewRow(buffer_);
    modified_ = false;
    setState(State::Insert);
    calculate(buffer_);
    notify(DataEvent::DatasetChanged);
    if (afterInsert)
        afterInsert(*this);
    // What the program put in (a drawn number, a default) is not the user's: a record
    // left with only that is cancelled, never posted.
    modified_ = false;
}

void Dataset::append()
{
    settle();
    checkActive();
    checkBrowseMode();
    // The new record goes after every row, so the cursor's rows are read first.
    fetchAll();
    startNewRow(int(rows_.size()));
}

void Dataset::insert()
{
    startNewRow(std::max(current_, 0));
}

void Dataset::edit()
{
    settle();
    checkActive();
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    if (!canModify())
        throw Error(msg::readOnlyDataset.arg(name()));
    const Row* row = currentRow();
    if (!row) {
        append();
        return;
    }
    buffer_ = *row;
    modified_ = false;
    setState(State::Edit);
}

void Dataset::post()
{
    checkActive();
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    notify(DataEvent::UpdateData);
    for (const auto& f : fields_) {
        if (f->kind() != Field::Kind::Data || !f->isRequired())
            continue;
        const QVariant& v = buffer_.values[size_t(f->index())];
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            throw Error(msg::requiredField.arg(f->name()));
    }
    if (state_ == State::Insert) {
        postRow(nullptr, buffer_);
        calculate(buffer_);
        const int at = std::clamp(insertAt_, 0, int(rows_.size()));
        rows_.insert(rows_.begin() + at, std::make_unique<Row>(buffer_));
        if (at < tailStart_)
            ++tailStart_;
        moveTo(at);
    } else {
        Row* row = rows_[size_t(current_)].get();
        postRow(row, buffer_);
        calculate(buffer_);
        *row = buffer_;
    }
    if (!exhausted_)
        posted_.insert(identity(buffer_));
    joinScope();
    modified_ = false;
    eof_ = false;
    invalidateLookups();
    setState(State::Browse);
    notify(DataEvent::DatasetChanged);
}

void Dataset::cancel()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    buffer_ = Row();
    modified_ = false;
    setState(State::Browse);
    notify(DataEvent::DatasetChanged);
}

void Dataset::remove()
{
    settle();
    checkActive();
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (!canModify())
        throw Error(msg::readOnlyDataset.arg(name()));
    if (state_ == State::Edit)
        cancel();
    // Lines being typed under this record are written first: the books then say whether
    // the record may go.
    for (DataSource* s : std::vector<DataSource*>(sources_))
        s->leavingRecord();
    const Row* row = currentRow();
    if (!row)
        throw Error(msg::noCurrentRecord.arg(name()));
    deleteRow(*row);
    joinScope();
    rows_.erase(rows_.begin() + current_);
    if (current_ < tailStart_)
        --tailStart_;
    if (!ensureRow(current_))
        moveTo(int(rows_.size()) - 1);
    eof_ = rows_.empty();
    invalidateLookups();
    notify(DataEvent::DatasetChanged);
    if (afterScroll)
        afterScroll(*this);
}

// ---- fields --------------------------------------------------------------------------

Field& Dataset::addField(const QString& name, Field::Type type, int size, Field::Kind kind)
{
    checkInactive();
    if (findField(name))
        throw Error(msg::duplicateField.arg(name, this->name()));
    fields_.push_back(std::make_unique<Field>(*this, name, type, size, kind, int(fields_.size())));
    if (!isActive())
        persistentCount_ = int(fields_.size());
    return *fields_.back();
}

std::vector<Field*> Dataset::fields() const
{
    std::vector<Field*> all;
    for (const auto& f : fields_)
        all.push_back(f.get());
    return all;
}

Field* Dataset::findField(const QString& name) const
{
    for (const auto& f : fields_)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field& Dataset::fieldByName(const QString& name) const
{
    if (Field* f = findField(name))
        return *f;
    throw Error(msg::fieldNotFound.arg(name, this->name()));
}

const QVariant& Dataset::valueAt(int index) const
{
    settle();
    static const QVariant none;
    const Row* row = calcRow_;
    if (!row)
        row = (state_ == State::Edit || state_ == State::Insert) ? &buffer_ : currentRow();
    if (!row || index >= int(row->values.size()))
        return none;
    return row->values[size_t(index)];
}

void Dataset::setValueAt(Field& field, const QVariant& value)
{
    if (calcRow_ && field.kind() != Field::Kind::Data) {
        const_cast<Row*>(calcRow_)->values[size_t(field.index())] = field.converted(value);
        return;
    }
    if (state_ != State::Edit && state_ != State::Insert)
        throw Error(msg::notEditing.arg(name()));
    if (field.isReadOnly())
        throw Error(msg::readOnlyField.arg(field.name()));
    buffer_.values[size_t(field.index())] = field.converted(value);
    modified_ = true;
    calculate(buffer_);
    notify(DataEvent::RecordChanged, &field);
}

// ---- filter and lookups ----------------------------------------------------------------

void Dataset::setFilter(const QString& condition)
{
    auto parsed = condition.trimmed().isEmpty() ? nullptr : std::make_unique<FilterExpression>(condition);
    // An open dataset keeps its rows when the new condition names a field it does not have.
    if (parsed && isActive())
        for (const QString& n : parsed->fieldNames())
            if (!findField(n))
                throw Error(msg::filterUnknownField.arg(n));
    filterText_ = condition;
    filterExpr_ = std::move(parsed);
    if (isActive() && filtered_) {
        checkBrowseMode();
        requery(false);
    }
}

void Dataset::setFiltered(bool on)
{
    if (filtered_ == on)
        return;
    filtered_ = on;
    if (isActive()) {
        checkBrowseMode();
        requery(false);
    }
}

void Dataset::invalidateLookups()
{
    lookupIndex_.reset();
}

bool Dataset::readRecord(int recNo, const std::function<void()>& read)
{
    settle();
    if (!isActive() || recNo < 1 || !ensureRow(recNo - 1))
        return false;
    const Row* saved = calcRow_;
    calcRow_ = rows_[size_t(recNo - 1)].get();
    try {
        read();
    } catch (...) {
        calcRow_ = saved;
        throw;
    }
    calcRow_ = saved;
    return true;
}

QVariant Dataset::lookup(const QString& keyFields, const std::vector<QVariant>& keyValues, const QString& resultField)
{
    settle();
    if (!isActive())
        return {};
    if (std::any_of(keyValues.begin(), keyValues.end(), [](const QVariant& v) { return v.isNull(); }))
        return {};
    const QStringList names = splitList(keyFields);
    std::vector<Field*> keys;
    for (const QString& n : names)
        keys.push_back(&fieldByName(n));
    const Field& result = fieldByName(resultField);
    if (!lookupIndex_ || lookupIndex_->keyFields.compare(keyFields, Qt::CaseInsensitive) != 0) {
        fetchAll();
        auto index = std::make_unique<LookupIndex>();
        index->keyFields = keyFields;
        for (int i = 0; i < int(rows_.size()); ++i) {
            std::vector<QVariant> values;
            for (Field* k : keys)
                values.push_back(rows_[size_t(i)]->values[size_t(k->index())]);
            index->rowOf.insert(Values::key(values), i);
        }
        lookupIndex_ = std::move(index);
    }
    const auto found = lookupIndex_->rowOf.constFind(Values::key(keyValues));
    if (found == lookupIndex_->rowOf.constEnd())
        return {};
    return rows_[size_t(*found)]->values[size_t(result.index())];
}

} // namespace data
