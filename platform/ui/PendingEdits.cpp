#include "ui/PendingEdits.h"

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "ui/Dialogs.h"
#include "ui/ErrorGuard.h"

#include <QObject>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <exception>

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

struct Held {
    data::Dataset* dataset;
    const QObject* holder;  // the window or module it was found in
};

std::vector<Held> datasetsOf(const std::vector<const QObject*>& holders)
{
    std::vector<Held> datasets;
    for (const QObject* holder : holders) {
        auto add = [&datasets, holder](data::Dataset* d) {
            if (d && std::none_of(datasets.begin(), datasets.end(), [d](const Held& h) { return h.dataset == d; }))
                datasets.push_back({d, holder});
        };
        for (data::Dataset* d : holder->findChildren<data::Dataset*>())
            add(d);
        for (const data::DataSource* s : holder->findChildren<data::DataSource*>())
            add(s->dataset());
    }
    std::stable_sort(datasets.begin(), datasets.end(),
                     [](const Held& a, const Held& b) { return masterDepth(*a.dataset) < masterDepth(*b.dataset); });
    return datasets;
}

void leave(const std::vector<Held>& datasets)
{
    for (const Held& h : datasets)
        if (h.dataset->isActive())
            h.dataset->checkBrowseMode();
}

bool typedInto(const data::Dataset& d)
{
    const data::Dataset::State state = d.state();
    return (state == data::Dataset::State::Edit || state == data::Dataset::State::Insert) && d.isModified();
}

// The records still typed, each with the window it was typed in, as the user would type
// them again: each value as an edit offers it, the lookups' included for the names they show.
QString typedRecords(const std::vector<Held>& datasets)
{
    QStringList records;
    for (const Held& h : datasets) {
        if (!typedInto(*h.dataset))
            continue;
        QStringList values;
        for (const data::Field* f : h.dataset->fields()) {
            const QString typed = f->kind() == data::Field::Kind::Calculated ? QString() : f->text();
            if (!typed.isEmpty())
                values << data::msg::typedValue.arg(f->displayLabel(), data::msg::excerpt(typed));
        }
        const auto* window = qobject_cast<const QWidget*>(h.holder);
        const QString record = values.join(QStringLiteral(", "));
        records << (window && !window->windowTitle().isEmpty() ? data::msg::typedRecord.arg(window->windowTitle(), record)
                                                                : record);
    }
    return records.join(QLatin1Char('\n'));
}

// Details first, so that a master's cancel finds no line of its own still typed.
void abandon(const std::vector<Held>& datasets)
{
    for (auto h = datasets.rbegin(); h != datasets.rend(); ++h) {
        try {
            h->dataset->cancel();
        } catch (const data::Error&) {
            // The details that follow a cancelled master read their rows again, which books
            // out of reach refuse: the program ends all the same.
        }
    }
}

} // namespace

bool PendingEdits::post(const QObject& holder)
{
    const std::vector<Held> datasets = datasetsOf({&holder});
    return ErrorGuard::run([&datasets] { leave(datasets); });
}

bool PendingEdits::postBeforeQuitting(const std::vector<const QObject*>& holders)
{
    const std::vector<Held> datasets = datasetsOf(holders);
    QString reason;
    bool outOfReach = false;
    try {
        leave(datasets);
        return true;
    } catch (const data::Error& e) {
        reason = e.message();
        outOfReach = e.kind() == data::Error::Kind::ConnectionLost || e.kind() == data::Error::Kind::Unreachable;
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    }
    // A failure that leaves nothing typed unwritten (a new record's cancel, whose details
    // cannot be read again) loses the user nothing: the program ends as asked.
    const QString typed = typedRecords(datasets);
    if (!typed.isEmpty()) {
        const QString refusal = data::msg::typingNotWritten.arg(reason, typed);
        if (outOfReach)
            Dialogs::current().error(data::msg::endingWithoutTyping.arg(refusal));
        else if (!Dialogs::current().confirm(data::msg::quitWithoutSaving.arg(refusal)))
            return false;
    }
    abandon(datasets);
    return true;
}

} // namespace ui
