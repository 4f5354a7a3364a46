#pragma once

#include "report/PrintItem.h"

namespace report {

// The day the report is laid out, as dd/mm/yyyy.
class SystemDate : public PrintItem {
    Q_OBJECT
public:
    SystemDate(Band& band, const QString& name);

    QString text() const override;
};

} // namespace report
