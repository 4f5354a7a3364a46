/*
 * Relays a dataset's events to the registered links and keeps both sides' lists in step: the
 * dataset lists its sources, the source its links. Neither list owns what it points to, so each
 * end must sign off before it goes.
 */
#include "data/DataSource.h"

#include "data/DataLink.h"
#include "data/Dataset.h"

#include <algorithm>

namespace data {

DataSource::DataSource(QObject* owner) : QObject(owner) {}

DataSource::~DataSource()
{
    setDataset(nullptr);
    // Each link calls back detach, which shrinks links_, hence the copy.
    for (DataLink* link : std::vector<DataLink*>(links_))
        link->setDataSource(nullptr);
}

void DataSource::setDataset(Dataset* dataset)
{
    if (dataset == dataset_)
        return;
    if (dataset_)
        std::erase(dataset_->sources_, this);
    dataset_ = dataset;
    if (dataset_)
        dataset_->sources_.push_back(this);
    notify(DataEvent::ActiveChanged);
}

// Each link is looked up again before its call, because an earlier listener may have detached or
// destroyed it.
void DataSource::notify(DataEvent event, Field* field)
{
    // A link may relink itself while it hears the event; walk a copy.
    for (DataLink* link : std::vector<DataLink*>(links_))
        if (std::find(links_.begin(), links_.end(), link) != links_.end())
            link->dataEvent(event, field);
}

void DataSource::leavingRecord()
{
    for (DataLink* link : std::vector<DataLink*>(links_))
        if (std::find(links_.begin(), links_.end(), link) != links_.end())
            link->masterLeaving();
}

void DataSource::attach(DataLink* link)
{
    links_.push_back(link);
}

void DataSource::detach(DataLink* link)
{
    std::erase(links_, link);
}

} // namespace data
