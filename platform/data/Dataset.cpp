/*
 * Carries a dataset through opening, reading, moving, editing and closing. Rows come from the
 * statement that rowSource() gives: the window pulls them through Reader, and nextCursorRow()
 * turns fetched columns into a Row, calculates it and applies the filter. An edit works on a copy
 * in buffer_, which post() hands to postRow() before the window takes it; leaving a record goes
 * through checkBrowseMode(), which posts or cancels it first. A dataset opened on demand has state
 * Browse but no rows until settle() runs, so methods that need rows call settle() first. Changes
 * reach controls through the data sources in sources_, and the program through hooks such as
 * afterScroll.
 */
#include "data/Dataset.h"

#include "data/CalculatedFields.h"
#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/Error.h"
#include "data/FilterExpression.h"
#include "data/Messages.h"
#include "data/RowWindow.h"
#include "data/Transaction.h"
#include "data/Values.h"

#include <QStringList>

#include <limits>

namespace data {
namespace {

// Decimal columns share the Float field type with Float and Double, and Blob shares Bytes with
// Binary.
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
    // Reached only by a value that is none of the cases above; such a column is shown as text.
    return Field::Type::String;
}

} // namespace

// The dataset's cursor, as its window of rows reads it.
struct Dataset::Reader : RowWindow::Source {
    explicit Reader(Dataset& dataset) : dataset(dataset) {}
    bool open() override { return dataset.startCursor(); }
    void close() override { dataset.closeCursor(); }
    std::unique_ptr<Row> next() override { return dataset.nextCursorRow(); }
    bool skip() override { return dataset.skipCursorRow(); }
    QString identity(const Row& row) const override { return dataset.identity(row); }

    // The dataset owns its Reader, so this reference holds for as long as the Reader exists.
    Dataset& dataset;
};

// The window is built on *reader_, so the class has to declare reader_ before window_: members are
// initialised in the order of their declaration, whatever order this list has.
Dataset::Dataset(QObject* owner)
    : QObject(owner), reader_(std::make_unique<Reader>(*this)), window_(std::make_unique<RowWindow>(*reader_)),
      calculated_(std::make_unique<CalculatedFields>(*this))
{
}

Dataset::~Dataset()
{
    // The scoped transaction holds callbacks that capture this object; they are withdrawn before
    // it goes.
    leaveScope();
    // Every source forgets the dataset before any of them is notified, so a listener that asks its
    // source for the dataset gets null and not an object half destroyed.
    for (DataSource* s : sources_)
        s->dataset_ = nullptr;
    for (DataSource* s : std::vector<DataSource*>(sources_))
        s->notify(DataEvent::ActiveChanged);
}

// Looks the connection up by name at each call, because another one may be open under that name by
// now. The closing signal is then followed on the new connection and no longer on the old one.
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
        // A pending edit is posted if it can be. A refusal must not keep the connection from
        // closing, so the edit is then dropped; cancel() does nothing when the refusal came from a
        // detail dataset and no edit is pending here.
        try {
            checkBrowseMode();
        } catch (const Error&) {
            cancel();
        }
        discard();
    }
    // Done for a closed dataset too, which may still hold a statement prepared on this attachment.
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
    // Walks a copy of the list, so that a listener which links or unlinks a source while it hears
    // the event does not upset the loop.
    for (DataSource* s : std::vector<DataSource*>(sources_))
        s->notify(event, field);
}

// Used for the steps between Browse, Edit and Insert. Opening and closing write state_ directly
// and send ActiveChanged instead.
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
    // Runs while the dataset still counts as closed: bindFields() may add fields, which addField()
    // refuses on an open dataset. An error here also leaves the state Inactive.
    openCursor(true);
    state_ = State::Browse;
    moveTo(window_->hold(0, RowWindow::Reach::Move));
    bof_ = true;
    // With no rows both bof_ and eof_ are true, so a loop that runs until eof() does not start.
    eof_ = !currentRow();
    notify(DataEvent::ActiveChanged);
    if (afterScroll)
        afterScroll(*this);
}

// Opens without reading a row: openCursor(false) sets waiting_, and the first call that needs
// rows, such as eof() or a field's value, reads them through settle(). Until then afterScroll has
// not run either.
void Dataset::openOnDemand()
{
    if (isActive())
        return;
    openCursor(false);
    state_ = State::Browse;
    notify(DataEvent::ActiveChanged);
}

