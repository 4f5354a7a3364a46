/*
 * Keeps a link registered with at most one data source, and reaches the dataset through that
 * source at each call instead of storing it.
 */
#include "data/DataLink.h"

#include "data/DataSource.h"
#include "data/Dataset.h"

namespace data {

DataLink::~DataLink()
{
    // No event is sent here: the derived class that would hear it is already destroyed.
    if (source_)
        source_->detach(this);
}

void DataLink::setDataSource(DataSource* source)
{
    if (source == source_)
        return;
    if (source_)
        source_->detach(this);
    source_ = source;
    if (source_)
        source_->attach(this);
    // Sent last, even for a null source, so that the listener sees the new state.
    dataEvent(DataEvent::ActiveChanged, nullptr);
}

Dataset* DataLink::dataset() const
{
    return source_ ? source_->dataset() : nullptr;
}

bool DataLink::isActive() const
{
    const Dataset* d = dataset();
    return d && d->isActive();
}

} // namespace data
