/*
 * Gives the SQL scripts embedded as Qt resources, whole or by statement. The two selections split
 * the schema again at each call and keep the matching statements in the script's order.
 */
#include "Scripts.h"

#include "data/SqlText.h"

#include <QFile>
#include <QRegularExpression>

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

QStringList Scripts::creations(const QString& pattern)
{
    // The group keeps alternatives in pattern behind "create", and the closing \b makes the name
    // match whole: "table\\s+compte" does not take "create table comptes".
    const QRegularExpression creation(QStringLiteral("^create\\s+(descending\\s+)?(%1)\\b").arg(pattern),
                                      QRegularExpression::CaseInsensitiveOption);
    QStringList trouvees;
    for (const QString& instruction : data::SqlText::statements(schema()))
        if (creation.match(instruction).hasMatch())
            trouvees << instruction;
    return trouvees;
}

QStringList Scripts::droits()
{
    const QRegularExpression droit(QStringLiteral("^grant\\s"), QRegularExpression::CaseInsensitiveOption);
    QStringList trouves;
    for (const QString& instruction : data::SqlText::statements(schema()))
        if (droit.match(instruction).hasMatch())
            trouves << instruction;
    return trouves;
}
