/*
 * Finds the datasets an object holds, itself or through its data sources, sorts them by their
 * depth under masters and takes each active one out of edit.
 */
#include "ui/PendingEdits.h"

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "ui/ErrorGuard.h"

#include <QObject>
#include <algorithm>
#include <vector>

namespace ui {
namespace {

// Counts the masters above a dataset: 0 without a master, 2 for the detail of a detail. The limit
// of 16 also ends the walk when masters form a ring.
int masterDepth(const data::Dataset& dataset)
{
    int depth = 0;
    for (const data::Dataset* d = &dataset; depth < 16; ++depth) {
        const data::DataSource* master = d->masterSource();
        if (!master || !master->dataset())
            break;
        d = master->dataset();
    }
    return depth;
}

} // namespace

bool PendingEdits::post(const QObject& holder)
{
    std::vector<data::Dataset*> datasets;
    auto add = [&datasets](data::Dataset* d) {
        if (d && std::find(datasets.begin(), datasets.end(), d) == datasets.end())
            datasets.push_back(d);
    };
    for (data::Dataset* d : holder.findChildren<data::Dataset*>())
        add(d);
    // A data source may show a dataset that another object holds; add() drops those already found.
    for (const data::DataSource* s : holder.findChildren<data::DataSource*>())
        add(s->dataset());
    std::stable_sort(datasets.begin(), datasets.end(),
                     [](const data::Dataset* a, const data::Dataset* b) { return masterDepth(*a) < masterDepth(*b); });
    // The first error leaves the loop, so the datasets after it are not touched, while those
    // before it stay posted.
    return ErrorGuard::run([&datasets] {
        for (data::Dataset* d : datasets)
            if (d->isActive())
                d->checkBrowseMode();
    });
}

} // namespace ui
