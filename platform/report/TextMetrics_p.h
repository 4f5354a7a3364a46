#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace report {

// Sizes of printed text in millimetres, measured at a fine resolution so that the
// layout does not depend on the screen.
namespace textmetrics {

double widthMm(const QFont& font, const QString& text);
double lineHeightMm(const QFont& font);
// The text broken between words into lines no wider than widthMm (a word longer than
// that keeps a line of its own).
QStringList wrap(const QFont& font, const QString& text, double widthMm);
// The longest start of text, whole characters and no trailing space, no wider than widthMm.
QString cut(const QFont& font, const QString& text, double widthMm);

} // namespace textmetrics
} // namespace report
