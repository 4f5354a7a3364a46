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
    PreviewDialog dialog(prepare(), printer);
    dialog.exec();
}

} // namespace report
