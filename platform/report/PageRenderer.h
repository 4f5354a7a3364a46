#pragma once

#include <QPointF>

class QPagedPaintDevice;
class QPainter;

namespace report {

struct PreparedPage;
class PreparedPages;

// Draws prepared pages with a painter: on screen, on a printer or into a PDF file.
class PageRenderer {
public:
    // One page, its paper's top-left corner at origin (device units), at a scale of
    // unitsPerMm device units to the millimetre.
    static void draw(QPainter& painter, const PreparedPage& page, double unitsPerMm, QPointF origin = {});

    // Pages first to last (from 1) on a printer or a PDF writer, one sheet each.
    static void drawPages(QPagedPaintDevice& device, const PreparedPages& pages, int first, int last);
};

} // namespace report
