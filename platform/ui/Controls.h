#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace data {
class DataSource;
} // namespace data

// Controls of the programs' windows, made at the place and size their layout gives, in
// pixels within their container, under their component name.
namespace ui {

class DbEdit;

// A label as wide as its caption.
QLabel* placedLabel(QWidget* parent, const char* name, const QString& caption, int left, int top);
QFrame* placedPanel(QWidget* parent, const char* name, int left, int top, int width, int height, QFrame::Shadow relief);
// An edit of the standard height bound to one field of source.
DbEdit* placedDbEdit(QWidget* parent, const char* name, data::DataSource* source, const QString& field, int left,
                     int top, int width);
QPushButton* placedButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                          int height = 25);

} // namespace ui
