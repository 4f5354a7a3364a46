#pragma once

#include "data/Row.h"

#include <QSet>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace data {

// The rows a dataset holds around its current record, read from a cursor on demand.
// Records are numbered from 0 (positions); held rows are reached by index. Rows far
// behind the current record are let go. Reaching them again opens the cursor anew and
// finds there, by its identity, the current record (or, when another user deleted it,
// the nearest row held with it that is still in the books): what comes before it is then
// what the books hold now, whatever other users deleted or added meanwhile. Rows still
// held stay as they were read. The rows this dataset appended follow every record of the
// cursor, which leaves them out; a row it inserted among the others stays where it was
// put until it is let go, and is read again where the books sort it.
class RowWindow {
public:
    // Where the records come from: a cursor that can be opened again on the first one.
    class Source {
    public:
        virtual ~Source() = default;
        // Opens the cursor on the first record, closing one still open; false when there
        // is nothing to read (a detail whose master has no record).
        virtual bool open() = 0;
        virtual void close() = 0;
        // The next record, or null at the end.
        virtual std::unique_ptr<Row> next() = 0;
        // Passes over the next record without making it; false at the end.
        virtual bool skip() = 0;
        // What tells a record from every other one in the books: its key, or its values as read.
        virtual QString identity(const Row& row) const = 0;
    };

    enum class Reach {
        Move,  // the current record goes to the record reached
        Read   // the current record stays current, and stays held
    };

    explicit RowWindow(Source& source);

    // How many rows at least are held behind the current record (at most twice as many).
    int windowRows() const { return windowRows_; }
    void setWindowRows(int rows);

    // Opens the cursor on the first record, holding none yet.
    void open();
    // Closes the cursor and lets every row go.
    void clear();
    bool isEmpty() const;
    // Changes whenever held rows change or move to other indexes.
    int changes() const { return changes_; }

    int size() const { return int(rows_.size()); }
    Row& row(int index) const { return *rows_[size_t(index)]; }
    // -1 for none.
    int current() const { return current_; }
    Row* currentRow() const;
    void setCurrent(int index);
    // Where the record being added goes when it is posted; -1 when none is.
    int newPlace() const { return newAt_; }
    void setNewPlace(int index) { newAt_ = index; }
    // The record number of a held row; -1 for index -1.
    int positionOf(int index) const;
    // Reads to the end of the cursor, counting what the window does not keep.
    int recordCount();
    void finish();

    // The index of the record at position, read if need be; -1 when there is none.
    int hold(int position, Reach reach);
    // The index of the record distance records from the current one (the first one when
    // going back past it); -1 when going forward past the last.
    int step(int distance);
    int holdLast();
    // Holds every record.
    void holdAll();
    // Reads every row again and makes current the record that was; when another user
    // deleted it, the record now at its place, or the last. The new index, -1 if empty.
    int reread();

    // What this dataset wrote, already in the books. A new row goes at newPlace() and
    // becomes current; an erased one gives its place to the record after it, or to the
    // last, whose index is returned.
    void insert(Row row);
    // Where a new row goes in the cursor's order: before the first row that comesAfter it,
    // among those held or the next window of rows read on for it, or after every record;
    // -1 when its place lies further on, among the rows not read yet.
    int orderedPlace(const std::function<bool(const Row&)>& comesAfter);
    void replace(int index, Row row);
    int erase(int index);

private:
    struct Landmarks;
    using Rows = std::deque<std::unique_ptr<Row>>;

    std::unique_ptr<Row> nextRow();
    bool skipOne();
    bool fetchOne();
    int tailAt() const;
    int readOn(int position, Reach reach);
    int readAgain(int position, Reach reach);
    int readAt(int position, Reach reach);
    int readKeeping(int position);
    int moveFrom(Landmarks& marks, int distance);
    void reopen();
    void readFrom(int start, int end);
    void install(Rows& rows, int from);
    void keepShown(std::unique_ptr<Row> shown, int place);
    void recount(int counted, int moved);
    void trim();

    Source& source_;
    // rows_[0, tailStart_) are the cursor's records from position base_ on; from tailStart_
    // on, the rows this dataset appended. An open cursor reads the record just after
    // those of the window.
    std::vector<std::unique_ptr<Row>> rows_;
    int base_ = 0;
    int tailStart_ = 0;
    int counted_ = -1;  // the cursor's records in all, as last known; -1 before
    int windowRows_ = 4096;
    int current_ = -1;
    int newAt_ = -1;
    bool reading_ = false;
    int changes_ = 0;
    // The identities of rows this window shows where the cursor does not put them: the rows
    // this dataset wrote since the cursor opened and those it appended before. The cursor
    // leaves each out once.
    QSet<QString> placed_;
};

} // namespace data
