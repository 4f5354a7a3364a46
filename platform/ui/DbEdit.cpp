#include "ui/DbEdit.h"

#include "data/Field.h"
#include "ui/ErrorGuard.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QValidator>

namespace ui {

namespace {

// A key that types, deletes or pastes into the text, as opposed to one that moves, posts
// or leaves.
bool changesText(const QKeyEvent& event)
{
    if (event.matches(QKeySequence::Paste) || event.matches(QKeySequence::Cut))
        return true;
    if (event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete)
        return true;
    return !event.text().isEmpty() && event.text().at(0).isPrint();
}

// What a field can hold decides what may be typed: a whole number its digits, a sign and
// the spaces between thousands; a text no more characters than its column holds, counted
// as the column counts them, an emoji as one. A decimal comma or point is still taken in a
// whole number, so that "2500,50" is refused when written instead of becoming 250050.
class TypingRule : public QValidator {
public:
    TypingRule(bool whole, int longest, QObject* parent) : QValidator(parent), whole(whole), longest(longest) {}

    State validate(QString& input, int&) const override
    {
        static const QRegularExpression number(
            QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9 \\x{00A0}\\x{202F},.]*")));
        if (whole && !number.match(input).hasMatch())
            return Invalid;
        if (longest > 0 && input.toUcs4().size() > longest)
            return Invalid;
        return Acceptable;
    }

    const bool whole;
    const int longest;
};

} // namespace

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent)
{
    link_.showField = [this] { showField(hasFocus() && link_.isEditing()); };
    link_.writeField = [this] {
        data::Field* f = link_.field();
        if (!f)
            return;
        try {
            f->setText(text());
        } catch (...) {
            // The box of the refused text is shown once the control has the focus back.
            setFocus(Qt::OtherFocusReason);
            throw;
        }
    };
    connect(this, &QLineEdit::textEdited, this, &DbEdit::userEdited);
    showField(false);
}

void DbEdit::setTabStop(bool tabStop)
{
    setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool DbEdit::tabStop() const
{
    return (focusPolicy() & Qt::TabFocus) != 0;
}

void DbEdit::showField(bool editingText)
{
    // The record is going into edit because of what was just typed: keep that text.
    if (startingEdit_)
        return;
    const bool editable = link_.canModify();
    QLineEdit::setReadOnly(!editable);
    limitTyping(link_.field());
    editingTextShown_ = editingText && editable;
    QString shown;
    if (const data::Field* f = link_.field())
        shown = editingTextShown_ ? f->text() : f->displayText();
    if (text() != shown)
        setText(shown);
    // A text wider than the control is read from its start, not from its tail.
    if (!hasFocus())
        setCursorPosition(0);
}

void DbEdit::setTypingLimited(bool limited)
{
    typingLimited_ = limited;
    limitTyping(link_.field());
}

void DbEdit::limitTyping(const data::Field* f)
{
    using Type = data::Field::Type;
    const bool data = typingLimited_ && f && f->kind() == data::Field::Kind::Data;
    const bool whole = data && (f->type() == Type::SmallInt || f->type() == Type::Integer || f->type() == Type::LargeInt);
    const int longest = data && f->type() == Type::String ? f->size() : 0;
    const auto* rule = dynamic_cast<const TypingRule*>(validator());
    if (rule && rule->whole == whole && rule->longest == longest)
        return;
    delete validator();
    setValidator(whole || longest > 0 ? new TypingRule(whole, longest, this) : nullptr);
}

void DbEdit::userEdited()
{
    if (!link_.isEditing()) {
        startingEdit_ = true;
        const bool started = ErrorGuard::run([this] { link_.edit(); });
        startingEdit_ = false;
        if (!started) {
            showField(hasFocus());
            return;
        }
    }
    link_.setModified();
}

bool DbEdit::writeBack()
{
    return ErrorGuard::run([this] { link_.updateRecord(); });
}

void DbEdit::focusInEvent(QFocusEvent* event)
{
    if (!link_.isModified())
        showField(true);
    QLineEdit::focusInEvent(event);
}

void DbEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Another window or a menu taking the focus does not leave the control; the error
    // box of a refused text is such a window.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (!writeBack())
        return;
    if (!link_.isModified())
        showField(false);
    setCursorPosition(0);
}

void DbEdit::keyPressEvent(QKeyEvent* event)
{
    // A record posted under the focus shows its display text; typing into it again starts
    // from the editing text, all of it replaced when all of the display text was selected
    // or there was none.
    if (hasFocus() && !editingTextShown_ && !link_.isModified() && link_.canModify() && changesText(*event)) {
        const bool whole = text().isEmpty() || selectedText() == text();
        showField(true);
        if (whole)
            selectAll();
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A refused text keeps the key: the window does not act on what it could not take.
        if (!writeBack()) {
            selectAll();
            event->accept();
            return;
        }
        selectAll();
        break;
    case Qt::Key_Escape:
        if (link_.isModified()) {
            link_.reset();
            selectAll();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace ui
