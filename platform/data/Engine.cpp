/*
 * Splits a connection string at its first colon: "srv/3050:emp" gives server "srv/3050" and path
 * "emp", while "/data/emp.fdb" is all path.
 */
#include "data/Engine.h"

#include <QRegularExpression>

namespace data {

QString Engine::ConnectParams::server() const
{
    static const QRegularExpression prefix(QStringLiteral("^([^/\\\\:]+(/\\d+)?):"));
    return prefix.match(database).captured(1);
}

QString Engine::ConnectParams::path() const
{
    const QString host = server();
    return host.isEmpty() ? database : database.mid(host.size() + 1);
}

} // namespace data
