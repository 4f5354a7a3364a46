#pragma once

#include "data/DataEvent.h"
#include "data/Engine.h"
#include "data/Field.h"
#include "data/Row.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace data {

class CalculatedFields;
class Connection;
class DataSource;
class FilterExpression;
class RowWindow;

// Rows read from the database on demand, a current record, and the browse / edit /
// insert states. Opening reads nothing beyond the first row; only last() and
// recordCount() read to the end. The dataset holds a window of rows around the current
// record, so walking a large table keeps its memory bounded: rows far behind are let go
// and read again when reached, found from the current record by what identifies it.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Handler = std::function<void(Dataset&)>;

    explicit Dataset(QObject* owner = nullptr);
    ~Dataset() override;

    QString name() const { return objectName(); }
    void setName(const QString& name) { setObjectName(name); }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // The connection is found by this name when the dataset opens ("maBase", "personnel").
    void setDatabaseName(const QString& name) { databaseName_ = name; }
    const QString& databaseName() const { return databaseName_; }
    Connection& connection() const;

    void open();
    // Opens the dataset but runs its statement only when a row is first needed: for a
    // query whose first row costs as much as all of them (a grouped total over every
    // movement) that its owner opens in advance.
    void openOnDemand();
    void close();
    bool isActive() const { return state_ != State::Inactive; }
    State state() const { return state_; }

    void first();
    void prior();
    void next();
    void last();
    void moveBy(int distance);
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recordCount();
    // 1 for the first record; 0 when there is none.
    int recNo() const;
    void setRecNo(int recNo);
    // Re-reads the rows, staying on the same record when it still exists, else on the
    // record now at its place.
    void refresh();
    // How many rows at least are held behind the current record (at most twice as many);
    // going back further opens the cursor again and reads up to there.
    int windowRows() const;
    void setWindowRows(int rows);

    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void remove();
    // Something was typed or set into the record since edit or insert began; what the
    // program puts into a new record (its defaults, its master's key, the values its
    // after-insert handler sets) does not count.
    bool isModified() const { return modified_; }
    // Has the data-aware controls write into the record what the user typed there, as
    // posting and leaving the record do first; a text a field refuses throws, the record
    // staying in edit.
    void updateRecord();
    virtual bool canModify() const;
    // Why the rows may not change now, empty when they may: rows the books hold as final are
    // only looked at. lockedRows keeps every row as it is and takes no new one; lockedRecord
    // keeps the current record alone, and new ones may still be made. Asked before a record
    // is made, changed or deleted, and by the controls and navigators to offer it.
    std::function<QString()> lockedRows;
    std::function<QString()> lockedRecord;
    // The dataset can change and no lock stands: a new record may be made; the current
    // record may change or go.
    bool canInsertRecord() const;
    bool canModifyRecord() const;
    // Leaves the record being edited, as every move, close, refresh or relink does: posts
    // what was typed, cancels a new record that holds nothing typed, then has the detail
    // datasets do the same. A refused post throws and leaves that record in edit.
    void checkBrowseMode();
    // The data source whose current record this dataset follows, if any.
    virtual DataSource* masterSource() const { return nullptr; }

    // Persistent fields, declared before opening; without data fields of its own
    // the dataset makes one per column when it opens.
    Field& addField(const QString& name, Field::Type type, int size = 0, Field::Kind kind = Field::Kind::Data);
    std::vector<Field*> fields() const;
    Field* findField(const QString& name) const;  // without regard to case
    Field& fieldByName(const QString& name) const;

    // Reads every row at once when the cursor opens, on one view of the books, rather than
    // on demand: for rows that add up others, which a read spread over time could find
    // half folded or half posted by other users.
    void setOneView(bool on) { oneView_ = on; }

    // Client-side row filter, applied to each row delivered while the switch is on.
    void setFilter(const QString& condition);
    const QString& filter() const { return filterText_; }
    void setFiltered(bool on);
    bool isFiltered() const { return filtered_; }

    // Runs read with the fields reading record recNo (1 for the first) instead of the current
    // one, without moving the cursor; false when there is no such record. The rows from the
    // current record to that one are held until the current record moves on.
    bool readRecord(int recNo, const std::function<void()>& read);

    // The value of resultField in the row whose keyFields equal keyValues, without moving
    // the cursor; null when there is none or the dataset is closed.
    QVariant lookup(const QString& keyFields, const std::vector<QVariant>& keyValues, const QString& resultField);

    // Events, as the owner binds them.
    Handler afterInsert;   // a blank row has just been added, before anything is typed
    Handler onCalcFields;  // fill the calculated fields of the record being read or edited
    Handler afterScroll;   // another record became current
    // The record is about to be written or deleted; an error thrown refuses it and
    // leaves the record as it was, in edit or in place.
    Handler beforePost;
    Handler beforeDelete;

    // For fields: the record the fields read and write now.
    const QVariant& valueAt(int index) const;
    QVariant oldValueAt(int index) const;
    void setValueAt(Field& field, const QVariant& value);

