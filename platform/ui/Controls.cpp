/*
 * Makes labels, panels, field edits and buttons at fixed pixel positions, with no layout involved.
 * Each function creates the widget as a child of parent, which then owns it and deletes it, and
 * names it so that findChild can reach it. Nothing is shown here: a control added to a parent
 * already on screen stays hidden until the caller shows it.
 */
#include "ui/Controls.h"

#include "ui/DbEdit.h"

#include <QLabel>
#include <QPushButton>

namespace ui {

QLabel* placedLabel(QWidget* parent, const char* name, const QString& caption, int left, int top)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    // No layout sizes the label, so it takes the size of its caption once, here; a longer text set
    // later needs another adjustSize().
    label->adjustSize();
    return label;
}

QFrame* placedPanel(QWidget* parent, const char* name, int left, int top, int width, int height, QFrame::Shadow relief)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | relief);
    panel->setGeometry(left, top, width, height);
    return panel;
}

DbEdit* placedDbEdit(QWidget* parent, const char* name, data::DataSource* source, const QString& field, int left,
                     int top, int width)
{
    auto* edit = new DbEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDataSource(source);
    edit->setFieldName(field);
    edit->setGeometry(left, top, width, 21);
    return edit;
}

QPushButton* placedButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                          int height)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, top, width, height);
    return button;
}

} // namespace ui
