/*
 * Prints its public caption unchanged, so a new caption shows the next time text() is called.
 */
#pragma once

#include "report/PrintItem.h"

namespace report {

// A fixed text.
class Label : public PrintItem {
    Q_OBJECT
public:
    Label(Band& band, const QString& name, const QString& caption = {});

    QString text() const override { return caption; }

    QString caption;
};

} // namespace report
