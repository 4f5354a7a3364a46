/*
 * Keeps one flag, modified_, that says whether the control's text is ahead of the field.
 * updateRecord() writes that text through writeField, on request or when an UpdateData event
 * arrives; other events drop it and show the field again, except a change to an unrelated field.
 * The field is looked up by name at each use, so no pointer outlives a closed dataset.
 */
#include "ui/FieldLink.h"

#include "data/Dataset.h"
#include "data/Field.h"

#include <QStringList>

namespace ui {

void FieldLink::setFieldName(const QString& name)
{
    fieldName_ = name;
    // Text typed for the former field must not be written into the new one.
    modified_ = false;
    show();
}

data::Field* FieldLink::field() const
{
    const data::Dataset* d = dataset();
    if (!d || !d->isActive() || fieldName_.isEmpty())
        return nullptr;
    return d->findField(fieldName_);
}

void FieldLink::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    show();
}

bool FieldLink::canModify() const
{
    const data::Field* f = field();
    if (readOnly_ || !f || !f->dataset().canModifyRecord())
        return false;
    switch (f->kind()) {
    case data::Field::Kind::Data:
        return !f->isReadOnly();
    case data::Field::Kind::Lookup: {
        // With keys "A;B", both must exist and be writable: one read-only key blocks the lookup.
        const QStringList keys = f->keyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (!f->lookupDataset() || keys.isEmpty())
            return false;
        for (const QString& name : keys) {
            const data::Field* key = f->dataset().findField(name);
            if (!key || key->isReadOnly())
                return false;
        }
        return true;
    }
    case data::Field::Kind::Calculated:
        return false;
    }
    return false;
}

bool FieldLink::isEditing() const
{
    const data::Dataset* d = dataset();
    return d && (d->state() == data::Dataset::State::Edit || d->state() == data::Dataset::State::Insert);
}

void FieldLink::edit()
{
    if (data::Dataset* d = dataset(); d && !isEditing())
        d->edit();
}

void FieldLink::updateRecord()
{
    if (!modified_ || !writeField)
        return;
    // When this throws, modified_ stays true, so the next call tries the same text again.
    writeField();
    modified_ = false;
}

void FieldLink::reset()
{
    modified_ = false;
    show();
}

void FieldLink::dataEvent(data::DataEvent event, data::Field* changed)
{
    if (event == data::DataEvent::UpdateData) {
        // Before a post: a refused text stops the post and the record stays in edit.
        updateRecord();
        return;
    }
    if (event == data::DataEvent::RecordChanged && changed) {
        // Calculated and lookup values depend on other fields, so they follow every change.
        const data::Field* own = field();
        // Typing in a data field thus survives a change to another field. A null own falls
        // through, and the control is shown anew.
        if (own && own != changed && own->kind() == data::Field::Kind::Data)
            return;
    }
    modified_ = false;
    show();
}

void FieldLink::show()
{
    if (showField)
        showField();
}

} // namespace ui
