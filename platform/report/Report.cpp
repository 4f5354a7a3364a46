#include "report/Report.h"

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

} // namespace report
