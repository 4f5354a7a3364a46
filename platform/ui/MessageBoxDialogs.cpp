#include "ui/MessageBoxDialogs.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include <vector>

namespace ui {
namespace {

// What a box says can be selected and copied: the typed values a closing program could
// not write, an error to pass on.
void selectable(QMessageBox& box)
{
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

// The paths a text quotes: words with a slash, but for dates (31/12/2026), which the box
// never breaks and which read in their sentence.
std::vector<QRegularExpressionMatch> paths(const QString& text)
{
    static const QRegularExpression path(QStringLiteral("\\S*/\\S*"));
    static const QRegularExpression date(
        QRegularExpression::anchoredPattern(QStringLiteral("\\(?[0-9]+(/[0-9]+)+[.,;:!?)]*")));
    std::vector<QRegularExpressionMatch> found;
    for (QRegularExpressionMatchIterator it = path.globalMatch(text); it.hasNext();) {
        QRegularExpressionMatch m = it.next();
        if (!date.match(m.captured()).hasMatch())
            found.push_back(std::move(m));
    }
    return found;
}

// The box's text, where a path stays on one line: the box breaks lines between words, and
// would break a path at its slashes. A path then stands on a line of its own.
void setText(QMessageBox& box, const QString& text)
{
    if (paths(text).empty()) {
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
        for (const QRegularExpressionMatch& m : paths(line)) {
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