// Does the reading that openOnDemand() put off, and costs one test afterwards. It is const because
// getters such as eof() and valueAt() trigger it. ActiveChanged was sent at opening, so no event
// is sent here.
void Dataset::settle() const
{
    if (!waiting_)
        return;
    auto* self = const_cast<Dataset*>(this);
    // Cleared before anything is read: calculating a row or running afterScroll may ask for
    // values, and valueAt() calls settle() again, which would otherwise start over without end.
    self->waiting_ = false;
    self->window_->open();
    self->moveTo(window_->hold(0, RowWindow::Reach::Move));
    self->bof_ = true;
    self->eof_ = !currentRow();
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
    // Throws when the pending record or a detail's is refused; the dataset then stays open.
    checkBrowseMode();
    discard();
}

// Closes without posting anything. Callers deal with a pending edit first, as close() and
// connectionClosing() do.
void Dataset::discard()
{
    leaveScope();
    waiting_ = false;
    window_->clear();
    bof_ = eof_ = true;
    state_ = State::Inactive;
    dropDefaultFields();
    calculated_->forgetIndex();
    notify(DataEvent::ActiveChanged);
}

void Dataset::dropDefaultFields()
{
    fields_.resize(size_t(persistentCount_));
    columns_.clear();
    columnField_.clear();
}

// Prepares reading for open(), openOnDemand() and requery(). With now the window opens at once;
// without it waiting_ is set, and the caller either leaves the reading to settle() or clears the
// flag and reads the rows itself.
void Dataset::openCursor(bool now)
{
    RowSource source = rowSource();
    if (!source.statement)
        throw Error(msg::datasetWithoutRows.arg(name()));
    // A requery finds columnField_ filled and keeps the binding made at opening, so the fields
    // that controls point at stay the same.
    if (fields_.size() == size_t(persistentCount_) && columnField_.empty())
        bindFields(source.statement->outputs(), source.hiddenColumns);
    connection_ = &connection();
    hiddenColumns_ = source.hiddenColumns;
    // Kept for reading again the rows the window let go, with the values it opened with.
    source_ = source;
    if (now)
        window_->open();
    else
        waiting_ = true;
    if (filtered_ && !filterText_.trimmed().isEmpty() && !filterExpr_)
        filterExpr_ = std::make_unique<FilterExpression>(filterText_);
    // A condition set while the dataset was closed could not be checked against its fields, so its
    // names are checked here, even when filtering is switched off.
    if (filterExpr_)
        for (const QString& n : filterExpr_->fieldNames())
            if (!findField(n))
                throw Error(msg::filterUnknownField.arg(n));
}

// Starts the statement from its first row again, with the parameters kept in source_. Returns
// false when the source is marked noRows: no cursor is opened then, and nextCursorRow() gives null
// at once.
bool Dataset::startCursor()
{
    closeCursor();
    Connection& c = *connection_;
    if (!source_.noRows)
        cursor_ = oneView_ ? c.readOnOneView(*source_.statement, source_.params)
                           : source_.statement->openCursor(c.readTransaction(), source_.params);
    joinScope();
    return cursor_ != nullptr;
}

void Dataset::joinScope()
{
    Transaction* scoped = connection_ ? connection_->scopedTransaction() : nullptr;
    if (!scoped)
        return;
    // A cursor of the scope ends with it: its remaining rows are counted, and read again
    // through a new cursor when reached. Rows read or written through the scope are read
    // again once it is undone: what was shown from it is no longer in the books.
    scoped->onEnd(this, [this] { window_->finish(); }, [this] {
        // A record being edited or inserted is left as it is, since requery() may change the
        // current row under the buffer.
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
        // Moved out first, so that cursor_ is already null if close() throws, and the cursor is
        // destroyed at the end of this block either way.
        auto cursor = std::move(cursor_);
        try {
            cursor->close();
        } catch (const Error&) {
            // A cursor the engine already ended leaves nothing to close.
        }
    }
}

// Fills columnField_, which gives for each column the index of its field, or -1. Without Data
// fields of its own the dataset gets one for each visible column; otherwise columns are matched to
// its fields by name, extra columns are ignored and a Data field without a column is an error.
// With one hidden column followed by A and B, made as fields 0 and 1, the result is -1, 0, 1.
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
        // A calculated field of the same name keeps its own value: the column stays at -1 and is
        // not read into it.
        if (f && f->kind() == Field::Kind::Data)
            columnField_[i] = f->index();
    }
    if (makeFields)
        return;
    for (const auto& f : fields_) {
        if (f->kind() == Field::Kind::Data
            && std::find(columnField_.begin(), columnField_.end(), f->index()) == columnField_.end()) {
            // Emptied so that the next open binds again; a filled columnField_ would make
            // openCursor() take this failed binding for a finished one.
            columnField_.clear();
            throw Error(msg::fieldNotFound.arg(f->name(), name()));
        }
        if (f->kind() == Field::Kind::Data)
            describeField(*f);
    }
}

