#pragma once

#include "data/DataLink.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace data {

// A detail dataset's link to its master's data source: it reads the master's
// current values of some fields and says when they may have changed.
class MasterLink final : public DataLink {
public:
    // detail is the dataset that follows the master: it leaves its own record before the master does.
    MasterLink(Dataset& detail, std::function<void()> masterMoved)
        : detail_(detail), masterMoved_(std::move(masterMoved))
    {
    }

    // The master's current values of these fields (matched without regard to case);
    // empty when the source shows no open dataset or no record.
    std::vector<QVariant> values(const QStringList& fieldNames) const;
    // The value of the master's field of this name, when it has one.
    bool valueOf(const QString& fieldName, QVariant& value) const;

protected:
    void dataEvent(DataEvent event, Field* field) override;
    void masterLeaving() override;

private:
    Dataset& detail_;
    std::function<void()> masterMoved_;
};

} // namespace data
