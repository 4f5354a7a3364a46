/*
 * Keeps a column of radio buttons and a field's text in step, both ways. The link's callback and a
 * change of items or values lead to showField(), which picks the button from the field; a click
 * goes to buttonClicked(), which writes the field or, failing that, shows it again. A button's id
 * in the group is its index in the items, and valueOf() turns that index into the stored text.
 */
#include "ui/DbRadioGroup.h"

#include "data/Field.h"
#include "ui/ErrorGuard.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ui {

DbRadioGroup::DbRadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this))
{
    // Packed, so four items fit a box of about a hundred pixels as the windows lay it out.
    (new QVBoxLayout(this))->setSpacing(0);
    link_.showField = [this] { showField(); };
    // idClicked comes from a click and not from setChecked(), so showField() never writes back
    // into the field.
    connect(group_, &QButtonGroup::idClicked, this, &DbRadioGroup::buttonClicked);
}

void DbRadioGroup::setItems(const QStringList& items)
{
    // buttons() returns a copy, so deleting a button, which also takes it out of the group, does
    // not disturb the loop.
    for (QAbstractButton* b : group_->buttons())
        delete b;
    items_ = items;
    for (int i = 0; i < items_.size(); ++i) {
        auto* b = new QRadioButton(items_[i], this);
        group_->addButton(b, i);
        layout()->addWidget(b);
        b->show();
    }
    showField();
}

void DbRadioGroup::setValues(const QStringList& values)
{
    values_ = values;
    showField();
}

QString DbRadioGroup::valueOf(int index) const
{
    // With items A, B, C and values 1, 2, index 1 gives "2" and index 2 falls back to "C". The
    // index must not be negative.
    return index < values_.size() ? values_[index] : items_.value(index);
}

int DbRadioGroup::itemIndex() const
{
    return group_->checkedId();
}

QAbstractButton* DbRadioGroup::button(int index) const
{
    return group_->button(index);
}

void DbRadioGroup::showField()
{
    int checked = -1;
    if (const data::Field* f = link_.field()) {
        const QString value = f->text().trimmed();
        // The first match wins when two items store the same value, and an empty field matches
        // none.
        for (int i = 0; i < items_.size() && checked < 0; ++i)
            if (!value.isEmpty() && valueOf(i) == value)
                checked = i;
    }
    if (checked >= 0) {
        group_->button(checked)->setChecked(true);
    } else if (QAbstractButton* b = group_->checkedButton()) {
        // An exclusive group never unchecks its last button by itself.
        group_->setExclusive(false);
        b->setChecked(false);
        group_->setExclusive(true);
    }
}

void DbRadioGroup::buttonClicked(int index)
{
    const data::Field* f = link_.field();
    if (f && f->text().trimmed() == valueOf(index))
        return;
    // The click has already checked the button, so when nothing could be stored the field's own
    // button must be checked again.
    const bool stored = link_.canModify() && ErrorGuard::run([this, index] {
        link_.edit();
        if (data::Field* field = link_.field())
            field->setText(valueOf(index));
    });
    if (!stored)
        showField();
}

} // namespace ui
