#include "Scripts.h"

#include <QFile>

namespace {

QString ressource(const QString& nom)
{
    QFile script(QStringLiteral(":/compta/") + nom);
    script.open(QIODevice::ReadOnly);
    return QString::fromUtf8(script.readAll());
}

} // namespace

QString Scripts::schema()
{
    return ressource(QStringLiteral("schema.sql"));
}

QString Scripts::planComptable()
{
    return ressource(QStringLiteral("planComptable.sql"));
}
