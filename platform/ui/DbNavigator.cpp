/*
 * A row of ten buttons moves through a dataset and edits, posts or refreshes it, by mouse, by the
 * arrow keys with Space or Enter, or by window shortcuts. Each of these ways ends in clicked(),
 * which runs the dataset call under ErrorGuard. The way back is the data link: dataset events
 * reach updateButtons(), which works out afresh what is shown and enabled. The row takes the focus
 * as one widget, and keySlot_ remembers the button its keys act on, an index that looks() and
 * buttons_ share.
 */
#include "ui/DbNavigator.h"

#include "data/DataLink.h"
#include "data/Dataset.h"
#include "ui/Dialogs.h"
#include "ui/ErrorGuard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QToolButton>

namespace ui {
namespace {

const QString deleteQuestion = QStringLiteral("Supprimer l'enregistrement ?");

struct Look {
    DbNavigator::Button button;
    QString glyph;
    QString tip;
};

// The order here is the order from left to right as well as the slot number. A new button needs
// its entry, a larger array, and a case in both updateButtons() and clicked().
const std::array<Look, 10>& looks()
{
    static const std::array<Look, 10> all{{
        {DbNavigator::First, QStringLiteral("|◀"), QStringLiteral("Premier")},
        {DbNavigator::Prior, QStringLiteral("◀"), QStringLiteral("Précédent")},
        {DbNavigator::Next, QStringLiteral("▶"), QStringLiteral("Suivant")},
        {DbNavigator::Last, QStringLiteral("▶|"), QStringLiteral("Dernier")},
        {DbNavigator::Insert, QStringLiteral("+"), QStringLiteral("Insérer")},
        {DbNavigator::Delete, QStringLiteral("−"), QStringLiteral("Supprimer")},
        {DbNavigator::Edit, QStringLiteral("▲"), QStringLiteral("Modifier")},
        {DbNavigator::Post, QStringLiteral("✔"), QStringLiteral("Enregistrer")},
        {DbNavigator::Cancel, QStringLiteral("✘"), QStringLiteral("Annuler")},
        {DbNavigator::Refresh, QStringLiteral("↻"), QStringLiteral("Rafraîchir")},
    }};
    return all;
}

// A value that is no single entry of the table, such as two flags combined, falls back to slot 0,
// First.
size_t slotOf(DbNavigator::Button button)
{
    for (size_t i = 0; i < looks().size(); ++i)
        if (looks()[i].button == button)
            return i;
    return 0;
}

} // namespace

class DbNavigator::Link : public data::DataLink {
public:
    explicit Link(DbNavigator& navigator) : navigator_(navigator) {}

protected:
    void dataEvent(data::DataEvent event, data::Field*) override
    {
        // updateButtons() reads the dataset's state, position and permissions but no field value,
        // so these two events are passed over.
        if (event != data::DataEvent::RecordChanged && event != data::DataEvent::UpdateData)
            navigator_.updateButtons();
    }

private:
    DbNavigator& navigator_;
};

// A button of the row: it never takes the focus itself; the row marks the one its keys act on.
class DbNavigator::RowButton : public QToolButton {
public:
    explicit RowButton(QWidget* parent) : QToolButton(parent) { setFocusPolicy(Qt::NoFocus); }

    void setMarked(bool marked)
    {
        if (marked_ == marked)
            return;
        marked_ = marked;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QToolButton::paintEvent(event);
        if (!marked_)
            return;
        QStylePainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Some styles draw the focus frame only when this state is set, and initFrom() need not
        // set it on a button that has no focus.
        option.state |= QStyle::State_KeyboardFocusChange;
        option.rect = rect().adjusted(3, 3, -3, -3);
        option.backgroundColor = palette().color(QPalette::Button);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }

private:
    bool marked_ = false;
};

DbNavigator::Buttons DbNavigator::allButtons()
{
    Buttons all;
    for (const Look& look : looks())
        all |= look.button;
    return all;
}

DbNavigator::DbNavigator(QWidget* parent)
    : QWidget(parent), link_(std::make_unique<Link>(*this)), visible_(allButtons())
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Tab focus alone: a click on a button, which refuses the focus itself, does not bring it to
    // the row either.
    setFocusPolicy(Qt::TabFocus);
    for (size_t i = 0; i < looks().size(); ++i) {
        const Look& look = looks()[i];
        auto* b = new RowButton(this);
        b->setText(look.glyph);
        b->setToolTip(look.tip);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        row->addWidget(b);
        connect(b, &QAbstractButton::clicked, this, [this, which = look.button] { clicked(which); });
        buttons_[i] = b;
    }
    // Comes after the loop because it goes through the whole of buttons_. With no source bound
    // yet, it leaves them all disabled.
    updateButtons();
}

DbNavigator::~DbNavigator() = default;

void DbNavigator::setDataSource(data::DataSource* source)
{
    link_->setDataSource(source);
}

data::DataSource* DbNavigator::dataSource() const
{
    return link_->dataSource();
}

void DbNavigator::setVisibleButtons(Buttons buttons)
{
    visible_ = buttons;
    updateButtons();
    stepKeyButton(0);
}

QAbstractButton* DbNavigator::button(Button which) const
{
    return buttons_[slotOf(which)];
}

DbNavigator::Button DbNavigator::keyButton() const
{
    return looks()[keySlot_].button;
}

