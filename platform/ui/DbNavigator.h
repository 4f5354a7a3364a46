#pragma once

#include <QFlags>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QAbstractButton;

namespace data {
class DataSource;
}

namespace ui {

// A row of buttons that move through and change the records of a data source's dataset,
// each enabled only when its action makes sense in the dataset's state. Deleting asks
// for confirmation first; every action's error goes to the error box. The row is one
// stop of its window's tab order: there the left and right keys pick a button and the
// space bar or Enter presses it.
class DbNavigator : public QWidget {
    Q_OBJECT
public:
    // In the order they stand in the row.
    enum Button {
        First = 0x1,
        Prior = 0x2,
        Next = 0x4,
        Last = 0x8,
        Insert = 0x10,
        Delete = 0x20,
        Edit = 0x40,
        Post = 0x80,
        Cancel = 0x100,
        Refresh = 0x200,
    };
    Q_DECLARE_FLAGS(Buttons, Button)
    static Buttons allButtons();

    explicit DbNavigator(QWidget* parent = nullptr);
    ~DbNavigator() override;

    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const;

    // All ten unless told otherwise.
    void setVisibleButtons(Buttons buttons);
    Buttons visibleButtons() const { return visible_; }
    QAbstractButton* button(Button which) const;
    // The button the keys act on.
    Button keyButton() const;

    // Keys that act from anywhere in the window, without going through the row: Ctrl+N
    // makes a new record and puts the focus in firstControl, Ctrl+S posts the record. The
    // buttons' tooltips name them. For one navigator of its window.
    void setWindowKeys(QWidget* firstControl);
    // Run by the refresh button before the dataset is read again, so that what its records
    // show from other datasets (a lookup's list) is read again first.
    std::function<void()> beforeRefresh;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    class Link;
    class RowButton;

    void updateButtons();
    void clicked(Button which);
    // Moves the keys' button by step among the shown ones, and marks it while the row has the focus.
    void stepKeyButton(int step);

    std::unique_ptr<Link> link_;
    std::array<RowButton*, 10> buttons_{};
    Buttons visible_;
    size_t keySlot_ = 0;
};

} // namespace ui

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::DbNavigator::Buttons)
