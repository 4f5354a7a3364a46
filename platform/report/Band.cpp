/*
 * Makes a band a QObject child of its report, which then owns it; width and items are looked up at
 * each call, not stored.
 */
#include "report/Band.h"

#include "report/PrintItem.h"
#include "report/Report.h"

#include <QRectF>

namespace report {

Band::Band(Kind kind, const QString& name, Report& report) : QObject(&report), kind_(kind), report_(report)
{
    setObjectName(name);
}

double Band::widthMm() const
{
    return report_.page.paintRect(QPageLayout::Millimeter).width();
}

QList<PrintItem*> Band::items() const
{
    return findChildren<PrintItem*>(Qt::FindDirectChildrenOnly);
}

} // namespace report
