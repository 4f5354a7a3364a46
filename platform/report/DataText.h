#pragma once

#include "report/PrintItem.h"

namespace data {
class Dataset;
} // namespace data

namespace report {

// The display text of one field of the current record, as the field's own format gives it.
class DataText : public PrintItem {
    Q_OBJECT
public:
    DataText(Band& band, const QString& name, const QString& fieldName = {});

    // Found without regard to case in the dataset; an unknown name is an error.
    QString text() const override;

    QString fieldName;
    // Bound in the report's before-print handler; without one, the report's dataset.
    data::Dataset* dataset = nullptr;
};

} // namespace report
