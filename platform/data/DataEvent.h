#pragma once

namespace data {

// What a dataset tells the data sources that show it.
enum class DataEvent {
    ActiveChanged,   // opened, closed, or the data source now shows another dataset
    DatasetChanged,  // the rows were read again
    Scrolled,        // another record is current
    RecordChanged,   // a value of the current record changed (the field, or all fields)
    StateChanged,    // browse, edit or insert
    UpdateData       // about to post: controls write back what the user typed
};

} // namespace data
