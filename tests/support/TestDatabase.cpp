/*
 * Creates a scratch Firebird database from a schema script of the source tree and runs statements
 * and queries on it for the tests. The constructor makes the file in its temporary folder and
 * leaves the connection open; queries go through the connection's read transaction and come back
 * as text rows or a single value.
 */
#include "support/TestDatabase.h"

#include "data/Engine.h"

#include <QFile>
#include <QStringList>
#include <stdexcept>

namespace testsupport {

QString TestDatabase::sourceText(const QString& relativePath)
{
    QFile file(QStringLiteral(PROJECT_SOURCE_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + relativePath.toStdString());
    return QString::fromUtf8(file.readAll());
}

TestDatabase::TestDatabase(const QString& schema, const QString& databaseName)
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    path_ = dir_.filePath(QStringLiteral("test.fdb"));
    connection_ = std::make_unique<data::Connection>();
    connection_->setDatabaseName(databaseName);
    connection_->setParams({path_, QStringLiteral("SYSDBA"), QString()});
    // An empty schema name gives an empty script instead of reading a file.
    connection_->create(schema.isEmpty() ? QString() : sourceText(schema));
}

// Members go in the reverse order of their declaration: the connection first, then dir_, which
// deletes the folder with the database in it.
TestDatabase::~TestDatabase() = default;

void TestDatabase::exec(const QString& sql)
{
    connection_->execute(sql);
}

QStringList rowsOf(data::Connection& c, const QString& sql)
{
    auto& t = c.readTransaction();
    auto statement = c.attachment().prepare(t, sql);
    auto cursor = statement->openCursor(t, {});
    QStringList result;
    std::vector<QVariant> row;
    while (cursor->fetch(row)) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << (v.isNull() ? QStringLiteral("null") : v.toString());
        result << cells.join(QLatin1Char('|'));
    }
    return result;
}

QStringList TestDatabase::rows(const QString& sql)
{
    return rowsOf(*connection_, sql);
}

QVariant TestDatabase::scalar(const QString& sql)
{
    data::Connection& c = *connection_;
    auto& t = c.readTransaction();
    auto statement = c.attachment().prepare(t, sql);
    auto cursor = statement->openCursor(t, {});
    std::vector<QVariant> row;
    // Without a row the result is an invalid QVariant.
    if (!cursor->fetch(row) || row.empty())
        return {};
    return row[0];
}

} // namespace testsupport
