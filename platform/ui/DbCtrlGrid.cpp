#include "ui/DbCtrlGrid.h"

#include "data/DataLink.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/Field.h"
#include "data/Messages.h"
#include "ui/DbEdit.h"
#include "ui/DbLookupComboBox.h"
#include "ui/ErrorGuard.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRect>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace ui {
namespace {

class GridLink : public data::DataLink {
public:
    // Empty until the Private constructor sets it, hence the test before the call.
    std::function<void()> follow;

protected:
    void dataEvent(data::DataEvent event, data::Field*) override
    {
        // A changed value shows in the live controls, which hear it themselves.
        if (event != data::DataEvent::RecordChanged && event != data::DataEvent::UpdateData && follow)
            follow();
    }
};

// A box entered by a click or by Enter: its whole text is selected, as the tab key does,
// so that what is typed next replaces it instead of being added to it.
void enter(QWidget* control)
{
    control->setFocus(Qt::TabFocusReason);
    if (auto* edit = qobject_cast<DbEdit*>(control))
        edit->selectAll();
}

// Position of the scroll bar: at the first record, between, at the end.
constexpr int atFirst = 0;
constexpr int between = 1;
constexpr int atEnd = 2;

} // namespace

struct DbCtrlGrid::Private {
    struct Item {
        QString fieldName;
        QRect place;
        // Exactly one of edit and combo is set, so code that finds no edit may use combo
        // unchecked.
        DbEdit* edit = nullptr;
        DbLookupComboBox* combo = nullptr;
    };
    struct Panel {
        QFrame* frame = nullptr;
        std::vector<QLabel*> copies;
        int record = 0;  // the record number it shows, 0 for none
        // It shows a record under a new one: the number is one less once that one is cancelled.
        bool underNewRecord = false;
    };

    explicit Private(DbCtrlGrid& grid);
    void rebuild();
    void follow();
    void showPosition();
    void readRecords(data::Dataset& d);
    QStringList textsOf(const data::Dataset& d) const;
    void moveBy(int distance);
    void moveTo(const std::function<void(data::Dataset&)>& move);
    void clicked(size_t panel, QPoint inPanel);
    void enterPressed();
    bool nextLine();
    void scrolled(int action);
    void wheeled(QWheelEvent& event);

    DbCtrlGrid& grid;
    GridLink link;
    int rows = 3;
    int panelWidth = 200;
    int panelHeight = 72;
    std::vector<Item> items;
    std::vector<Panel> panels;
    QFrame* livePanel;
    QScrollBar* scrollBar;
    int top = 1;  // the record number of the top panel
    int current = 0;
    int wheelTurned = 0;  // in eighths of a degree, what is not yet a whole notch
    QObject* clickedInto = nullptr;  // the live edit that the click being pressed gave the focus
    std::map<int, QStringList> copies;  // the texts of the records last read around the current one
};

DbCtrlGrid::Private::Private(DbCtrlGrid& g)
    : grid(g), livePanel(new QFrame(&g)), scrollBar(new QScrollBar(Qt::Vertical, &g))
{
    // The current record's panel stands out: a tint of the selection's colour inside a frame of it.
    QPalette marked = livePanel->palette();
    const QColor selection = marked.color(QPalette::Highlight);
    marked.setColor(QPalette::Window, QColor::fromHsv(selection.hsvHue(), 40, 250));
    marked.setColor(QPalette::WindowText, selection);
    livePanel->setPalette(marked);
    livePanel->setFrameStyle(QFrame::Box | QFrame::Plain);
    livePanel->setLineWidth(2);
    livePanel->setAutoFillBackground(true);
    scrollBar->setRange(atFirst, atEnd);
    scrollBar->setPageStep(1);
    scrollBar->setFocusPolicy(Qt::NoFocus);
    link.follow = [this] { follow(); };
}

// Makes the panels anew from the template. Whoever changes rows, items or the panel size must call
// it before the next dataset event, as follow() and panelTexts() rely on matching counts.
void DbCtrlGrid::Private::rebuild()
{
    // Deleting a frame deletes its labels too, so the label pointers in copies must go with it;
    // clear() drops them.
    for (Panel& p : panels)
        delete p.frame;
    panels.clear();
    for (int i = 0; i < rows; ++i) {
        Panel p;
        p.frame = new QFrame(&grid);
        p.frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
        p.frame->setGeometry(0, i * panelHeight, panelWidth, panelHeight);
        p.frame->installEventFilter(&grid);
        for (const Item& item : items) {
            auto* copy = new QLabel(p.frame);
            copy->setGeometry(item.place);
            copy->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
            copy->setBackgroundRole(QPalette::Base);
            copy->setAutoFillBackground(true);
            copy->setIndent(2);
            p.copies.push_back(copy);
        }
        // A child made after its parent is on screen stays hidden until shown.
        p.frame->show();
        panels.push_back(std::move(p));
    }
    livePanel->resize(panelWidth, panelHeight);
    // The new frames were stacked above the live panel, which must cover the one at its place.
    livePanel->raise();
    scrollBar->setGeometry(panelWidth, 0, grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent), rows * panelHeight);
    grid.updateGeometry();
    // The new labels are blank and the live panel may stand at an old height; this fills and
    // places them.
    follow();
}

