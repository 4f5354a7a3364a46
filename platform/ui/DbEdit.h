#pragma once

#include "ui/FieldLink.h"

#include <QLineEdit>

namespace data {
class DataSource;
}

namespace ui {

// An edit showing one field of the current record. It shows the field's display text,
// and its editing text from the moment the user comes into it until the record is posted
// or left: a record posted under the focus shows its display text again, until the next
// keystroke brings the editing text back. The first keystroke puts a browsed record in
// edit; what was typed goes into the field when the control is left, when Enter is pressed
// and before the record is posted. Enter then goes on to the window unless the text was
// refused. Escape drops what was typed.
// Without the focus it shows its text from the first character. A text the field refused
// keeps the focus in the control, where it can be put right.
class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);

    void setDataSource(data::DataSource* source) { link_.setDataSource(source); }
    data::DataSource* dataSource() const { return link_.dataSource(); }
    void setFieldName(const QString& name) { link_.setFieldName(name); }
    const QString& fieldName() const { return link_.fieldName(); }
    data::Field* field() const { return link_.field(); }

    // The control's own setting. Typing is refused as well while the dataset or the field
    // cannot change; isReadOnly() tells whether typing is refused now.
    void setReadOnly(bool readOnly) { link_.setReadOnly(readOnly); }
    // Typing limited to what the field can hold: a whole number its digits, a sign and the
    // spaces between thousands (a decimal separator is taken, to be refused when written),
    // a text no more characters than its column. Without it, what the field cannot hold is
    // refused with its message when it is written.
    void setTypingLimited(bool limited);
    bool typingLimited() const { return typingLimited_; }
    // Without a tab stop the control is skipped by the tab key but still takes a click.
    void setTabStop(bool tabStop);
    bool tabStop() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The editing text, or the display text.
    void showField(bool editingText);
    // What may be typed, by the field's type and size.
    void limitTyping(const data::Field* field);
    void userEdited();
    // False when the field refused the text, whose error was shown.
    bool writeBack();

    FieldLink link_;
    bool startingEdit_ = false;
    bool editingTextShown_ = false;
    bool typingLimited_ = false;
};

} // namespace ui
