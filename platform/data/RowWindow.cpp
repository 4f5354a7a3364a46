#include "data/RowWindow.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>

namespace data {
namespace {

// What readOn gives for a record the cursor passed over while counting: it is read again.
constexpr int passedOver = -2;

} // namespace

// The rows held before the cursor opens anew, to find where they stand in the books now.
struct RowWindow::Landmarks {
    Landmarks(const RowWindow& window, int end)
        : metAt(size_t(end), -1), currentIdentity(window.source_.identity(window.row(window.current_))),
          current(window.current_), position(window.positionOf(window.current_)), counted(window.counted_)
    {
        for (int i = 0; i < end; ++i)
            if (i != current)
                indexOf.insert(window.source_.identity(window.row(i)), i);
    }

    // Notes where a record of the books stands when it is one of the rows held.
    void meet(const QString& identity, int at)
    {
        if (identity == currentIdentity) {
            if (matched < 0 || std::abs(at - position) < std::abs(matched - position))
                matched = at;
            return;
        }
        const auto found = indexOf.constFind(identity);
        if (found != indexOf.constEnd() && metAt[size_t(*found)] < 0)
            metAt[size_t(*found)] = at;
    }

    // The current record is found for good: no row like it can come nearer its old place.
    bool settled(int at) const { return matched >= 0 && at - position >= position - matched; }

    // Where the current record stands now: where it was met; when it was not, just before
    // the nearest row held after it that was, or just after the nearest one before it.
    int placeOfCurrent() const
    {
        if (matched >= 0)
            return matched;
        const int held = int(metAt.size());
        for (int d = 1; d < held; ++d) {
            if (current + d < held && metAt[size_t(current + d)] >= 0)
                return metAt[size_t(current + d)];
            if (current - d >= 0 && metAt[size_t(current - d)] >= 0)
                return metAt[size_t(current - d)] + 1;
        }
        return std::max(position, 0);
    }

