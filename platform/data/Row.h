#pragma once

#include <QVariant>
#include <vector>

namespace data {

// One record as a dataset holds it.
struct Row {
    std::vector<QVariant> values;  // one per field
    QVariant rowKey;               // RDB$DB_KEY, for tables without a primary key
};

} // namespace data
