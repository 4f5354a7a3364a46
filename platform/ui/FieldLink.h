#pragma once

#include "data/DataLink.h"

#include <QString>
#include <functional>

namespace data {
class Field;
}

namespace ui {

// A control's tie to one field of whatever dataset its data source shows. It tells the
// control when to show the field anew and when to write back what the user typed, and
// puts the dataset in edit when the user starts changing a browsed record.
class FieldLink : public data::DataLink {
public:
    // Called by the link; set by the control that owns it.
    std::function<void()> showField;   // the field's value, the record or the state changed
    std::function<void()> writeField;  // put the typed text into the field; may throw

    // Matched without regard to case in the dataset shown at the time.
    void setFieldName(const QString& name);
    const QString& fieldName() const { return fieldName_; }
    // Null while the dataset is closed or has no such field.
    data::Field* field() const;

    // The control's own setting, on top of what the dataset and the field allow.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    // Whether the user may change the value now; a lookup field is changed through its key fields.
    bool canModify() const;
    // The dataset is in edit or insert.
    bool isEditing() const;

    // Puts a browsing dataset in edit; the dataset's error goes to the caller.
    void edit();
    // The control holds typed text the field does not have yet.
    void setModified() { modified_ = true; }
    bool isModified() const { return modified_; }
    // Writes the typed text now (leaving the control, Enter); a refused text stays typed.
    void updateRecord();
    // Drops the typed text and shows the field again.
    void reset();

protected:
    void dataEvent(data::DataEvent event, data::Field* field) override;

private:
    void show();

    QString fieldName_;
    bool readOnly_ = false;
    bool modified_ = false;
};

} // namespace ui
