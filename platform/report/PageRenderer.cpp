#include "report/PageRenderer.h"

#include "report/PreparedPages.h"

#include "data/Error.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace report {

void PageRenderer::draw(QPainter& painter, const PreparedPage& page, double unitsPerMm, QPointF origin)
{
    painter.save();
    const auto at = [&](double xMm, double yMm) { return origin + QPointF(xMm * unitsPerMm, yMm * unitsPerMm); };
    // Points are a length on paper: the font gets the size in device units that its points
    // make at this scale, whatever resolution the device reports.
    const double deviceDpi = painter.device() ? painter.device()->logicalDpiY() : 72.0;
    for (const PreparedRule& r : page.rules) {
        painter.setPen(QPen(Qt::black, std::max(r.thicknessMm * unitsPerMm, 1.0)));
        painter.drawLine(at(r.x1Mm, r.y1Mm), at(r.x2Mm, r.y2Mm));
    }
    painter.setPen(Qt::black);
    for (const PreparedText& t : page.texts) {
        QFont font = t.font;
        font.setPointSizeF(t.font.pointSizeF() * 25.4 / 72.0 * unitsPerMm * 72.0 / deviceDpi);
        painter.setFont(font);
        const QRectF box(at(t.xMm, t.yMm), QSizeF(t.widthMm * unitsPerMm, t.heightMm * unitsPerMm));
        int flags = int(t.alignment) | Qt::AlignTop | Qt::TextDontClip;
        if (t.wordWrap)
            flags |= Qt::TextWordWrap;
        painter.drawText(box, flags, t.text);
    }
    painter.restore();
}

void PageRenderer::drawPages(QPagedPaintDevice& device, const PreparedPages& pages, int first, int last)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw data::Error(QStringLiteral("Impossible de commencer l'impression"));
    const int dpi = device.logicalDpiX();
    // The painter starts at the printable area's corner; the pages are drawn from the paper's.
    const QPointF origin = -QPointF(device.pageLayout().paintRectPixels(dpi).topLeft());
    for (int number = std::max(first, 1); number <= std::min(last, pages.pageCount()); ++number) {
        if (number > std::max(first, 1))
            device.newPage();
        draw(painter, pages.pageAt(number - 1), dpi / 25.4, origin);
    }
    painter.end();
}

} // namespace report
