/*
 * Fills a combo box with the rows of a lookup field's dataset and keeps it on the entry whose keys
 * match the current record. ListLink only marks the list stale when the lookup dataset changes;
 * the reading waits for the next showField() or showPopup(). A user's choice goes through chosen()
 * to store(), which writes the key fields at once, and a choice that is not stored is undone by
 * showing the record again.
 */
#include "ui/DbLookupComboBox.h"

#include "data/DataLink.h"
#include "data/Dataset.h"
#include "data/Field.h"
#include "data/Values.h"
#include "ui/ErrorGuard.h"

#include <QStringList>
#include <QWheelEvent>
#include <algorithm>

namespace ui {
namespace {

// Splits a list of field names: "A;;B" gives A and B, and an empty list gives no names.
QStringList names(const QString& list)
{
    return list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace

class DbLookupComboBox::ListLink : public data::DataLink {
public:
    explicit ListLink(bool& stale) : stale_(stale) {}

protected:
    // Only sets the flag, so several changes in a row cost one reading of the list.
    void dataEvent(data::DataEvent event, data::Field*) override
    {
        if (event == data::DataEvent::ActiveChanged || event == data::DataEvent::DatasetChanged)
            stale_ = true;
    }

private:
    bool& stale_;
};

DbLookupComboBox::DbLookupComboBox(QWidget* parent)
    : QComboBox(parent), listLink_(std::make_unique<ListLink>(listStale_))
{
    listLink_->setDataSource(&lookupSource_);
    // A wheel turned over the list must not give it the focus, and with it the record.
    setFocusPolicy(Qt::StrongFocus);
    // No writeField is set, since a choice is stored as soon as it is made. The activated signal
    // comes from the user's choices only, so setCurrentIndex() in showField() does not store
    // anything.
    link_.showField = [this] { showField(); };
    connect(this, &QComboBox::activated, this, &DbLookupComboBox::chosen);
}

DbLookupComboBox::~DbLookupComboBox() = default;

// Null when the field is missing or is not a lookup field; the list is then empty and shows no
// entry.
data::Field* DbLookupComboBox::lookupField() const
{
    data::Field* f = link_.field();
    return f && f->kind() == data::Field::Kind::Lookup ? f : nullptr;
}

void DbLookupComboBox::showField()
{
    const data::Field* f = lookupField();
    data::Dataset* lookup = f ? f->lookupDataset() : nullptr;
    if (lookupSource_.dataset() != lookup) {
        lookupSource_.setDataset(lookup);
        listStale_ = true;
    }
    if (listStale_)
        loadList();
    // The first entry with the record's keys is taken; without a match the index stays -1 and the
    // box is blank.
    int shown = -1;
    const std::vector<QVariant> current = currentKeys();
    for (size_t i = 0; i < keys_.size() && shown < 0; ++i)
        if (data::Values::sameKey(keys_[i], current))
            shown = int(i);
    setCurrentIndex(shown);
}

std::vector<QVariant> DbLookupComboBox::currentKeys() const
{
    std::vector<QVariant> current;
    if (const data::Field* f = lookupField()) {
        for (const QString& name : names(f->keyFields())) {
            const data::Field* key = f->dataset().findField(name);
            // A missing field gives a null value, so the later keys keep their positions.
            current.push_back(key ? key->value() : QVariant());
        }
    }
    return current;
}

void DbLookupComboBox::loadList()
{
    clear();
    keys_.clear();
    // Cleared before the reading, so a change heard meanwhile marks the list stale again. The
    // early returns below also leave an empty list that counts as read, until the lookup dataset
    // reports a change.
    listStale_ = false;
    const data::Field* f = lookupField();
    data::Dataset* lookup = lookupSource_.dataset();
    if (!f || !lookup || !lookup->isActive())
        return;
    const data::Field* result = lookup->findField(f->lookupResultField());
    std::vector<const data::Field*> keyFields;
    for (const QString& name : names(f->lookupKeyFields()))
        keyFields.push_back(lookup->findField(name));
    if (!result || keyFields.empty() || std::find(keyFields.begin(), keyFields.end(), nullptr) != keyFields.end())
        return;
    // Adds keys and entry together: keys_[i] must always belong to entry i, as showField() and
    // store() go from one to the other by index.
    const auto addRow = [&] {
        std::vector<QVariant> keys;
        for (const data::Field* k : keyFields)
            keys.push_back(k->value());
        keys_.push_back(std::move(keys));
        addItem(result->displayText());
    };
    // Record numbers start at 1; the first that cannot be read ends the list.
    int recNo = 1;
    while (lookup->readRecord(recNo, addRow))
        ++recNo;
}

void DbLookupComboBox::showPopup()
{
    if (!link_.canModify())
        return;
    // Rows changed since the last showing are read before the list opens; if that fails, it stays
    // closed.
    if (listStale_ && !ErrorGuard::run([this] { showField(); }))
        return;
    QComboBox::showPopup();
}

void DbLookupComboBox::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        // An ignored event goes on to the parent: over a live list in a DbCtrlGrid, the wheel then
        // moves the grid's records.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void DbLookupComboBox::chosen(int index)
{
    bool stored = false;
    ErrorGuard::run([this, index, &stored] { stored = store(index); });
    // A choice not stored (read-only, refused) gives way to the record's value again.
    if (!stored)
        ErrorGuard::run([this] { showField(); });
}

bool DbLookupComboBox::store(int index)
{
    data::Field* f = lookupField();
    if (!f || !link_.canModify() || index < 0 || size_t(index) >= keys_.size())
        return false;
    const QStringList keyNames = names(f->keyFields());
    // A copy: putting the record in edit shows the field again, which may read the list again.
    const std::vector<QVariant> keys = keys_[size_t(index)];
    // Key fields and lookup key fields pair up by position, so lists of different lengths cannot
    // be stored.
    if (size_t(keyNames.size()) != keys.size())
        return false;
    // Choosing the entry already shown counts as stored and does not put the record in edit.
    if (data::Values::sameKey(keys, currentKeys()))
        return true;
    link_.edit();
    for (int i = 0; i < keyNames.size(); ++i)
        f->dataset().fieldByName(keyNames[i]).setValue(keys[size_t(i)]);
    return true;
}

} // namespace ui
