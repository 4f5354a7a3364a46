/*
 * Reads field values from the master for a detail dataset and relays the master's events to it.
 */
#include "data/MasterLink.h"

#include "data/Dataset.h"

#include <QStringList>

namespace data {

std::vector<QVariant> MasterLink::values(const QStringList& fieldNames) const
{
    std::vector<QVariant> result;
    Dataset* master = dataset();
    // An empty master is refused only in Browse state.
    if (!master || !master->isActive() || (master->isEmpty() && master->state() == Dataset::State::Browse))
        return result;
    for (const QString& n : fieldNames)
        result.push_back(master->fieldByName(n).value());
    return result;
}

bool MasterLink::valueOf(const QString& fieldName, QVariant& value) const
{
    Dataset* master = dataset();
    if (!master || !master->isActive())
        return false;
    Field* f = master->findField(fieldName);
    if (!f)
        return false;
    // Written only on success: a false return leaves the caller's value untouched.
    value = f->value();
    return true;
}

void MasterLink::dataEvent(DataEvent event, Field*)
{
    // masterMoved_ must hold a callable: calling an empty std::function throws.
    if (event != DataEvent::UpdateData && event != DataEvent::StateChanged)
        masterMoved_();
}

void MasterLink::masterLeaving()
{
    if (detail_.isActive())
        detail_.checkBrowseMode();
}

} // namespace data
