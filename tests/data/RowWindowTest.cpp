#include "data/RowWindow.h"

#include <gtest/gtest.h>

#include <QList>
#include <QSet>
#include <limits>
#include <set>

using data::Row;
using data::RowWindow;

namespace {

// Records numbered 10, 20, ... which a test changes between reads as another desk would.
// The cursor walks them in order as they stand when it gets there: it meets what was
// added ahead of it, never what was added behind. Records of the same number are alike in
// every value.
class Books : public RowWindow::Source {
public:
    std::multiset<int> records;
    int reads = 0;

    bool open() override
    {
        last_ = std::numeric_limits<int>::min();
        alike_ = 0;
        open_ = true;
        return true;
    }
    void close() override { open_ = false; }
    std::unique_ptr<Row> next() override
    {
        if (!open_)
            return nullptr;
        if (alike_ < records.count(last_)) {
            ++alike_;
        } else {
            const auto found = records.upper_bound(last_);
            if (found == records.end()) {
                open_ = false;
                return nullptr;
            }
            last_ = *found;
            alike_ = 1;
        }
        ++reads;
        auto row = std::make_unique<Row>();
        row->values = {last_};
        return row;
    }
    bool skip() override { return next() != nullptr; }
    QString identity(const Row& row) const override { return row.values[0].toString(); }

    QList<int> all() const { return QList<int>(records.begin(), records.end()); }
    // The records before one, the nearest first.
    QList<int> before(int record) const
    {
        QList<int> found;
        for (int n : records)
            if (n < record)
                found.prepend(n);
        return found;
    }
    void change(const QList<int>& deleted, const QList<int>& inserted)
    {
        for (int n : deleted)
            records.erase(n);
        for (int n : inserted)
            records.insert(n);
    }

private:
    int last_ = 0;
    size_t alike_ = 0;  // records of that number read
    bool open_ = false;
};

constexpr int windowRows = 3;

// What another desk does to the books.
struct Change {
    const char* what;
    QList<int> deleted;
    QList<int> inserted;
};

class RowWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        books.records.clear();
        for (int n = 10; n <= 200; n += 10)
            books.records.insert(n);
        window.setWindowRows(windowRows);
        window.open();
        window.setCurrent(window.hold(0, RowWindow::Reach::Move));
    }

    int current() const { return window.currentRow()->values[0].toInt(); }
    int position() const { return window.positionOf(window.current()); }

    bool step(int distance)
    {
        const int index = window.step(distance);
        if (index < 0)
            return false;
        window.setCurrent(index);
        return true;
    }

    void goTo(int record)
    {
        while (current() != record)
            ASSERT_TRUE(step(1)) << record;
    }

    Row rowOf(int record) const
    {
        Row row;
        row.values = {record};
        return row;
    }

    // The records held from the first to the current one, the current one first.
    QList<int> heldBack() const
    {
        QList<int> held;
        for (int i = 0; i <= window.current(); ++i)
            held.prepend(window.row(i).values[0].toInt());
        return held;
    }

    // The records from the current one back to the first.
    QList<int> backward()
    {
        QList<int> seen{current()};
        while (position() > 0 && seen.size() <= int(books.records.size()) + windowRows) {
            step(-1);
            seen << current();
        }
        return seen;
    }

    // The records from the current one on to the last, numbered one after the other.
    QList<int> forward()
    {
        QList<int> seen{current()};
        const int first = position();
        while (step(1) && seen.size() <= int(books.records.size()) + windowRows) {
            EXPECT_EQ(position(), first + seen.size()) << current();
            seen << current();
        }
        return seen;
    }

    Books books;
    RowWindow window{books};
};

} // namespace

