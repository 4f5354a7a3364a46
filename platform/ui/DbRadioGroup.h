#pragma once

#include "ui/FieldLink.h"

#include <QGroupBox>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;

namespace data {
class DataSource;
}

namespace ui {

// A captioned box of radio buttons in a column, one per item, bound to one field: the
// button whose stored value equals the field's text is checked, none when no value
// matches; clicking a button puts the record in edit and stores that button's value.
class DbRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit DbRadioGroup(QWidget* parent = nullptr);

    void setDataSource(data::DataSource* source) { link_.setDataSource(source); }
    data::DataSource* dataSource() const { return link_.dataSource(); }
    void setFieldName(const QString& name) { link_.setFieldName(name); }
    const QString& fieldName() const { return link_.fieldName(); }

    // The buttons' texts; an item without a stored value of its own stores its text.
    void setItems(const QStringList& items);
    const QStringList& items() const { return items_; }
    void setValues(const QStringList& values);
    const QStringList& values() const { return values_; }

    void setReadOnly(bool readOnly) { link_.setReadOnly(readOnly); }
    bool isReadOnly() const { return link_.isReadOnly(); }

    // The checked button's index, -1 when none is checked.
    int itemIndex() const;
    QAbstractButton* button(int index) const;

private:
    QString valueOf(int index) const;
    void showField();
    void buttonClicked(int index);

    FieldLink link_;
    QButtonGroup* group_;
    QStringList items_;
    QStringList values_;
};

} // namespace ui