void DbCtrlGrid::Private::follow()
{
    data::Dataset* d = link.dataset();
    const bool active = d && d->isActive();
    const int record = active ? std::max(d->recNo(), 1) : 1;
    if (record < top)
        top = record;
    else if (record >= top + rows)
        top = record - rows + 1;
    if (!active)
        copies.clear();
    else if (d->state() == data::Dataset::State::Browse)
        readRecords(*d);
    // A record being inserted pushes the records from its place on one panel down.
    const bool inserting = active && d->state() == data::Dataset::State::Insert;
    const bool hasCurrent = active && (!d->isEmpty() || d->state() != data::Dataset::State::Browse);
    for (int i = 0; i < rows; ++i) {
        Panel& p = panels[size_t(i)];
        const int shown = top + i;
        QStringList texts;
        p.record = 0;
        p.underNewRecord = inserting && shown > record;
        if (shown == record) {
            p.record = hasCurrent ? shown : 0;
        } else if (const auto found = copies.find(p.underNewRecord ? shown - 1 : shown); found != copies.end()) {
            texts = found->second;
            p.record = shown;
        }
        // A panel without a record shows no boxes.
        for (size_t c = 0; c < p.copies.size(); ++c) {
            p.copies[c]->setText(texts.value(int(c)));
            p.copies[c]->setVisible(p.record != 0);
        }
    }
    current = record - top;
    livePanel->move(0, current * panelHeight);
    // Records only read show no live boxes where there is no record; where records may be
    // made, the first one is typed there.
    livePanel->setVisible(active && (d->canInsertRecord() || hasCurrent));
    showPosition();
    const QString& tip = active && d->canInsertRecord() ? data::msg::gridEnterAddsLines : data::msg::gridEnterGoesOn;
    if (grid.toolTip() != tip)
        grid.setToolTip(tip);
}

// Sets the bar from the dataset. The first record is tested before the end, so a dataset of one
// record shows the bar at the top even when eof() holds. setValue() does not emit actionTriggered,
// so this starts no move.
void DbCtrlGrid::Private::showPosition()
{
    const data::Dataset* d = link.dataset();
    const bool active = d && d->isActive();
    scrollBar->setValue(!active || d->recNo() <= 1 ? atFirst : d->eof() ? atEnd : between);
}

// Reads the texts of the records in the window. The first number that cannot be read ends the
// loop, so near the end of the data fewer than rows copies are kept.
void DbCtrlGrid::Private::readRecords(data::Dataset& d)
{
    copies.clear();
    if (d.isEmpty())
        return;
    for (int r = top; r < top + rows; ++r)
        if (!d.readRecord(r, [&] { copies[r] = textsOf(d); }))
            break;
}

QStringList DbCtrlGrid::Private::textsOf(const data::Dataset& d) const
{
    QStringList texts;
    for (const Item& item : items) {
        const data::Field* f = d.findField(item.fieldName);
        // A list's copy shows what the list itself would show, its keys with its result.
        texts << (item.combo ? item.combo->recordText() : f ? f->displayText() : QString());
    }
    return texts;
}

// Common way to the dataset for all moves. Without an active dataset it does nothing, and an error
// raised by the move is caught by ErrorGuard instead of escaping into Qt's event handling.
void DbCtrlGrid::Private::moveTo(const std::function<void(data::Dataset&)>& move)
{
    data::Dataset* d = link.dataset();
    if (!d || !d->isActive())
        return;
    ErrorGuard::run([d, &move] { move(*d); });
}

void DbCtrlGrid::Private::moveBy(int distance)
{
    moveTo([distance](data::Dataset& d) { d.moveBy(distance); });
}