    QHash<QString, int> indexOf;  // the identities of the other rows held, to their indexes
    std::vector<int> metAt;       // per row held: its position in the books now, -1 until met
    QString currentIdentity;
    int current;
    int position;  // of the current record, as numbered before
    int counted;
    // Rows alike in every value stand for one another: of those with the current record's
    // identity, the one met nearest its old place.
    int matched = -1;
};

RowWindow::RowWindow(Source& source) : source_(source) {}

void RowWindow::setWindowRows(int rows)
{
    windowRows_ = std::max(rows, 1);
}

void RowWindow::clear()
{
    source_.close();
    reading_ = false;
    rows_.clear();
    placed_.clear();
    base_ = 0;
    tailStart_ = 0;
    counted_ = -1;
    current_ = -1;
    newAt_ = -1;
    ++changes_;
}

void RowWindow::open()
{
    clear();
    reading_ = source_.open();
    counted_ = reading_ ? -1 : 0;
}

bool RowWindow::isEmpty() const
{
    return rows_.empty() && !reading_ && counted_ <= 0 && newAt_ < 0;
}

Row* RowWindow::currentRow() const
{
    return current_ >= 0 && current_ < size() ? rows_[size_t(current_)].get() : nullptr;
}

void RowWindow::setCurrent(int index)
{
    current_ = index;
    trim();
}

int RowWindow::tailAt() const
{
    // Until the cursor's end is known, the rows this dataset appended follow those read so far.
    return counted_ >= 0 ? counted_ : base_ + tailStart_;
}

int RowWindow::positionOf(int index) const
{
    if (index < 0)
        return -1;
    return index < tailStart_ ? base_ + index : tailAt() + index - tailStart_;
}

std::unique_ptr<Row> RowWindow::nextRow()
{
    while (reading_) {
        std::unique_ptr<Row> row = source_.next();
        if (!row) {
            reading_ = false;
            break;
        }
        if (placed_.isEmpty() || !placed_.remove(source_.identity(*row)))
            return row;
    }
    return nullptr;
}

bool RowWindow::skipOne()
{
    // Without rows of its own to leave out, every record of the cursor counts.
    if (!placed_.isEmpty())
        return nextRow() != nullptr;
    reading_ = reading_ && source_.skip();
    return reading_;
}

bool RowWindow::fetchOne()
{
    std::unique_ptr<Row> row = nextRow();
    if (!row) {
        counted_ = base_ + tailStart_;
        return false;
    }
    const int at = tailStart_;
    rows_.insert(rows_.begin() + at, std::move(row));
    ++tailStart_;
    ++changes_;
    // A current row this dataset appended moves down, and so does a new record's place
    // among them.
    if (current_ >= at)
        ++current_;
    if (newAt_ >= at)
        ++newAt_;
    return true;
}

void RowWindow::finish()
{
    // Rows just ahead of a current record of the cursor are kept, as far as the window
    // goes: a small table stays whole.
    while (reading_ && current_ < tailStart_ && tailStart_ - std::max(current_, 0) < windowRows_ && fetchOne()) {
    }
    if (!reading_)
        return;
    int records = base_ + tailStart_;
    while (skipOne())
        ++records;
    counted_ = records;
}

int RowWindow::recordCount()
{
    finish();
    return tailAt() + size() - tailStart_;
}

int RowWindow::readOn(int position, Reach reach)
{
    // Around a row this dataset appended, the records are those held: reading on would put
    // the cursor's next rows before it.
    const bool nearAppended = (newAt_ >= 0 ? newAt_ : current_) >= tailStart_;
    while (position >= base_ + tailStart_ && reading_ && !(nearAppended && position >= tailAt())) {
        if (fetchOne() && reach == Reach::Move)
            setCurrent(tailStart_ - 1);  // the current record goes along, so what is behind can go
    }
    if (position < base_ + tailStart_)
        return position - base_;
    if (position < tailAt())
        return passedOver;
    const int inTail = tailStart_ + (position - tailAt());
    return inTail < size() ? inTail : -1;
}

int RowWindow::hold(int position, Reach reach)
{
    if (position < 0)
        return -1;
    if (position >= base_) {
        const int index = readOn(position, reach);
        if (index != passedOver)
            return index;
    }
    return readAgain(position, reach);
}

int RowWindow::readAgain(int position, Reach reach)
{
    // A read keeps the current record where it now stands; a move to a record number
    // goes to that number in the books as they are.
    if (reach == Reach::Read && current_ >= 0 && current_ < tailStart_)
        return readKeeping(position);
    return readAt(position, reach);
}

int RowWindow::step(int distance)
{
    // What follows a row this dataset appended comes after every record of the cursor.
    if (distance > 0 && current_ >= tailStart_)
        finish();
    const int target = positionOf(current_) + distance;
    if (current_ < 0 || current_ >= tailStart_ || target <= 0)
        return hold(std::max(target, 0), Reach::Move);
    if (target >= base_) {
        const int index = readOn(target, Reach::Move);
        if (index != passedOver)
            return index;
    }
    // The records around the current one are found from it, wherever it now stands.
    Landmarks marks(*this, tailStart_);
    reopen();
    return moveFrom(marks, distance);
}

int RowWindow::holdLast()
{
    hold(std::numeric_limits<int>::max(), Reach::Move);
    finish();  // from a row this dataset appended, the rows before it are passed over
    const int records = recordCount();
    return records > 0 ? hold(records - 1, Reach::Move) : -1;
}

void RowWindow::holdAll()
{
    if (base_ > 0 || (!reading_ && counted_ > base_ + tailStart_))
        readAgain(0, Reach::Read);
    while (fetchOne()) {
    }
}

int RowWindow::reread()
{
    if (!currentRow()) {
        open();
        const int index = hold(0, Reach::Move);
        setCurrent(index);
        return index;
    }
    // Every row is read again, those this dataset appended in their place among the others.
    Landmarks marks(*this, size());
    marks.counted = -1;
    open();
    int index = moveFrom(marks, 0);
    if (index < 0)
        index = holdLast();
    setCurrent(index);
    return index;
}

void RowWindow::reopen()
{
    // The rows this dataset appended stay at the end, the cursor leaving them out.
    rows_.erase(rows_.begin(), rows_.begin() + tailStart_);
    current_ = current_ >= tailStart_ ? current_ - tailStart_ : -1;
    newAt_ = newAt_ >= tailStart_ ? newAt_ - tailStart_ : -1;
    base_ = 0;
    tailStart_ = 0;
    placed_.clear();
    for (const auto& row : rows_)
        placed_.insert(source_.identity(*row));
    ++changes_;
    source_.close();
    reading_ = source_.open();
    counted_ = reading_ ? -1 : 0;
}

void RowWindow::readFrom(int start, int end)
{
    while (base_ < start && skipOne())
        ++base_;
    if (!reading_)
        counted_ = base_;
    while (base_ + tailStart_ < end && fetchOne()) {
    }
}

void RowWindow::install(Rows& rows, int from)
{
    const int count = int(rows.size());
    rows_.insert(rows_.begin(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    base_ = from;
    tailStart_ = count;
    if (current_ >= 0)
        current_ += count;
    if (newAt_ >= 0)
        newAt_ += count;
    if (!reading_)
        counted_ = base_ + tailStart_;
    ++changes_;
}

void RowWindow::recount(int counted, int moved)
{
    // The rows this dataset appended keep their place after the cursor's records, which
    // moved along with the current one.
    if (reading_)
        counted_ = counted >= 0 ? counted + moved : -1;
}

int RowWindow::readAt(int position, Reach reach)
{
    const int counted = counted_;
    // A read keeps the place of an appended current record: it follows those read so far.
    const bool appendedHere = reach == Reach::Read && counted < 0 && std::max(current_, newAt_) >= tailStart_;
    const int end = appendedHere ? base_ + tailStart_ : 0;
    reopen();
    readFrom(std::max(0, position + 1 - windowRows_), std::max(position + 1, end));
    recount(counted, 0);
    return readOn(position, reach);
}

int RowWindow::moveFrom(Landmarks& marks, int distance)
{
    // Until the current record is met, the rows just before it, as many as a move back
    // needs; then those before the record moved to.
    const int behind = windowRows_ + std::max(0, -distance);
    Rows kept;
    int keptFrom = 0;
    int at = 0;
    int found = -1;
    int target = 0;
    for (std::unique_ptr<Row> row; (row = nextRow()); ++at) {
        if (found < 0) {
            marks.meet(source_.identity(*row), at);
            if (marks.settled(at)) {
                if (marks.matched != at)
                    break;  // met before its old place, whose rows are let go by now
                found = at;
                target = std::max(found + distance, 0);
            }
        }
        kept.push_back(std::move(row));
        const int from = found < 0 ? at + 1 - behind : std::min(target, at) + 1 - windowRows_;
        while (keptFrom < from && !kept.empty()) {
            kept.pop_front();
            ++keptFrom;
        }
        if (found >= 0 && at >= target)
            break;
    }
    if (found < 0) {
        // The record as far from where the current one stands now, by number. Gone from
        // the books, the current one leaves a place between two records.
        const bool gone = marks.matched < 0;
        target = std::max(marks.placeOfCurrent() + distance - (gone && distance > 0 ? 1 : 0), 0);
        counted_ = marks.counted;
        return readAt(target, Reach::Move);
    }
    install(kept, keptFrom);
    recount(marks.counted, found - marks.position);
    return readOn(target, Reach::Move);
}

int RowWindow::readKeeping(int position)
{
    Landmarks marks(*this, tailStart_);
    const bool newAtCurrent = newAt_ == current_;
    std::unique_ptr<Row> shown = std::move(rows_[size_t(current_)]);
    reopen();
    // The rows from the record read to the current one, whichever comes first. A current
    // record not met well past both moved far or went: it is looked for further, holding
    // no more rows.
    const int far = std::max(position, marks.position) + windowRows_;
    Rows kept;
    int keptFrom = 0;
    int at = 0;
    int found = -1;
    bool whole = true;
    for (std::unique_ptr<Row> row; (row = nextRow()); ++at) {
        if (found < 0) {
            marks.meet(source_.identity(*row), at);
            if (marks.settled(at))
                found = marks.matched;
        }
        if (marks.matched < 0 && at < position)
            continue;
        whole = whole && (found >= 0 || at <= far);
        if (!whole) {
            if (found >= 0)
                break;
            continue;
        }
        if (kept.empty())
            keptFrom = at;
        kept.push_back(std::move(row));
        if (found >= 0 && at >= position)
            break;
    }
    if (whole && found >= 0) {
        install(kept, keptFrom);
        current_ = found - keptFrom;
        // What a control shows of the current record stays as it is.
        rows_[size_t(current_)] = std::move(shown);
        recount(marks.counted, found - marks.position);
    } else {
        const int place = marks.placeOfCurrent();
        reopen();
        readFrom(std::min(position, place), std::max(position, place) + 1);
        recount(marks.counted, 0);
        keepShown(std::move(shown), place);
    }
    if (newAtCurrent)
        newAt_ = current_;
    return readOn(position, Reach::Read);
}

void RowWindow::keepShown(std::unique_ptr<Row> shown, int place)
{
    const QString identity = source_.identity(*shown);
    const int at = std::clamp(place - base_, 0, tailStart_);
    // Read again, it takes the place of its copy nearest where it stands.
    int copy = -1;
    for (int i = 0; i < tailStart_; ++i)
        if ((copy < 0 || std::abs(i - at) < std::abs(copy - at)) && source_.identity(*rows_[size_t(i)]) == identity)
            copy = i;
    if (copy >= 0) {
        rows_[size_t(copy)] = std::move(shown);
        current_ = copy;
        return;
    }
    // Still current, and still shown: held where it stood, the cursor leaving it out.
    rows_.insert(rows_.begin() + at, std::move(shown));
    ++tailStart_;
    if (counted_ >= 0)
        ++counted_;
    if (newAt_ >= at)
        ++newAt_;
    placed_.insert(identity);
    current_ = at;
    ++changes_;
}

void RowWindow::trim()
{
    // Rows far behind the current record go, many at a time so that each costs little.
    int keep = std::min(current_, tailStart_);
    if (newAt_ >= 0)
        keep = std::min(keep, newAt_);
    const int drop = keep - windowRows_;
    if (drop < windowRows_)
        return;
    rows_.erase(rows_.begin(), rows_.begin() + drop);
    base_ += drop;
    tailStart_ -= drop;
    current_ -= drop;
    if (newAt_ >= 0)
        newAt_ -= drop;
    ++changes_;
}

void RowWindow::insert(Row row)
{
    const int at = std::clamp(newAt_, 0, size());
    placed_.insert(source_.identity(row));
    rows_.insert(rows_.begin() + at, std::make_unique<Row>(std::move(row)));
    if (at < tailStart_) {
        ++tailStart_;
        if (counted_ >= 0)
            ++counted_;
    }
    newAt_ = -1;
    ++changes_;
    setCurrent(at);
}

int RowWindow::orderedPlace(const std::function<bool(const Row&)>& comesAfter)
{
    for (int i = 0; i < tailStart_; ++i)
        if (comesAfter(*rows_[size_t(i)]))
            return i;
    for (int read = 0; read < windowRows_ && fetchOne(); ++read)
        if (comesAfter(*rows_[size_t(tailStart_ - 1)]))
            return tailStart_ - 1;
    if (reading_ || counted_ != base_ + tailStart_)
        return -1;
    // Past every record of the cursor: among the rows this dataset appended.
    for (int i = tailStart_; i < size(); ++i)
        if (comesAfter(*rows_[size_t(i)]))
            return i;
    return size();
}

void RowWindow::replace(int index, Row row)
{
    Row& held = *rows_[size_t(index)];
    placed_.remove(source_.identity(held));
    // The cursor may meet the row again where its new values sort it.
    placed_.insert(source_.identity(row));
    held = std::move(row);
    ++changes_;
}

int RowWindow::erase(int index)
{
    const int at = positionOf(index);
    const bool appended = index >= tailStart_;
    placed_.remove(source_.identity(*rows_[size_t(index)]));
    rows_.erase(rows_.begin() + index);
    ++changes_;
    current_ = -1;
    int next = index;
    if (appended) {
        if (next >= size())
            next = holdLast();
    } else {
        --tailStart_;
        if (counted_ > 0)
            --counted_;
        // The record after it takes its place, or the last one when it was the last.
        next = hold(at, Reach::Move);
        if (next < 0)
            next = holdLast();
    }
    setCurrent(next);
    return next;
}

} // namespace data
