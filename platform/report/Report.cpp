#include "report/Report.h"

#include "report/Layout.h"
#include "report/PreviewDialog.h"

namespace report {

Report::Report(QObject* owner) : QObject(owner) {}

Band* Report::addBand(Band::Kind kind, const QString& name)
{
    return new Band(kind, name, *this);
}

QList<Band*> Report::bands() const
{
    return findChildren<Band*>(Qt::FindDirectChildrenOnly);
}

PreparedPages Report::prepare()
{
    return Layout(*this).run();
}

void Report::preview()
{
    // The preview opens on the first page as soon as it is laid out; the next ones follow
    // while the user reads it.
    auto layout = std::make_unique<Layout>(*this);
    layout->nextPage();
    PreviewDialog dialog(std::move(layout), printer);
    dialog.exec();
    dialog.rethrowLayoutError();
}

} // namespace report