// Gives the next row that passes the filter, or null at the end, where the cursor is closed.
// Values are placed by field index, not by column order, and the slots of calculated fields stay
// empty until accepts() fills them.
std::unique_ptr<Row> Dataset::nextCursorRow()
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
        // Column 0 is a hidden one here, so its columnField_ is -1 and the loop above has not
        // moved its value away.
        if (hiddenColumns_ > 0)
            row->rowKey = scratch_[0];
        if (!accepts(*row))
            continue;
        return row;
    }
    return nullptr;
}

// Passes over one row of the result for the window. With a filter the row has to be built and
// calculated in full to know whether it counts; without one a plain fetch is enough.
bool Dataset::skipCursorRow()
{
    // Without a filter, every row of the cursor counts.
    if (filtered_ && filterExpr_)
        return nextCursorRow() != nullptr;
    if (cursor_ && cursor_->fetch(scratch_))
        return true;
    closeCursor();
    return false;
}

// Built from the Data fields alone, leaving out calculated values and the hidden key. Two rows
// that agree in all their Data fields therefore share one identity.
QString Dataset::identity(const Row& row) const
{
    std::vector<QVariant> values;
    for (const auto& f : fields_)
        if (f->kind() == Field::Kind::Data)
            values.push_back(row.values[size_t(f->index())]);
    return Values::key(values);
}

int Dataset::windowRows() const
{
    return window_->windowRows();
}

void Dataset::setWindowRows(int rows)
{
    window_->setWindowRows(rows);
}

bool Dataset::accepts(Row& row)
{
    // Comes before the filter, whose condition may name a calculated field.
    calculate(row);
    if (!filtered_ || !filterExpr_)
        return true;
    bool ok = false;
    // While on() runs, valueAt() answers from this row and not from the current one, so the
    // condition can read ordinary fields although the row is not in the window yet.
    calculated_->on(row, [&] { ok = filterExpr_->matches([this](const QString& n) { return fieldByName(n).value(); }); });
    return ok;
}

void Dataset::calculate(Row& row)
{
    calculated_->calculate(row, fields_);
}

// ---- navigation ----------------------------------------------------------------------

const Row* Dataset::currentRow() const
{
    return window_->currentRow();
}

// Keeps a copy of the row and not a pointer, because the window may let the row go during the move
// that follows.
Dataset::Place Dataset::place() const
{
    const Row* row = currentRow();
    return {window_->positionOf(window_->current()), row ? std::optional<Row>(*row) : std::nullopt};
}

// Position alone is not enough, as another row may have come to stand at the same number; the
// identities are compared only when the positions agree.
bool Dataset::samePlace(const Place& a, const Place& b) const
{
    if (a.position != b.position)
        return false;
    const auto id = [this](const Place& p) { return p.row ? identity(*p.row) : QString(); };
    return id(a) == id(b);
}

void Dataset::moveTo(int index)
{
    window_->setCurrent(index);
}

bool Dataset::isEmpty() const
{
    settle();
    // A record being typed into an otherwise empty dataset counts, so the dataset is not empty
    // during Insert.
    return window_->isEmpty() && state_ != State::Insert;
}

void Dataset::first()
{
    settle();
    checkActive();
    checkBrowseMode();
    // Taken after checkBrowseMode(), since posting a record can itself change the place.
    const Place before = place();
    moveTo(window_->hold(0, RowWindow::Reach::Move));
    bof_ = true;
    eof_ = !currentRow();
    // Sent even if the first row was current already; afterScroll, in contrast, runs only when the
    // place differs.
    notify(DataEvent::Scrolled);
    if (afterScroll && !samePlace(before, place()))
        afterScroll(*this);
}

void Dataset::last()
{
    settle();
    checkActive();
    checkBrowseMode();
    const Place before = place();
    moveTo(window_->holdLast());
    eof_ = true;
    bof_ = !currentRow();
    notify(DataEvent::Scrolled);
    if (afterScroll && !samePlace(before, place()))
        afterScroll(*this);
}

