/*
 * Ties an item to its band, which owns it, and copies the report's font at construction.
 */
#include "report/PrintItem.h"

#include "report/Band.h"
#include "report/Report.h"

namespace report {

PrintItem::PrintItem(Band& band, const QString& name) : QObject(&band), font(band.report().font), band_(band)
{
    setObjectName(name);
}

Report& PrintItem::report() const { return band_.report(); }

} // namespace report
