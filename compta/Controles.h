#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QWidget;

namespace data {
class DataSource;
} // namespace data

namespace ui {
class DbEdit;
} // namespace ui

// Controls of the accounting program's windows, made at the place and size their layout
// gives, in pixels within their container, under their component name.
namespace compta {

QLabel* etiquette(QWidget* parent, const char* name, const QString& caption, int left, int top);
QFrame* panneau(QWidget* parent, const char* name, int left, int top, int width, int height, QFrame::Shadow relief);
ui::DbEdit* saisie(QWidget* parent, const char* name, data::DataSource* source, const QString& field, int left, int top,
                   int width);

} // namespace compta
