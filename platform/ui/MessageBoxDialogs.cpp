#include "ui/MessageBoxDialogs.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ui {
namespace {

// What a box says can be selected and copied: the typed values a closing program could
// not write, an error to pass on.
void selectable(QMessageBox& box)
{
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

} // namespace

void MessageBoxDialogs::message(const QString& text)
{
    // A program's own notices carry its name as their title.
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    selectable(box);
    box.exec();
}

void MessageBoxDialogs::error(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Erreur"), text, QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    selectable(box);
    box.exec();
}

bool MessageBoxDialogs::confirm(const QString& text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmation"), text, QMessageBox::Ok | QMessageBox::Cancel);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Annuler"));
    box.setDefaultButton(QMessageBox::Ok);
    selectable(box);
    return box.exec() == QMessageBox::Ok;
}

} // namespace ui
