/*
 * Fills the values of a row that no query delivers and finds rows by key through a hash. For each
 * row, calculate works inside on, which makes that row the one that fields read and set writes,
 * first resolving the lookups and then calling the dataset's handler. Lookups from other datasets
 * need find, whose hash lasts until the window's change count or the key fields differ, or
 * forgetIndex drops it.
 */
#include "data/CalculatedFields.h"

#include "data/Dataset.h"
#include "data/Field.h"
#include "data/RowWindow.h"
#include "data/Values.h"

#include <QHash>

#include <algorithm>

namespace data {

struct CalculatedFields::Index {
    QString keyFields;
    int changes = 0;  // the window's, when the index was made
    QHash<QString, int> rowOf;
};

CalculatedFields::CalculatedFields(Dataset& dataset) : dataset_(dataset) {}

CalculatedFields::~CalculatedFields() = default;

// Calls may nest: the previous row comes back on return and on an exception alike.
void CalculatedFields::on(const Row& row, const std::function<void()>& work)
{
    const Row* saved = row_;
    row_ = &row;
    try {
        work();
    } catch (...) {
        row_ = saved;
        throw;
    }
    row_ = saved;
}

void CalculatedFields::set(int index, const QVariant& value)
{
    // Needs a call of on in progress, since row_ is null outside it.
    const_cast<Row*>(row_)->values[size_t(index)] = value;
}

void CalculatedFields::calculate(Row& row, const std::vector<std::unique_ptr<Field>>& fields)
{
    // With data fields alone the row stays untouched and onCalcFields is not called.
    const bool any = std::any_of(fields.begin(), fields.end(), [](const auto& f) { return f->kind() != Field::Kind::Data; });
    if (!any)
        return;
    on(row, [&] {
        for (const auto& f : fields) {
            if (f->kind() == Field::Kind::Calculated) {
                // Cleared first, so a field that the handler leaves alone is null and not a value
                // from an earlier pass.
                row.values[size_t(f->index())] = QVariant();
            } else if (f->kind() == Field::Kind::Lookup) {
                // Stays null when the field has no lookup dataset.
                QVariant result;
                if (Dataset* source = f->lookupDataset()) {
                    std::vector<QVariant> keys;
                    for (const QString& k : Field::names(f->keyFields()))
                        keys.push_back(dataset_.fieldByName(k).value());
                    result = source->lookup(f->lookupKeyFields(), keys, f->lookupResultField());
                }
                row.values[size_t(f->index())] = result;
            }
        }
        if (dataset_.onCalcFields)
            dataset_.onCalcFields(dataset_);
    });
}

int CalculatedFields::find(RowWindow& window, const QString& keyFields, const std::vector<const Field*>& keys,
                           const std::vector<QVariant>& keyValues)
{
    if (!index_ || index_->changes != window.changes() || index_->keyFields.compare(keyFields, Qt::CaseInsensitive) != 0) {
        // A dataset used for lookups holds all its rows: they are few.
        window.holdAll();
        auto index = std::make_unique<Index>();
        index->keyFields = keyFields;
        // Counted after holdAll, so that rows loaded by it do not make the new index look stale.
        index->changes = window.changes();
        for (int i = 0; i < window.size(); ++i) {
            std::vector<QVariant> values;
            for (const Field* k : keys)
                values.push_back(window.row(i).values[size_t(k->index())]);
            // When several rows share a key, the last one replaces the others.
            index->rowOf.insert(Values::key(values), i);
        }
        index_ = std::move(index);
    }
    const auto found = index_->rowOf.constFind(Values::key(keyValues));
    return found == index_->rowOf.constEnd() ? -1 : *found;
}

void CalculatedFields::forgetIndex()
{
    index_.reset();
}

} // namespace data
