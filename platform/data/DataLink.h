#pragma once

#include "data/DataEvent.h"

namespace data {

class DataSource;
class Dataset;
class Field;

// A control's or a detail dataset's attachment to a data source: it hears what
// happens to the dataset the source shows, whichever dataset that is at the time.
class DataLink {
public:
    DataLink() = default;
    virtual ~DataLink();
    DataLink(const DataLink&) = delete;
    DataLink& operator=(const DataLink&) = delete;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    Dataset* dataset() const;
    // The source shows an open dataset.
    bool isActive() const;

protected:
    friend class DataSource;
    virtual void dataEvent(DataEvent event, Field* field) = 0;
    // The dataset shown is about to leave its current record; controls have nothing to do.
    virtual void masterLeaving() {}

private:
    DataSource* source_ = nullptr;
};

} // namespace data
