#pragma once

#include <QFont>
#include <QString>

namespace report {

// One text placed on a prepared page, in millimetres from the paper's top-left corner.
struct PreparedText {
    double xMm = 0;
    double yMm = 0;
    double widthMm = 0;
    double heightMm = 0;
    QString text;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool wordWrap = false;

    bool operator==(const PreparedText&) const = default;
};

} // namespace report
