#pragma once

#include <QString>
#include <ostream>

namespace testsupport {

// Text that breaks a statement built by pasting values into SQL: typed into every
// field, it must come back from the books as it was typed, and every table stay.
struct HostileText {
    const char* what;
    QString shortKey;  // fits a key of 3 characters
    QString key;       // fits a key of 10 characters
    QString text;      // fits a text of 30 characters
    // What the books hold once text is typed: control characters are no keys.
    QString stored;
};

inline const HostileText hostileTexts[] = {
    {"a quote", "O'B", "O'Brien", "l'aîné d'O'Brien", "l'aîné d'O'Brien"},
    {"a statement after a quote", "';-", "';drop--", "'; drop table compte; --", "'; drop table compte; --"},
    {"a backslash", "\\", "C:\\n\\'", "C:\\dossier\\n' \\\\", "C:\\dossier\\n' \\\\"},
    {"percent and underscore", "%_", "100%_", "100 % _ventes_ %%", "100 % _ventes_ %%"},
    {"quotes up to the column's end", "'''", QString(10, u'\''), QString(30, u'\''), QString(30, u'\'')},
    {"a double quote and a semicolon", "\";", "\"x\";--", "\"compte\"; select 1", "\"compte\"; select 1"},
    {"a NUL character", "N0", "NUL", QStringLiteral("avant") + QChar(u'\0') + QStringLiteral("après"),
     QStringLiteral("avantaprès")},
};

inline void PrintTo(const HostileText& h, std::ostream* os)
{
    *os << h.what;
}

} // namespace testsupport
