#pragma once

#include "data/Connection.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']'; }

namespace testsupport {

// The rows of a query on a connection, each as its columns joined by "|" (null as "null").
QStringList rowsOf(data::Connection& connection, const QString& sql);

// A fresh embedded database in a temporary folder, made from one of the programs'
// schema scripts, reached by the datasets under a database name.
class TestDatabase {
public:
    explicit TestDatabase(const QString& schema = QStringLiteral("compta/schema.sql"),
                          const QString& databaseName = QStringLiteral("maBase"));
    ~TestDatabase();

    data::Connection& connection() { return *connection_; }
    QString path() const { return path_; }
    QString folder() const { return dir_.path(); }
    // Runs one statement and commits it.
    void exec(const QString& sql);
    // The first column of the first row of a query, for checking what was written.
    QVariant scalar(const QString& sql);
    // The rows of a query, each as its columns joined by "|".
    QStringList rows(const QString& sql);

    static QString sourceText(const QString& relativePath);

private:
    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<data::Connection> connection_;
};

} // namespace testsupport
