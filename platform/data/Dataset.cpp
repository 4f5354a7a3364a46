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

#include <limits>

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
    moveTo(hold(0, Reach::Move));
    bof_ = true;
    eof_ = current_ < 0;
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
    self->startCursor();
    self->moveTo(self->hold(0, Reach::Move));
    self->bof_ = true;
    self->eof_ = current_ < 0;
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
    base_ = 0;
    tailStart_ = 0;
    counted_ = -1;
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
    // Kept for reading again the rows the window let go, with the values it opened with.
    source_ = source;
    base_ = 0;
    if (now)
        startCursor();
    else
        waiting_ = true;
    if (filtered_ && !filterText_.trimmed().isEmpty() && !filterExpr_)
        filterExpr_ = std::make_unique<FilterExpression>(filterText_);
    if (filterExpr_)
        for (const QString& n : filterExpr_->fieldNames())
            if (!findField(n))
                throw Error(msg::filterUnknownField.arg(n));
}

void Dataset::startCursor()
{
    Connection& c = *connection_;
    if (!source_.noRows)
        cursor_ = oneView_ ? c.readOnOneView(*source_.statement, source_.params)
                           : source_.statement->openCursor(c.readTransaction(), source_.params);
    joinScope();
    counted_ = cursor_ ? -1 : 0;
}

