#pragma once

#include <QFont>
#include <QObject>
#include <QString>

namespace report {

class Band;
class Report;

// Something printed in a band: one text placed from the band's top-left corner, in
// millimetres. A right-aligned item keeps its right edge (leftMm + widthMm) wherever
// its text ends up starting.
class PrintItem : public QObject {
    Q_OBJECT
public:
    enum class Alignment { Left, Right };

    // Added to the band, below the items added before; the report's font by default.
    PrintItem(Band& band, const QString& name);

    Band& band() const { return band_; }
    Report& report() const;
    double rightMm() const { return leftMm + widthMm; }

    // The text this item prints for the record the report stands on.
    virtual QString text() const = 0;
    // Called once the item has been printed.
    virtual void afterPrint() {}

    double leftMm = 0;
    double topMm = 0;
    double widthMm = 20;
    double heightMm = 4.5;
    Alignment alignment = Alignment::Left;
    QFont font;
    // The width follows the text, from the left edge or back from the right edge. Growing
    // to the right, the text stops where the next text of its line in the band begins (it
    // is cut there, or wrapped when it wraps), so that it never prints over it.
    bool autoSize = true;
    // Where such a text stops at the furthest, from the band's left edge, whether the next
    // column holds a text on its line or not: its room in a table of columns. 0: the band's
    // right edge.
    double stopMm = 0;
    // A text wider than the item goes on over several lines instead of being cut.
    bool wordWrap = false;

private:
    Band& band_;
};

} // namespace report
