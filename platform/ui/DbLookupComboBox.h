#pragma once

#include "data/DataSource.h"
#include "ui/FieldLink.h"

#include <QComboBox>
#include <QVariant>
#include <memory>
#include <vector>

namespace ui {

// A drop-down list bound to a lookup field: it lists the result values of the field's
// lookup dataset, shows the current record's one, and choosing an entry puts the record
// in edit and sets its key fields to that entry's keys, which the lookup field follows.
class DbLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DbLookupComboBox(QWidget* parent = nullptr);
    ~DbLookupComboBox() override;

    void setDataSource(data::DataSource* source) { link_.setDataSource(source); }
    data::DataSource* dataSource() const { return link_.dataSource(); }
    void setFieldName(const QString& name) { link_.setFieldName(name); }
    const QString& fieldName() const { return link_.fieldName(); }

    // A read-only list neither drops down nor changes.
    void setReadOnly(bool readOnly) { link_.setReadOnly(readOnly); }
    bool isReadOnly() const { return link_.isReadOnly(); }

    void showPopup() override;

protected:
    // The wheel changes the choice only of a list that has the focus; over another one it
    // goes to what lies under it.
    void wheelEvent(QWheelEvent* event) override;

private:
    class ListLink;

    data::Field* lookupField() const;
    // The current record's values of the lookup field's key fields.
    std::vector<QVariant> currentKeys() const;
    void showField();
    void loadList();
    void chosen(int index);
    // Sets the key fields to those of the entry; false when nothing may be set.
    bool store(int index);

    FieldLink link_;
    // Hears the lookup dataset, so the list is read again when its rows are.
    data::DataSource lookupSource_;
    std::unique_ptr<ListLink> listLink_;
    bool listStale_ = true;
    std::vector<std::vector<QVariant>> keys_;  // the lookup keys of each entry
};

} // namespace ui
