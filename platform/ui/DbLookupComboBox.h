#pragma once

#include "data/DataSource.h"
#include "ui/FieldLink.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace ui {

// A drop-down list bound to a lookup field: it lists the result values of the field's
// lookup dataset, shows the current record's one, and choosing an entry puts the record
// in edit and sets its key fields to that entry's keys, which the lookup field follows.
// Typed with the list closed, text finds the first entry that starts with it, by its
// result or by its keys when they are shown, without regard to case or accents; a space
// is typed text like any other, and a pause starts a new search. While it shows no entry,
// a key that would choose one by its place opens the list instead: the entry is chosen
// with Enter or a click. The list opens as wide as its longest entry, each entry's tooltip
// its whole text, and the box's tooltip is the entry it shows when that is too wide for it.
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

    // Each entry shows its keys before the result, "512 — Banque", so that entries
    // sharing a result are told apart.
    void setKeysShown(bool shown);
    bool keysShown() const { return keysShown_; }
    // An entry before the others, "(aucun)", that empties the key fields: the record then
    // stands on no row of the lookup. It is what a record without keys shows.
    void setNoneEntry(const QString& text);
    // The entries in the French order of their texts, accents and case only breaking ties,
    // rather than in the lookup dataset's order.
    void setSortedByText(bool sorted);

    // What the list shows for the record its dataset reads now; empty when no entry has
    // the record's keys.
    QString recordText() const;

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A character composed by an input method (a dead key, "é") is typed text as well.
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The wheel changes the choice only of a list that has the focus; over another one it
    // goes to what lies under it.
    void wheelEvent(QWheelEvent* event) override;

private:
    class ListLink;

    data::Field* lookupField() const;
    // The current record's values of the lookup field's key fields.
    std::vector<QVariant> currentKeys() const;
    QString entryText(const QStringList& keys, const QString& result) const;
    void showField();
    // The current record's keys are all empty.
    bool withoutKeys() const;
    // The tooltip of the entry shown, whole when the box cuts it.
    void showWholeText();
    void loadList();
    void chosen(int index);
    // Sets the key fields to those of the entry; false when nothing may be set.
    bool store(int index);
    void type(const QString& text);
    // Chooses the first entry that starts with what was typed.
    void find();

    FieldLink link_;
    // Hears the lookup dataset, so the list is read again when its rows are.
    data::DataSource lookupSource_;
    std::unique_ptr<ListLink> listLink_;
    bool listStale_ = true;
    std::vector<std::vector<QVariant>> keys_;  // the lookup keys of each entry
    std::vector<QStringList> searched_;         // what typing finds each entry by, folded
    bool keysShown_ = false;
    QString noneEntry_;
    bool sortedByText_ = false;
    QString typed_;
    bool searching_ = false;  // what the search chooses is being shown
    QElapsedTimer sinceTyped_;
};

} // namespace ui
