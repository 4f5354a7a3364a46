#pragma once

#include "data/DataEvent.h"

#include <QObject>
#include <vector>

namespace data {

class DataLink;
class Dataset;
class Field;

// Points at a dataset that may change at run time, and relays that dataset's
// events to the controls and detail datasets linked to it.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* owner = nullptr);
    ~DataSource() override;

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return dataset_; }

    void notify(DataEvent event, Field* field = nullptr);
    // The dataset is about to leave its current record: detail datasets post or cancel theirs.
    void leavingRecord();

private:
    friend class DataLink;
    friend class Dataset;
    void attach(DataLink* link);
    void detach(DataLink* link);

    Dataset* dataset_ = nullptr;
    std::vector<DataLink*> links_;
};

} // namespace data