void Dataset::joinScope()
{
    Transaction* scoped = connection_ ? connection_->scopedTransaction() : nullptr;
    if (!scoped)
        return;
    // A cursor of the scope ends with it: its remaining rows are counted, and read again
    // through a new cursor when reached. Rows read or written through the scope are read
    // again once it is undone: what was shown from it is no longer in the books.
    scoped->onEnd(this, [this] { finishCursor(); }, [this] {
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

std::unique_ptr<Dataset::Row> Dataset::nextCursorRow()
{
    while (cursor_) {
        if (!cursor_->fetch(scratch_)) {
            closeCursor();
            return nullptr;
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
        return row;
    }
    return nullptr;
}

bool Dataset::skipOne()
{
    // Without a filter or rows of its own to leave out, every row of the cursor counts.
    if ((filtered_ && filterExpr_) || !posted_.isEmpty())
        return nextCursorRow() != nullptr;
    if (cursor_ && cursor_->fetch(scratch_))
        return true;
    closeCursor();
    return false;
}

bool Dataset::fetchOne()
{
    if (!cursor_)
        return false;
    std::unique_ptr<Row> row = nextCursorRow();
    if (!row) {
        counted_ = base_ + tailStart_;
        return false;
    }
    const int at = tailStart_;
    const int held = int(rows_.size());
    rows_.insert(rows_.begin() + at, std::move(row));
    ++tailStart_;
    // A current row the user appended moves down; a current place past the held rows
    // (the last one was just deleted) is the one this row fills. So does a record being
    // added among those the user appended.
    if (current_ >= at && current_ < held)
        ++current_;
    if (state_ == State::Insert && insertAt_ >= at)
        ++insertAt_;
    return true;
}

void Dataset::finishCursor()
{
    if (!cursor_)
        return;
    // Rows just ahead of the current record are kept, as far as the window goes: a small
    // table stays whole.
    while (tailStart_ - std::max(current_, 0) < windowRows_ && fetchOne()) {
    }
    if (!cursor_)
        return;
    int records = base_ + tailStart_;
    while (skipOne())
        ++records;
    counted_ = records;
}

int Dataset::tailAt() const
{
    // Until the cursor's end is known, the rows the user appended follow those read so far.
    return counted_ >= 0 ? counted_ : base_ + tailStart_;
}

int Dataset::absOf(int index) const
{
    if (index < 0)
        return -1;
    return index < tailStart_ ? base_ + index : tailAt() + index - tailStart_;
}

int Dataset::hold(int at, Reach reach)
{
    if (at < 0)
        return -1;
    // Going back before the window, or on past what a count passed over, reads the cursor
    // again from the start. The new window ends at the record, leaving room behind it for
    // stepping back; a read also keeps the current record (and a new one's place) held.
    const auto readAgain = [&] {
        int start = std::max(0, at + 1 - windowRows_);
        int end = at + 1;
        if (reach == Reach::Read)
            for (int index : {current_, state_ == State::Insert ? insertAt_ : -1}) {
                if (index < 0)
                    continue;
                if (index < tailStart_) {
                    start = std::min(start, base_ + index);
                    end = std::max(end, base_ + index + 1);
                } else if (counted_ < 0) {
                    end = std::max(end, base_ + tailStart_);
                }
            }
        reread(start, end);
    };
    if (at < base_)
        readAgain();
    for (;;) {
        if (at < base_ + tailStart_)
            return at - base_;
        // Around a row the user appended, the records are those held: reading on would put
        // the cursor's next rows before it.
        const bool nearAppended = (state_ == State::Insert ? insertAt_ : current_) >= tailStart_;
        if (cursor_ && !(nearAppended && at >= tailAt())) {
            if (fetchOne() && reach == Reach::Move)
                moveTo(tailStart_ - 1);  // the current record goes along, so what is behind can go
            continue;
        }
        const int inTail = at - tailAt();
        if (inTail >= 0)
            return inTail < int(rows_.size()) - tailStart_ ? tailStart_ + inTail : -1;
        readAgain();
    }
}

int Dataset::holdLast()
{
    hold(std::numeric_limits<int>::max(), Reach::Move);
    finishCursor();  // from a row the user appended, the rows before it are passed over
    const int records = tailAt() + int(rows_.size()) - tailStart_;
    return records > 0 ? hold(records - 1, Reach::Move) : -1;
}

void Dataset::holdAll()
{
    if (base_ > 0 || (!cursor_ && counted_ > base_ + tailStart_))
        reread(0, std::numeric_limits<int>::max());
    while (fetchOne()) {
    }
}

void Dataset::reread(int start, int end)
{
    // Where the current record and a new record's place are: a record number, or a place
    // among the rows the user appended, which stay as they are.
    struct Spot {
        bool appended;
        int at;
    };
    const auto spotOf = [this](int index) {
        return index >= tailStart_ ? Spot{true, index - tailStart_} : Spot{false, absOf(index)};
    };
    const auto indexOf = [this](Spot s) {
        if (s.appended)
            return tailStart_ + s.at;
        return s.at >= base_ && s.at < base_ + tailStart_ ? s.at - base_ : -1;
    };
    const Spot current = spotOf(current_);
    const Spot inserting = spotOf(insertAt_);
    const int counted = counted_;
    closeCursor();
    rows_.erase(rows_.begin(), rows_.begin() + tailStart_);
    tailStart_ = 0;
    current_ = insertAt_ = -1;
    invalidateLookups();
    // The new cursor shows the rows this dataset wrote in their place, except those it
    // appended, which it keeps at the end.
    posted_.clear();
    for (const auto& row : rows_)
        posted_.insert(identity(*row));
    startCursor();
    base_ = 0;
    while (base_ < start && skipOne())
        ++base_;
    if (cursor_)
        counted_ = counted;
    else
        counted_ = base_;
    while (base_ + tailStart_ < end && fetchOne()) {
    }
    current_ = indexOf(current);
    if (state_ == State::Insert)
        insertAt_ = indexOf(inserting);
}

void Dataset::trim()
{
    // Rows far behind the current record go, many at a time so that each costs little.
    int keep = std::min(current_, tailStart_);
    if (state_ == State::Insert)
        keep = std::min(keep, insertAt_);
    const int drop = keep - windowRows_;
    if (drop < windowRows_)
        return;
    rows_.erase(rows_.begin(), rows_.begin() + drop);
    base_ += drop;
    tailStart_ -= drop;
    current_ -= drop;
    if (state_ == State::Insert)
        insertAt_ -= drop;
    invalidateLookups();
}

void Dataset::setWindowRows(int rows)
{
    windowRows_ = std::max(rows, 1);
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
    trim();
}

bool Dataset::isEmpty() const
{
    settle();
    return rows_.empty() && !cursor_ && counted_ <= 0 && state_ != State::Insert;
}

void Dataset::first()
{
    settle();
    checkActive();
    checkBrowseMode();
    const int before = absOf(current_);
    moveTo(hold(0, Reach::Move));
    bof_ = true;
    eof_ = current_ < 0;
    notify(DataEvent::Scrolled);
    if (afterScroll && before != absOf(current_))
        afterScroll(*this);
}

void Dataset::last()
{
    settle();
    checkActive();
    checkBrowseMode();
    const int before = absOf(current_);
    moveTo(holdLast());
    eof_ = true;
    bof_ = current_ < 0;
    notify(DataEvent::Scrolled);
    if (afterScroll && before != absOf(current_))
        afterScroll(*this);
}

void Dataset::moveBy(int distance)
{
    settle();
    checkActive();
    checkBrowseMode();
    if (distance == 0)
        return;
    // What follows a row the user appended comes after every cursor record.
    if (distance > 0 && current_ >= tailStart_)
        finishCursor();
    const int before = absOf(current_);
    const int target = before + distance;
    int index = -1;
    if (distance > 0) {
        bof_ = false;
        index = hold(target, Reach::Move);
        eof_ = index < 0;
        if (index < 0)
            index = holdLast();
    } else {
        index = hold(std::max(target, 0), Reach::Move);
        eof_ = index < 0;
        bof_ = target <= 0;
    }
    moveTo(index);
    if (before != absOf(current_)) {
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
    finishCursor();
    return tailAt() + int(rows_.size()) - tailStart_;
}

int Dataset::recNo() const
{
    settle();
    return absOf(state_ == State::Insert ? insertAt_ : current_) + 1;
}

void Dataset::setRecNo(int recNo)
{
    settle();
    checkActive();
    moveBy(recNo - 1 - absOf(current_));
}

void Dataset::refresh()
{
    checkActive();
    checkBrowseMode();
    requery(true);
}

void Dataset::requery(bool keepPosition)
{
    const int keep = keepPosition ? std::max(absOf(current_), 0) : 0;
    closeCursor();
    rows_.clear();
    posted_.clear();
    tailStart_ = 0;
    current_ = -1;
    invalidateLookups();
    waiting_ = false;
    openCursor(true);
    int index = hold(keep, Reach::Move);
    if (index < 0)
        index = holdLast();
    moveTo(index);
    bof_ = absOf(current_) <= 0;
    eof_ = current_ < 0;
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
    // A record whose start failed (its number could not be drawn) is not left half made
    // for the user to type into and post in vain.
    try {
        if (afterInsert)
            afterInsert(*this);
    } catch (...) {
        cancel();
        throw;
    }
    // What the program put in (a drawn number, a default) is not the user's: a record
    // left with only that is cancelled, never posted.
    modified_ = false;
}

void Dataset::append()
{
    settle();
    checkActive();
    checkBrowseMode();
    // The new record goes after every row: among those the user appended, which the rows
    // of the cursor not read yet come before.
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
    if (beforePost)
        beforePost(*this);
    if (state_ == State::Insert) {
        postRow(nullptr, buffer_);
        calculate(buffer_);
        const int at = std::clamp(insertAt_, 0, int(rows_.size()));
        rows_.insert(rows_.begin() + at, std::make_unique<Row>(buffer_));
        if (at < tailStart_) {
            ++tailStart_;
            if (counted_ >= 0)
                ++counted_;
        }
        moveTo(at);
    } else {
        Row* row = rows_[size_t(current_)].get();
        postRow(row, buffer_);
        calculate(buffer_);
        *row = buffer_;
    }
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
    if (beforeDelete)
        beforeDelete(*this);
    deleteRow(*row);
    joinScope();
    const int at = absOf(current_);
    const bool appended = current_ >= tailStart_;
    rows_.erase(rows_.begin() + current_);
    int index = std::min(current_, int(rows_.size()) - 1);
    if (!appended) {
        current_ = -1;
        --tailStart_;
        if (counted_ > 0)
            --counted_;
        // The record after it takes its place, or the last one when it was the last.
        index = hold(at, Reach::Move);
        if (index < 0)
            index = holdLast();
    }
    moveTo(index);
    eof_ = current_ < 0;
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

QVariant Dataset::oldValueAt(int index) const
{
    const Row* row = state_ == State::Edit ? currentRow() : nullptr;
    if (!row || index >= int(row->values.size()))
        return {};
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
    if (!isActive() || recNo < 1)
        return false;
    const int index = hold(recNo - 1, Reach::Read);
    if (index < 0)
        return false;
    const Row* saved = calcRow_;
    calcRow_ = rows_[size_t(index)].get();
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
        // A dataset used for lookups holds all its rows: they are few.
        holdAll();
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
