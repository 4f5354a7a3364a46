/*
 * Scans SQL character by character, either to turn named parameters into markers or to split a
 * script. Both scans use skipLength() to step over literals and comments in one go, so a colon or
 * terminator inside them has no effect. The first copies what it skips, while the second drops
 * comments and keeps literals. A separate check tells whether a name is a plain ASCII identifier.
 */
#include "data/SqlText.h"

#include <QRegularExpression>

namespace data {
namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Length of a quoted literal or comment starting at i, or 0 when none starts there.
qsizetype skipLength(const QString& s, qsizetype i)
{
    const QChar c = s[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        // A doubled quote belongs to the literal, so 'it''s' is 7 characters long. An unclosed
        // literal reaches to the end of the text.
        qsizetype j = i + 1;
        while (j < s.size()) {
            if (s[j] == c) {
                if (j + 1 < s.size() && s[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        return s.size() - i;
    }
    if (c == QLatin1Char('-') && i + 1 < s.size() && s[i + 1] == QLatin1Char('-')) {
        // The newline is not counted, so the caller handles it as ordinary text.
        const qsizetype end = s.indexOf(QLatin1Char('\n'), i);
        return (end < 0 ? s.size() : end) - i;
    }
    if (c == QLatin1Char('/') && i + 1 < s.size() && s[i + 1] == QLatin1Char('*')) {
        // Searching from i + 2 keeps the opening star from also serving as the closing one.
        const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
        return (end < 0 ? s.size() : end + 2) - i;
    }
    return 0;
}

} // namespace

SqlText::Positional SqlText::positional(const QString& sql)
{
    static const QRegularExpression block(QStringLiteral("^\\s*execute\\s+block\\b"), QRegularExpression::CaseInsensitiveOption);
    Positional p;
    // A block's ":name" are its own variables; its parameters are already positional.
    if (block.match(sql).hasMatch()) {
        p.sql = sql;
        return p;
    }
    p.sql.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size();) {
        if (const qsizetype n = skipLength(sql, i)) {
            p.sql += sql.mid(i, n);
            i += n;
            continue;
        }
        // ":a + :b + :a" becomes "? + ? + ?" with names a, b, a. A colon beside another colon or
        // before a digit is copied, so "a::b" and ":1" stay as they are.
        if (sql[i] == QLatin1Char(':') && i + 1 < sql.size() && isNameStart(sql[i + 1])
            && (i == 0 || sql[i - 1] != QLatin1Char(':'))) {
            qsizetype j = i + 1;
            while (j < sql.size() && isNameChar(sql[j]))
                ++j;
            p.names << sql.mid(i + 1, j - i - 1);
            p.sql += QLatin1Char('?');
            i = j;
            continue;
        }
        p.sql += sql[i];
        ++i;
    }
    return p;
}

QStringList SqlText::statements(const QString& script)
{
    static const QRegularExpression setTerm(QStringLiteral("^\\s*set\\s+term\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList result;
    QString terminator = QStringLiteral(";");
    QString current;
    // Ends the current statement: blank text is dropped, and a SET TERM changes the terminator
    // without being returned.
    auto finish = [&] {
        const QString statement = current.trimmed();
        current.clear();
        if (statement.isEmpty())
            return;
        const auto m = setTerm.match(statement);
        if (m.hasMatch())
            terminator = m.captured(1);
        else
            result << statement;
    };
    for (qsizetype i = 0; i < script.size();) {
        const qsizetype n = skipLength(script, i);
        if (n > 0) {
            // A comment inside a statement leaves a space so that the words around it do not join;
            // before a statement it leaves nothing.
            const bool comment = script[i] == QLatin1Char('-') || script[i] == QLatin1Char('/');
            if (!comment)
                current += script.mid(i, n);
            else if (!current.trimmed().isEmpty())
                current += QLatin1Char(' ');
            i += n;
            continue;
        }
        // "SET TERM x ;" ends with the terminator in force, which it replaces.
        if (script.mid(i, terminator.size()) == terminator) {
            finish();
            i += terminator.size();
            continue;
        }
        current += script[i];
        ++i;
    }
    // The last statement may come without a terminator.
    finish();
    return result;
}

bool SqlText::isIdentifier(const QString& name)
{
    // isLetter() also accepts accented letters, hence the separate ASCII limit.
    if (name.isEmpty() || !isNameStart(name[0]) || name[0].unicode() > 127)
        return false;
    for (QChar c : name)
        if (c.unicode() > 127 || !isNameChar(c))
            return false;
    return true;
}

} // namespace data
