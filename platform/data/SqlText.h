#pragma once

#include <QString>
#include <QStringList>

namespace data {

// Reading SQL text as the engine needs it: ":name" parameters become positional
// markers, and a script is cut into statements the way isql cuts it.
class SqlText {
public:
    struct Positional {
        QString sql;        // the text with each ":name" replaced by "?"
        QStringList names;  // parameter names in order of appearance (repeated names repeat)
    };

    static Positional positional(const QString& sql);
    // Statements of a script, without their terminator; honours SET TERM and skips comments.
    static QStringList statements(const QString& script);
    // True for a plain identifier (letters, digits, "_", "$", starting with a letter or "_").
    static bool isIdentifier(const QString& name);
};

} // namespace data