// A click on another record's panel makes that record current and enters the box clicked
// as the same click on the live panel would: the focus goes there, its text selected, a
// list drops down.
void DbCtrlGrid::Private::clicked(size_t panel, QPoint inPanel)
{
    data::Dataset* d = link.dataset();
    const Panel& p = panels[panel];
    if (!d || !d->isActive() || p.record == 0)
        return;
    int record = p.record;
    // A new record that holds nothing typed is cancelled as it is left, and the records
    // under it take their own numbers back.
    if (p.underNewRecord) {
        if (!ErrorGuard::run([d] { d->updateRecord(); }))
            return;
        if (!d->isModified())
            --record;
    }
    moveBy(record - d->recNo());
    if (d->recNo() != record)
        return;
    for (const Item& item : items) {
        if (!item.place.contains(inPanel))
            continue;
        QWidget* control = item.edit ? static_cast<QWidget*>(item.edit) : item.combo;
        enter(control);
        if (item.combo)
            item.combo->showPopup();
        return;
    }
}

// Enter goes on to the next box of the line that the tab key would reach; from the last
// one, to the first box of the next line.
void DbCtrlGrid::Private::enterPressed()
{
    std::vector<QWidget*> boxes;
    for (const Item& item : items) {
        QWidget* control = item.edit ? static_cast<QWidget*>(item.edit) : item.combo;
        if (control->isEnabled() && control->isVisible() && (control->focusPolicy() & Qt::TabFocus))
            boxes.push_back(control);
    }
    const auto at = std::find_if(boxes.begin(), boxes.end(), [](const QWidget* box) { return box->hasFocus(); });
    if (at == boxes.end())
        return;
    if (at + 1 != boxes.end()) {
        enter(*(at + 1));
        return;
    }
    if (nextLine())
        enter(boxes.front());
}

// The line left is posted; after the last one comes a new line, where the dataset takes
// one. A new line where nothing is typed yet stays the one to type into, and so does the
// line of a grid without records. False when there is no line to go to, or the line left
// was refused.
bool DbCtrlGrid::Private::nextLine()
{
    data::Dataset* d = link.dataset();
    if (!d || !d->isActive())
        return false;
    const bool untouchedNewLine = d->state() == data::Dataset::State::Insert && !d->isModified();
    if (untouchedNewLine || (d->state() == data::Dataset::State::Browse && d->isEmpty()))
        return true;
    bool moved = false;
    ErrorGuard::run([d, &moved] {
        const int before = d->recNo();
        d->next();
        if (d->recNo() == before && d->canInsertRecord())
            d->append();
        moved = d->recNo() != before;
    });
    return moved;
}

// Turns the bar's action into a record move. Qt emits actionTriggered when sliderPosition() is
// already the new one but value() is not, so a drag is read from sliderPosition(). A drag to the
// middle moves nothing, and the bar springs back.
void DbCtrlGrid::Private::scrolled(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: moveBy(1); break;
    case QAbstractSlider::SliderSingleStepSub: moveBy(-1); break;
    case QAbstractSlider::SliderPageStepAdd: moveBy(rows); break;
    case QAbstractSlider::SliderPageStepSub: moveBy(-rows); break;
    case QAbstractSlider::SliderToMinimum: moveTo([](data::Dataset& d) { d.first(); }); break;
    case QAbstractSlider::SliderToMaximum: moveTo([](data::Dataset& d) { d.last(); }); break;
    case QAbstractSlider::SliderMove:
        if (scrollBar->sliderPosition() == atFirst)
            moveTo([](data::Dataset& d) { d.first(); });
        else if (scrollBar->sliderPosition() == atEnd)
            moveTo([](data::Dataset& d) { d.last(); });
        break;
    default: break;
    }
    // The bar tells where the cursor is, not where it was dragged.
    showPosition();
}

// One notch of the wheel, over the panels or the scroll bar, moves one record.
void DbCtrlGrid::Private::wheeled(QWheelEvent& event)
{
    constexpr int notch = 120;
    // Fine-grained wheels and touchpads send parts of a notch. Three turns of 50 add up to 150:
    // one notch is taken and 30 stays for the next event. Division rounds toward zero, so turning
    // the other way works alike.
    wheelTurned += event.angleDelta().y();
    const int notches = wheelTurned / notch;
    wheelTurned -= notches * notch;
    // A positive turn, away from the user, goes to earlier records, hence the minus.
    if (notches != 0)
        moveBy(-notches);
    event.accept();
}

DbCtrlGrid::DbCtrlGrid(QWidget* parent) : QWidget(parent), d_(std::make_unique<Private>(*this))
{
    connect(d_->scrollBar, &QAbstractSlider::actionTriggered, this, [this](int action) { d_->scrolled(action); });
    // The bar only has three positions; turned, it would jump to the first or last record.
    d_->scrollBar->installEventFilter(this);
    // Has to wait until d_ is set: the panels send their events to eventFilter(), which reads d_.
    d_->rebuild();
}