TEST_F(RowWindowTest, GoingBackPastTheRowsLetGoShowsThoseHeldAsReadThenTheBooksAsTheyAre)
{
    // At record 150 the window holds 100 to 150.
    const Change changes[] = {
        {"deleted before", {30, 70}, {}},
        {"added before", {}, {15, 95}},
        {"most deleted before, one added", {10, 20, 30, 40, 50, 60}, {25}},
        {"changed among those held", {130, 140}, {135}},
        {"the first held deleted", {100}, {}},
        {"every held one deleted but the current", {100, 110, 120, 130, 140}, {5}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        SetUp();
        goTo(150);
        const QList<int> held = heldBack();
        ASSERT_EQ(held.last(), 100);
        books.change(c.deleted, c.inserted);
        EXPECT_EQ(backward(), held + books.before(100));
        EXPECT_EQ(position(), 0);
        // The rows let go on the way are read again as the books hold them.
        EXPECT_EQ(forward(), books.all());
        EXPECT_EQ(window.recordCount(), int(books.records.size()));
    }
}

TEST_F(RowWindowTest, GoingOnPastRowsACountPassedOverFollowsTheBooks)
{
    // Counting at record 50 keeps 60 and 70 ahead and closes the cursor.
    const Change changes[] = {
        {"deleted before", {10, 20, 30}, {}},
        {"added before", {}, {5, 15, 25, 35}},
        {"added after", {}, {85, 205}},
        {"the last held deleted", {70}, {}},
        {"the current and the last held deleted", {50, 70, 80}, {}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        SetUp();
        goTo(50);
        ASSERT_EQ(window.recordCount(), 20);
        books.change(c.deleted, c.inserted);
        QList<int> expected{50, 60, 70};
        for (int n : books.records)
            if (n > 70)
                expected << n;
        QList<int> seen{current()};
        while (step(1) && seen.size() <= 30)
            seen << current();
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(window.recordCount(), position() + 1);
    }
}

TEST_F(RowWindowTest, AReadFarBackKeepsTheCurrentRecordWhereverItNowStands)
{
    struct Case {
        QList<int> deleted;
        QList<int> inserted;
        int read;      // position read
        int expected;  // the record read there
        int position;  // of the current record afterwards
        int before;    // the record just before it
    };
    const Case cases[] = {
        {{}, {}, 0, 10, 14, 140},
        {{20, 30}, {}, 0, 10, 12, 140},
        {{20, 30}, {}, 5, 80, 12, 140},
        {{}, {11, 12, 13, 14, 15, 16, 17, 18}, 2, 12, 22, 140},  // more added than the window holds
        // The current record itself, gone from the books, stays shown where it stood.
        {{150}, {}, 2, 30, 14, 140},
        {{140, 150}, {}, 2, 30, 13, 130},
        {{120, 130, 140, 150}, {}, 2, 30, 11, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        SetUp();
        goTo(150);
        const Row* shown = window.currentRow();
        books.change(c.deleted, c.inserted);
        const int index = window.hold(c.read, RowWindow::Reach::Read);
        ASSERT_GE(index, 0);
        EXPECT_EQ(window.row(index).values[0].toInt(), c.expected);
        EXPECT_EQ(window.currentRow(), shown);
        EXPECT_EQ(current(), 150);
        EXPECT_EQ(position(), c.position);
        // The records around it are those of the books.
        ASSERT_TRUE(step(-1));
        EXPECT_EQ(current(), c.before);
        ASSERT_TRUE(step(1));
        EXPECT_EQ(current(), 150);
        ASSERT_TRUE(step(1));
        EXPECT_EQ(current(), 160);
    }
}

TEST_F(RowWindowTest, ReadingEveryRowAgainStaysOnTheRecordOrTakesTheOneNowAtItsPlace)
{
    struct Case {
        int current;
        QList<int> deleted;
        QList<int> inserted;
        int expected;
        int position;
    };
    const Case cases[] = {
        {150, {}, {}, 150, 14},
        {150, {30, 70}, {}, 150, 12},
        {150, {}, {5, 155}, 150, 15},
        {150, {150}, {}, 160, 14},
        {150, {140, 150, 160}, {}, 170, 13},
        {200, {200}, {}, 190, 18},
        {30, {20, 30}, {}, 40, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        SetUp();
        goTo(c.current);
        books.change(c.deleted, c.inserted);
        window.reread();
        EXPECT_EQ(current(), c.expected);
        EXPECT_EQ(position(), c.position);
        EXPECT_EQ(window.recordCount(), int(books.records.size()));
        EXPECT_EQ(backward(), books.before(c.expected + 1));
    }
}

TEST_F(RowWindowTest, ARowWrittenInTheMiddleIsShownOnceBeforeAndAfterTheRowsAreReadAgain)
{
    goTo(50);
    // This dataset inserts 155 where it stands; the books sort it after 150, where the
    // cursor meets it.
    window.setNewPlace(window.current());
    window.insert(rowOf(155));
    books.change({}, {155});
    EXPECT_EQ(current(), 155);
    EXPECT_EQ(forward(), QList<int>({155, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200}));
    EXPECT_EQ(window.recordCount(), 21);
    // Going back to the first record shows each one once; the rows let go come as the
    // books hold them.
    const QList<int> back = backward();
    EXPECT_EQ(QSet<int>(back.begin(), back.end()).size(), back.size());
    EXPECT_EQ(forward(), books.all());
    EXPECT_EQ(window.recordCount(), 21);
}

TEST_F(RowWindowTest, ARecordUnderTheIdentityOfARowThisWindowWroteAndErasedIsShown)
{
    goTo(100);
    for (int added : {210, 220}) {
        window.setNewPlace(window.size());
        window.insert(rowOf(added));
        books.change({}, {added});
    }
    ASSERT_TRUE(step(-1));
    books.change({210}, {});
    EXPECT_EQ(window.erase(window.current()), window.current());
    EXPECT_EQ(current(), 220);
    // Another desk writes a record under the same key, which the open cursor reaches.
    books.change({}, {210});
    ASSERT_TRUE(step(-1));
    EXPECT_EQ(current(), 100);
    EXPECT_EQ(forward(), QList<int>({100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210, 220}));
}

TEST_F(RowWindowTest, WalkingAndJumpingHoldFewRowsAndAppendingReadsNone)
{
    const auto held = [&] { return window.size(); };
    EXPECT_EQ(forward().size(), 20);
    EXPECT_LE(held(), 3 * windowRows);
    for (int n = 0; n < 19; ++n) {
        ASSERT_TRUE(step(-1));
        EXPECT_LE(held(), 3 * windowRows) << current();
    }
    EXPECT_EQ(current(), 10);
    for (int to : {18, 2, 12, 0, 19}) {
        window.setCurrent(window.hold(to, RowWindow::Reach::Move));
        EXPECT_EQ(current(), 10 * (to + 1));
        EXPECT_LE(held(), 3 * windowRows) << to;
    }
    window.setCurrent(window.hold(5, RowWindow::Reach::Move));
    const int reads = books.reads;
    window.setNewPlace(window.size());
    window.insert(rowOf(500));
    EXPECT_EQ(books.reads, reads);
    EXPECT_EQ(current(), 500);
    EXPECT_EQ(window.recordCount(), 21);
    EXPECT_EQ(position(), 20);
}

TEST_F(RowWindowTest, RowsAlikeInEveryValueKeepTheirPlaceWhenReadAgain)
{
    books.records = {10, 30};
    for (int n = 0; n < 12; ++n)
        books.records.insert(20);
    window.open();
    window.setCurrent(window.hold(0, RowWindow::Reach::Move));
    EXPECT_EQ(forward().size(), 14);
    for (int at = 12; at >= 0; --at) {
        ASSERT_TRUE(step(-1));
        EXPECT_EQ(position(), at);
    }
    window.setCurrent(window.hold(9, RowWindow::Reach::Move));
    window.reread();
    EXPECT_EQ(position(), 9);
    window.setCurrent(window.hold(11, RowWindow::Reach::Move));
    EXPECT_EQ(window.row(window.hold(0, RowWindow::Reach::Read)).values[0].toInt(), 10);
    EXPECT_EQ(position(), 11);
}
