/*
 * Factories for controls laid out by hand: each builds a control on the given parent, names it,
 * places it in pixels and returns it. The parent owns the result, so callers don't delete it.
 */
#include "Controles.h"

#include "ui/DbEdit.h"

#include <QLabel>

namespace compta {

QLabel* etiquette(QWidget* parent, const char* name, const QString& caption, int left, int top)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    // Outside a layout nothing sizes the label, so it takes the size of its caption here.
    label->adjustSize();
    return label;
}

QFrame* panneau(QWidget* parent, const char* name, int left, int top, int width, int height, QFrame::Shadow relief)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | relief);
    panel->setGeometry(left, top, width, height);
    return panel;
}

ui::DbEdit* saisie(QWidget* parent, const char* name, data::DataSource* source, const QString& field, int left, int top,
                   int width)
{
    auto* edit = new ui::DbEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDataSource(source);
    edit->setFieldName(field);
    edit->setGeometry(left, top, width, 21);
    return edit;
}

} // namespace compta