// Defined here because unique_ptr needs the complete Private to delete it.
DbCtrlGrid::~DbCtrlGrid() = default;

// Rebinds the controls already on the template; those added later take the source from the grid's
// own link.
void DbCtrlGrid::setDataSource(data::DataSource* source)
{
    for (const Private::Item& item : d_->items) {
        if (item.edit)
            item.edit->setDataSource(source);
        if (item.combo)
            item.combo->setDataSource(source);
    }
    d_->link.setDataSource(source);
}

data::DataSource* DbCtrlGrid::dataSource() const
{
    return d_->link.dataSource();
}

void DbCtrlGrid::setRowCount(int rows)
{
    d_->rows = std::max(rows, 1);
    // The window may now be too short for the current record; follow(), called at the end, moves
    // top if so.
    d_->rebuild();
}

int DbCtrlGrid::rowCount() const
{
    return d_->rows;
}

void DbCtrlGrid::setPanelSize(int widthPx, int heightPx)
{
    d_->panelWidth = widthPx;
    d_->panelHeight = heightPx;
    d_->rebuild();
}

int DbCtrlGrid::panelWidth() const
{
    return d_->panelWidth;
}

int DbCtrlGrid::panelHeight() const
{
    return d_->panelHeight;
}

DbEdit* DbCtrlGrid::addEdit(const QString& fieldName, int x, int y, int widthPx, int heightPx)
{
    auto* edit = new DbEdit(d_->livePanel);
    edit->setGeometry(x, y, widthPx, heightPx);
    edit->setFieldName(fieldName);
    edit->setDataSource(dataSource());
    edit->installEventFilter(this);
    edit->show();
    d_->items.push_back({fieldName, QRect(x, y, widthPx, heightPx), edit, nullptr});
    d_->rebuild();
    return edit;
}

DbLookupComboBox* DbCtrlGrid::addLookupCombo(const QString& fieldName, int x, int y, int widthPx, int heightPx)
{
    auto* combo = new DbLookupComboBox(d_->livePanel);
    combo->setGeometry(x, y, widthPx, heightPx);
    combo->setFieldName(fieldName);
    combo->setDataSource(dataSource());
    combo->show();
    d_->items.push_back({fieldName, QRect(x, y, widthPx, heightPx), nullptr, combo});
    d_->rebuild();
    return combo;
}

int DbCtrlGrid::currentPanel() const
{
    return d_->current;
}

// A panel number out of range gives an empty list. The current panel is read from the live
// controls, since its own labels are blanked.
QStringList DbCtrlGrid::panelTexts(int panel) const
{
    QStringList texts;
    if (panel < 0 || panel >= d_->rows)
        return texts;
    for (size_t i = 0; i < d_->items.size(); ++i) {
        const Private::Item& item = d_->items[i];
        if (panel != d_->current)
            texts << d_->panels[size_t(panel)].copies[i]->text();
        else if (item.edit)
            texts << item.edit->text();
        else
            texts << item.combo->currentText();
    }
    return texts;
}

QSize DbCtrlGrid::sizeHint() const
{
    return {d_->panelWidth + d_->scrollBar->width(), d_->rows * d_->panelHeight};
}

bool DbCtrlGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d_->scrollBar && event->type() == QEvent::Wheel) {
        d_->wheeled(*static_cast<QWheelEvent*>(event));
        return true;
    }
    // The first click into a live edit selects its text, as a click on another panel does;
    // a click into the edit that has the focus puts the caret where it was made. The focus
    // comes with the press, before the edit hears it.
    if (event->type() == QEvent::FocusIn && qobject_cast<DbEdit*>(watched))
        d_->clickedInto = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason ? watched : nullptr;
    if (event->type() != QEvent::MouseButtonPress)
        return QWidget::eventFilter(watched, event);
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    for (size_t i = 0; i < d_->panels.size(); ++i) {
        if (d_->panels[i].frame == watched) {
            d_->clicked(i, at);
            return true;
        }
    }
    if (watched == d_->clickedInto) {
        d_->clickedInto = nullptr;
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            enter(static_cast<QWidget*>(watched));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DbCtrlGrid::wheelEvent(QWheelEvent* event)
{
    d_->wheeled(*event);
}

void DbCtrlGrid::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up: d_->moveBy(-1); break;
    case Qt::Key_Down: d_->moveBy(1); break;
    case Qt::Key_PageUp: d_->moveBy(-d_->rows); break;
    case Qt::Key_PageDown: d_->moveBy(d_->rows); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: d_->enterPressed(); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

} // namespace ui