protected:
    struct RowSource {
        Engine::Statement* statement = nullptr;  // null: no rows at all (a detail without master row)
        std::vector<QVariant> params;
        int hiddenColumns = 0;  // leading columns that are not fields (the row key)
        bool noRows = false;    // nothing to read now: a detail whose master has no record
    };

    virtual RowSource rowSource() = 0;
    // Statement plans are dropped when the definition changes, so the next open prepares afresh.
    virtual void releaseRowSource() {}
    virtual void postRow(const Row* old, Row& row) = 0;  // old is null for a new row
    virtual void deleteRow(const Row& row) = 0;
    virtual void initNewRow(Row&) {}
    // Settings taken from the database for fields made at open (required, default).
    virtual void describeField(Field&) {}
    // What tells a row from every other one in the books, to find it again when the rows
    // are read anew: its key where it has one, else its values as read.
    virtual QString identity(const Row& row) const;
    // The fields the rows are read in the order of, first to last; none when the order is
    // the database's.
    virtual QStringList orderFieldNames() const { return {}; }

    // Re-reads the rows with the current definition, keeping the dataset open (master moved).
    void requery(bool keepPosition);
    void checkActive() const;
    void checkInactive() const;
    const Row* currentRow() const;
    // The result's columns and, for each, the field it fills (-1 for none), as bound at open.
    const std::vector<Engine::Column>& resultColumns() const { return columns_; }
    const std::vector<int>& columnFields() const { return columnField_; }
    void notify(DataEvent event, Field* field = nullptr);

private:
    friend class DataSource;
    friend class Field;

    struct Reader;
    // Throws what keeps the rows, or the current record as well, from changing.
    void checkUnlocked(bool currentRecord) const;
    // The current record's number and row: a move that changes the number, or the row's
    // identity, reached another record, though the rows were read anew on the way. The
    // identity is worked out only when the number stays: most moves change it.
    struct Place {
        int position;
        std::optional<Row> row;
    };

    void openCursor(bool now);
    bool startCursor();
    void settle() const;
    void closeCursor();
    void bindFields(const std::vector<Engine::Column>& columns, int hidden);
    std::unique_ptr<Row> nextCursorRow();
    bool skipCursorRow();
    bool accepts(Row& row);
    void calculate(Row& row);
    void setState(State state);
    void moveTo(int index);
    Place place() const;
    bool samePlace(const Place& a, const Place& b) const;
    void startNewRow(int at, bool inOrder);
    int orderedPlace(const Row& row);
    void dropDefaultFields();
    void discard();
    void joinScope();
    void leaveScope();
    void connectionClosing();

    State state_ = State::Inactive;
    int tag_ = 0;
    QString databaseName_;
    std::vector<std::unique_ptr<Field>> fields_;
    int persistentCount_ = 0;
    std::vector<Engine::Column> columns_;
    std::vector<int> columnField_;  // per result column: the field it fills, or -1

    QPointer<Connection> connection_;
    mutable QPointer<Connection> watched_;  // the connection whose closing this dataset hears
    std::unique_ptr<Engine::Cursor> cursor_;
    int hiddenColumns_ = 0;
    std::unique_ptr<Reader> reader_;
    std::unique_ptr<RowWindow> window_;
    bool bof_ = true;
    bool eof_ = true;
    bool waiting_ = false;  // open on demand, statement not run yet
    RowSource source_;
    Row buffer_;    // the record being edited or inserted
    Row original_;  // the record being edited, as read
    bool modified_ = false;
    bool newInOrder_ = false;  // the record being added goes where the order puts it

    bool oneView_ = false;
    QString filterText_;
    bool filtered_ = false;
    std::unique_ptr<FilterExpression> filterExpr_;

    std::unique_ptr<CalculatedFields> calculated_;
    std::vector<DataSource*> sources_;
    std::vector<QVariant> scratch_;
};

} // namespace data