// Moves by distance rows and stops at either end. On the last of three rows, moveBy(1) gets a
// negative index: eof_ becomes true, holdLast() gives the same row, and neither Scrolled nor
// afterScroll follows. Going back, bof_ is true as soon as the first row is reached, whereas
// reaching the last row going forward does not set eof_. A distance of 0 still posts or cancels a
// pending edit.
void Dataset::moveBy(int distance)
{
    settle();
    checkActive();
    checkBrowseMode();
    if (distance == 0)
        return;
    const Place before = place();
    int index = window_->step(distance);
    if (distance > 0) {
        bof_ = false;
        eof_ = index < 0;
        if (index < 0)
            index = window_->holdLast();
    } else {
        eof_ = index < 0;
        bof_ = window_->positionOf(index) <= 0;
    }
    moveTo(index);
    if (!samePlace(before, place())) {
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
    return window_->recordCount();
}

int Dataset::recNo() const
{
    settle();
    // Positions count from 0 and record numbers from 1. During Insert the number is that of the
    // place the new record will take.
    return window_->positionOf(state_ == State::Insert ? window_->newPlace() : window_->current()) + 1;
}

// Numbers outside the rows lead to the nearest end. With five rows, setRecNo(9) looks for position
// 8, finds none, sets eof_ and stands on the last row; setRecNo(0) has target -1, reads position 0
// and sets bof_.
void Dataset::setRecNo(int recNo)
{
    settle();
    checkActive();
    checkBrowseMode();
    const int target = recNo - 1;
    if (target == window_->positionOf(window_->current()))
        return;
    const Place before = place();
    int index = window_->hold(std::max(target, 0), RowWindow::Reach::Move);
    eof_ = index < 0;
    if (index < 0)
        index = window_->holdLast();
    bof_ = target <= 0;
    moveTo(index);
    if (!samePlace(before, place())) {
        notify(DataEvent::Scrolled);
        if (afterScroll)
            afterScroll(*this);
    }
}

void Dataset::refresh()
{
    checkActive();
    checkBrowseMode();
    requery(true);
}

// Reads the rows again, for refresh(), a changed filter or an undone transaction. With
// keepPosition the record shown is looked for again; otherwise the dataset starts at its first
// row. DatasetChanged and afterScroll follow in both cases, even if the same record is current.
void Dataset::requery(bool keepPosition)
{
    waiting_ = false;
    calculated_->forgetIndex();
    if (keepPosition) {
        // The statement as it stands now, the record shown found again by its identity.
        openCursor(false);
        // openCursor(false) has just set the flag, but reread() does the reading here. Left set,
        // it would make the next settle() open the window again and jump to the first row.
        waiting_ = false;
        window_->reread();
    } else {
        window_->clear();
        openCursor(true);
        moveTo(window_->hold(0, RowWindow::Reach::Move));
    }
    bof_ = window_->positionOf(window_->current()) <= 0;
    eof_ = !currentRow();
    notify(DataEvent::DatasetChanged);
    if (afterScroll)
        afterScroll(*this);
}

// ---- editing -------------------------------------------------------------------------

bool Dataset::canModify() const
{
    return true;
}

namespace {

// A hook that is not set gives an empty reason, which means not locked.
QString lockReason(const std::function<QString()>& lock)
{
    return lock ? lock() : QString();
}

} // namespace

bool Dataset::canInsertRecord() const
{
    return canModify() && lockReason(lockedRows).isEmpty();
}

bool Dataset::canModifyRecord() const
{
    return canInsertRecord() && lockReason(lockedRecord).isEmpty();
}

// Throws the reason itself as the error text. The lock on all rows is asked first; the one on the
// current record is asked only where that record is to be changed, so it does not keep a new one
// from being added.
void Dataset::checkUnlocked(bool currentRecord) const
{
    if (!canModify())
        throw Error(msg::readOnlyDataset.arg(name()));
    QString reason = lockReason(lockedRows);
    if (reason.isEmpty() && currentRecord)
        reason = lockReason(lockedRecord);
    if (!reason.isEmpty())
        throw Error(reason);
}

// Must succeed before the dataset leaves its record. An error from post() passes through to the
// caller, which then does not move, and the record stays in Edit or Insert with what was typed.
void Dataset::checkBrowseMode()
{
    if (state_ == State::Edit || state_ == State::Insert) {
        // What is still in the controls belongs to the record: it decides post or cancel.
        updateRecord();
        // updateRecord() may have set modified_ just now, as controls write their text back
        // through setValueAt(); asked earlier, the flag would miss the last thing typed.
        if (modified_)
            post();
        else
            cancel();
    }
    // The details' pending rows go before this record does: a refused one stops the move here.
    for (DataSource* s : std::vector<DataSource*>(sources_))
        s->leavingRecord();
}

void Dataset::startNewRow(int at, bool inOrder)
{
    settle();
    checkActive();
    checkBrowseMode();
    checkUnlocked(false);
    window_->setNewPlace(at);
    newInOrder_ = inOrder;
    buffer_ = Row();
    buffer_.values.resize(fields_.size());
    for (const auto& f : fields_)
        if (f->kind() == Field::Kind::Data && !f->defaultValue().isNull())
            buffer_.values[size_t(f->index())] = f->converted(f->defaultValue());
    initNewRow(buffer_);
    modified_ = false;
    // Comes before afterInsert, because setValueAt() refuses values outside Edit and Insert, and
    // valueAt() reads buffer_ only in those states.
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
    // startNewRow() does this as well, but window_->size() is worked out before that call and has
    // to count a record posted here.
    checkBrowseMode();
    // The new record goes after every row: among those the user appended, which the rows
    // of the cursor not read yet come before.
    startNewRow(window_->size(), false);
}

// With no current row the index is negative and the new record goes to place 0.
void Dataset::insert()
{
    // Typed where the user stands, the record then takes its place among the others, as
    // the books will show it: a new entry among the entries by their numbers.
    startNewRow(std::max(window_->current(), 0), true);
}

// Finds where a new row belongs among the held ones, comparing the order fields in turn,
// ascending. For a new 30 among 10, 20 and 40, the test below is true for 40 alone. A row equal in
// all keys does not count as coming after, so the new one follows its equals. post() takes a
// negative result as no place found.
int Dataset::orderedPlace(const Row& row)
{
    std::vector<int> keys;
    for (const QString& n : orderFieldNames())
        keys.push_back(fieldByName(n).index());
    // Whether a held row comes after row; the books put nulls first.
    const auto after = [&](const Row& held) {
        for (int k : keys) {
            const QVariant& a = held.values[size_t(k)];
            const QVariant& b = row.values[size_t(k)];
            if (a.isNull() || b.isNull()) {
                // One null decides: the held row comes after only if the new row's value is the
                // null one. Two nulls are a tie, and the next key decides.
                if (a.isNull() != b.isNull())
                    return b.isNull();
                continue;
            }
            const QPartialOrdering order = QVariant::compare(a, b);
            if (order == QPartialOrdering::Greater)
                return true;
            if (order == QPartialOrdering::Less)
                return false;
        }
        return false;
    };
    return window_->orderedPlace(after);
}

// Starts editing the current record, or a new one if there is none. Calling it again during an
// edit changes nothing.
void Dataset::edit()
{
    settle();
    checkActive();
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    checkUnlocked(true);
    const Row* row = currentRow();
    if (!row) {
        append();
        return;
    }
    // Two copies are made: buffer_ takes the changes, while original_ stays as read, for
    // oldValueAt() and for postRow().
    buffer_ = *row;
    original_ = *row;
    modified_ = false;
    setState(State::Edit);
}

void Dataset::updateRecord()
{
    if (state_ == State::Edit || state_ == State::Insert)
        notify(DataEvent::UpdateData);
}

// Writes the record and returns to Browse. An error from the checks, from beforePost or from
// postRow() leaves the state and the buffer as they are, so the user can correct the record and
// post again.
void Dataset::post()
{
    checkActive();
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    updateRecord();
    for (const auto& f : fields_) {
        if (f->kind() != Field::Kind::Data || !f->isRequired())
            continue;
        const QVariant& v = buffer_.values[size_t(f->index())];
        // An empty text counts as missing, but 0 or a text of blanks does not. This runs before
        // beforePost, so that hook cannot supply a required value.
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            throw Error(msg::requiredField.arg(f->displayLabel()));
    }
    if (beforePost)
        beforePost(*this);
    if (state_ == State::Insert) {
        // Found before it is written, so that the rows read on for it cannot hold it already.
        // Past them, its place is among those not read yet: it stays where it was put.
        const int place = newInOrder_ && !orderFieldNames().isEmpty() ? orderedPlace(buffer_) : -1;
        postRow(nullptr, buffer_);
        calculate(buffer_);
        if (place >= 0)
            window_->setNewPlace(place);
        window_->insert(buffer_);
    } else {
        // The row as it was read when the edit began is the one changed, wherever the
        // window has read it again since.
        postRow(&original_, buffer_);
        calculate(buffer_);
        window_->replace(window_->current(), buffer_);
    }
    // The cursor may have been opened before the scoped transaction began. Joining now makes sure
    // the row is read again if the transaction is undone.
    joinScope();
    modified_ = false;
    eof_ = false;
    setState(State::Browse);
    notify(DataEvent::DatasetChanged);
}

// Drops the buffer and shows the window's current row again; the window's own rows were never
// touched by the edit.
void Dataset::cancel()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    buffer_ = Row();
    window_->setNewPlace(-1);
    modified_ = false;
    setState(State::Browse);
    notify(DataEvent::DatasetChanged);
}