// Moves the mark to the nearest shown button in the direction of step and stays put at either end;
// 0 just checks the slot and refreshes the marks. With Prior hidden, a step of 1 from First (slot
// 0) passes slot 1 and stops at Next (slot 2). Disabled buttons are not skipped, so the mark does
// not jump when the dataset changes state; keyPressEvent() checks isEnabled() instead.
void DbNavigator::stepKeyButton(int step)
{
    const int count = int(looks().size());
    const auto shown = [this](int slot) { return visible_.testFlag(looks()[size_t(slot)].button); };
    int slot = int(keySlot_);
    // A button hidden meanwhile gives way to the first shown one.
    if (!shown(slot)) {
        slot = 0;
        while (slot < count - 1 && !shown(slot))
            ++slot;
    }
    // A step of 0 would leave next in range for ever, hence the last condition.
    for (int next = slot + step; next >= 0 && next < count && step != 0; next += step) {
        if (shown(next)) {
            slot = next;
            break;
        }
    }
    keySlot_ = size_t(slot);
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setMarked(hasFocus() && i == keySlot_);
}

void DbNavigator::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left: stepKeyButton(-1); break;
    case Qt::Key_Right: stepKeyButton(1); break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // On a disabled button the key does nothing but is still accepted below, so Enter does not
        // go on to the window's default button.
        if (buttons_[keySlot_]->isEnabled())
            clicked(keyButton());
        break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

// To be called once per window: with a second shortcut on the same keys, Qt reports them as
// ambiguous and activated is not emitted. The tooltip would also get its suffix twice.
void DbNavigator::setWindowKeys(QWidget* firstControl)
{
    const auto key = [this](Button which, QKeyCombination combination, const std::function<void()>& after) {
        auto* shortcut = new QShortcut(QKeySequence(combination), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, which, after] {
            // The shortcut fires whatever the button's state, so a hidden or disabled button has
            // to be ruled out here.
            if (!visible_.testFlag(which) || !button(which)->isEnabled())
                return;
            clicked(which);
            after();
        });
        QAbstractButton* b = button(which);
        b->setToolTip(b->toolTip() + QStringLiteral(" (%1)").arg(shortcut->key().toString(QKeySequence::NativeText)));
    };
    // The shortcut may outlive the control; the guarded pointer then reads null and the focus
    // stays where it is.
    QPointer<QWidget> first(firstControl);
    key(Insert, Qt::CTRL | Qt::Key_N, [this, first] {
        const data::Dataset* d = link_->dataset();
        // An insert that failed was caught inside clicked(), so the state is what tells whether
        // there is a new record to type into.
        if (first && d && d->state() == data::Dataset::State::Insert)
            first->setFocus(Qt::ShortcutFocusReason);
    });
    key(Post, Qt::CTRL | Qt::Key_S, [] {});
}

void DbNavigator::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    stepKeyButton(0);
}

// hasFocus() is already false here, so the step of 0 clears the mark while keySlot_ stays: coming
// back with Tab finds the same button marked.
void DbNavigator::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    stepKeyButton(0);
}

void DbNavigator::updateButtons()
{
    const data::Dataset* d = link_->dataset();
    const bool active = d && d->isActive();
    const bool editing =
        active && (d->state() == data::Dataset::State::Edit || d->state() == data::Dataset::State::Insert);
    // Browsing and editing exclude each other: while a record is being edited or inserted, Post
    // and Cancel are the only buttons enabled. Without a dataset both are false and d is not
    // dereferenced.
    const bool browsing = active && !editing;
    const bool modifiable = browsing && d->canModify();
    const bool hasRecord = active && !d->isEmpty();
    const bool insertable = modifiable && d->canInsertRecord();
    const bool recordModifiable = insertable && hasRecord && d->canModifyRecord();
    // A dataset that cannot change offers the moves only.
    const auto enabled = [&](Button b) {
        switch (b) {
        case First:
        // Records count from 1, so First and Prior are off at recNo 1 and on from 2.
        case Prior: return browsing && d->recNo() > 1;
        case Next:
        case Last: return browsing && !d->eof();
        case Refresh: return modifiable;
        case Insert: return insertable;
        case Delete:
        case Edit: return recordModifiable;
        case Post:
        case Cancel: return editing;
        }
        return false;
    };
    for (size_t i = 0; i < looks().size(); ++i) {
        const Button b = looks()[i].button;
        buttons_[i]->setHidden(!visible_.testFlag(b));
        buttons_[i]->setEnabled(enabled(b));
    }
}

void DbNavigator::clicked(Button which)
{
    data::Dataset* d = link_->dataset();
    if (!d)
        return;
    ErrorGuard::run([this, d, which] {
        switch (which) {
        case First: d->first(); break;
        case Prior: d->prior(); break;
        case Next: d->next(); break;
        case Last: d->last(); break;
        case Insert: d->insert(); break;
        case Delete:
            if (Dialogs::current().confirm(deleteQuestion))
                d->remove();
            break;
        case Edit: d->edit(); break;
        case Post: d->post(); break;
        case Cancel: d->cancel(); break;
        case Refresh:
            // Runs under the same guard: if it throws, the refresh does not take place.
            if (beforeRefresh)
                beforeRefresh();
            d->refresh();
            break;
        }
    });
}

} // namespace ui
