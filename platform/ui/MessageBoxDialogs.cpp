#include "ui/MessageBoxDialogs.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace ui {
namespace {

// What a box says can be selected and copied: the typed values a closing program could
// not write, an error to pass on.
void selectable(QMessageBox& box)
{
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

// The box's text, where a path stays on one line: the box breaks lines between words, and
// would break a path at its slashes. A path then stands on a line of its own.
void setText(QMessageBox& box, const QString& text)
{
    static const QRegularExpression path(QStringLiteral("\\S*/\\S*"));
    if (!text.contains(path)) {
        box.setTextFormat(Qt::PlainText);
        box.setText(text);
        return;
    }
    const auto words = [](const QString& t) {
        const QString kept = t.trimmed();
        return kept.isEmpty() ? QString() : QStringLiteral("<div>%1</div>").arg(kept.toHtmlEscaped());
    };
    QString html;
    for (const QString& line : text.split(u'\n')) {
        if (line.trimmed().isEmpty()) {
            html += QStringLiteral("<div>&nbsp;</div>");
            continue;
        }
        qsizetype from = 0;
        for (QRegularExpressionMatchIterator it = path.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            html += words(line.mid(from, m.capturedStart() - from));
            html += QStringLiteral("<div style=\"white-space:pre\">%1</div>").arg(m.captured().toHtmlEscaped());
            from = m.capturedEnd();
        }
        html += words(line.mid(from));
    }
    box.setTextFormat(Qt::RichText);
    box.setText(html);
}

} // namespace

void MessageBoxDialogs::message(const QString& text)
{
    // A program's own notices carry its name as their title.
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), QString(), QMessageBox::Ok);
    setText(box, text);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    selectable(box);
    box.exec();
}

void MessageBoxDialogs::error(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Erreur"), QString(), QMessageBox::Ok);
    setText(box, text);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    selectable(box);
    box.exec();
}

bool MessageBoxDialogs::confirm(const QString& text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmation"), QString(), QMessageBox::Ok | QMessageBox::Cancel);
    setText(box, text);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Annuler"));
    box.setDefaultButton(QMessageBox::Ok);
    selectable(box);
    return box.exec() == QMessageBox::Ok;
}

} // namespace ui