void Dataset::remove()
{
    settle();
    checkActive();
    // A record not posted yet is not in the books, so dropping the buffer is the whole removal.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    checkUnlocked(true);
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
    // The books come first: if they refuse, the error leaves the row in the window.
    deleteRow(*row);
    joinScope();
    eof_ = window_->erase(window_->current()) < 0;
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
    // A field's index is its position in fields_ and also the slot of its value in Row::values, so
    // the order of fields must not change while rows are held.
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

// Ignores case, so the names "Code" and "CODE" mean the same field and cannot both be added.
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

// Chooses the row in this order: the one being calculated, filtered or read by readRecord(), then
// the edit buffer, then the current row. The result refers into that row, so it must be copied if
// it is to outlast a move or a change.
const QVariant& Dataset::valueAt(int index) const
{
    settle();
    // Gives the reference something lasting to point at when there is no row or no such slot.
    static const QVariant none;
    const Row* row = calculated_->row();
    if (!row)
        row = (state_ == State::Edit || state_ == State::Insert) ? &buffer_ : currentRow();
    if (!row || index >= int(row->values.size()))
        return none;
    return row->values[size_t(index)];
}

// Gives the value from before the edit, and an empty one in any state but Edit: a new record has
// no earlier values.
QVariant Dataset::oldValueAt(int index) const
{
    if (state_ != State::Edit || index >= int(original_.values.size()))
        return {};
    return original_.values[size_t(index)];
}

void Dataset::setValueAt(Field& field, const QVariant& value)
{
    // A calculation stores its results here without an edit under way; this neither marks the
    // record modified nor notifies anyone.
    if (calculated_->row() && field.kind() != Field::Kind::Data) {
        calculated_->set(field.index(), field.converted(value));
        return;
    }
    if (state_ != State::Edit && state_ != State::Insert)
        throw Error(msg::notEditing.arg(name()));
    if (field.isReadOnly())
        throw Error(msg::readOnlyField.arg(field.displayLabel()));
    buffer_.values[size_t(field.index())] = field.converted(value);
    modified_ = true;
    // Calculated fields are brought up to date before the event, so that a listener reading them
    // sees values that fit the new one.
    calculate(buffer_);
    notify(DataEvent::RecordChanged, &field);
}

// ---- filter and lookups ----------------------------------------------------------------

void Dataset::setFilter(const QString& condition)
{
    // Parsed and checked before anything is stored, so an error leaves the earlier filter in
    // force. A blank condition gives no expression, and accepts() then lets every row pass.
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

// Runs read with the fields answering from record recNo, counted from 1, while the current record
// stays where it is and no event is sent. Returns false without calling read if the dataset is
// closed or has no such record.
bool Dataset::readRecord(int recNo, const std::function<void()>& read)
{
    settle();
    if (!isActive() || recNo < 1)
        return false;
    const int index = window_->hold(recNo - 1, RowWindow::Reach::Read);
    if (index < 0)
        return false;
    calculated_->on(window_->row(index), read);
    return true;
}

// Gives resultField from a row whose keyFields match keyValues, in the order named. A closed
// dataset, a null among the key values or no match gives an empty value; an unknown field name is
// an error.
QVariant Dataset::lookup(const QString& keyFields, const std::vector<QVariant>& keyValues, const QString& resultField)
{
    settle();
    if (!isActive())
        return {};
    if (std::any_of(keyValues.begin(), keyValues.end(), [](const QVariant& v) { return v.isNull(); }))
        return {};
    std::vector<const Field*> keys;
    for (const QString& n : Field::names(keyFields))
        keys.push_back(&fieldByName(n));
    const Field& result = fieldByName(resultField);
    const int found = calculated_->find(*window_, keyFields, keys, keyValues);
    if (found < 0)
        return {};
    return window_->row(found).values[size_t(result.index())];
}

} // namespace data
