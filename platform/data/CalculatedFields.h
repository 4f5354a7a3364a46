#pragma once

#include "data/Row.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace data {

class Dataset;
class Field;
class RowWindow;

// What a dataset works out rather than reads: its lookup fields, found by key in another
// dataset, and its calculated fields, which its handler fills; and, for a dataset that
// lookups read, the index of its rows by key.
class CalculatedFields {
public:
    explicit CalculatedFields(Dataset& dataset);
    ~CalculatedFields();
    CalculatedFields(const CalculatedFields&) = delete;
    CalculatedFields& operator=(const CalculatedFields&) = delete;

    // The row the fields read and write instead of the current record while it is worked
    // out, filtered or read out of turn; null the rest of the time.
    const Row* row() const { return row_; }
    // Runs work with the fields on row, then puts them back on what they were on.
    void on(const Row& row, const std::function<void()>& work);
    // Sets a value of the row being worked out.
    void set(int index, const QVariant& value);

    // Works out row's lookup and calculated fields from its data fields as read or typed.
    void calculate(Row& row, const std::vector<std::unique_ptr<Field>>& fields);

    // The row of window whose keys hold keyValues, -1 for none. The index of the rows by
    // keyFields is made at the first lookup, and again once the window's rows changed.
    int find(RowWindow& window, const QString& keyFields, const std::vector<const Field*>& keys,
             const std::vector<QVariant>& keyValues);
    // Forgets the index: the rows are read anew.
    void forgetIndex();

private:
    struct Index;

    Dataset& dataset_;
    const Row* row_ = nullptr;
    std::unique_ptr<Index> index_;
};

} // namespace data
