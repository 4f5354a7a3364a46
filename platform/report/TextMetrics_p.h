#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>

namespace report {

// Sizes of printed text in millimetres, measured at a fine resolution so that the
// layout does not depend on the screen.
namespace textmetrics {

// The metrics of a font at that resolution, for the overloads below that take them:
// making them is dear, so a caller measuring many texts keeps them.
QFontMetricsF metrics(const QFont& font);

double widthMm(const QFontMetricsF& metrics, const QString& text);
// A horizontal advance of such metrics, in millimetres.
double mm(double advance);
double lineHeightMm(const QFontMetricsF& metrics);
// The text broken between words into lines no wider than widthMm (a word longer than
// that keeps a line of its own).
QStringList wrap(const QFontMetricsF& metrics, const QString& text, double widthMm);
// The text when it fits widthMm; else its longest start, whole characters and no trailing
// space, followed by "…" so that the reader sees it goes on, the two no wider than widthMm
// (nothing at all where even "…" does not fit).
QString cut(const QFontMetricsF& metrics, const QString& text, double widthMm);

inline double widthMm(const QFont& font, const QString& text) { return widthMm(metrics(font), text); }
inline double lineHeightMm(const QFont& font) { return lineHeightMm(metrics(font)); }
inline QStringList wrap(const QFont& font, const QString& text, double widthMm)
{
    return wrap(metrics(font), text, widthMm);
}
inline QString cut(const QFont& font, const QString& text, double widthMm) { return cut(metrics(font), text, widthMm); }

} // namespace textmetrics
} // namespace report
