#include "data/AliasSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace data {
namespace {

const QString folderName = QStringLiteral("gestion");
const QString defaultUser = QStringLiteral("SYSDBA");

QString configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + folderName;
}

// An unquoted value written by hand with commas in it reads as a list: it is one text.
QString wholeText(const QSettings& ini, const QString& key, const QString& fallback = {})
{
    const QVariant value = ini.value(key, fallback);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

} // namespace

QString AliasSettings::filePath()
{
    return configFolder() + QStringLiteral("/alias.ini");
}

std::optional<AliasSettings::Entry> AliasSettings::find(const QString& alias)
{
    if (!QFileInfo::exists(filePath()))
        return std::nullopt;
    QSettings ini(filePath(), QSettings::IniFormat);
    if (!ini.childGroups().contains(alias, Qt::CaseInsensitive))
        return std::nullopt;
    for (const QString& group : ini.childGroups()) {
        if (group.compare(alias, Qt::CaseInsensitive) == 0) {
            ini.beginGroup(group);
            break;
        }
    }
    Entry e;
    e.database = wholeText(ini, QStringLiteral("database"));
    e.user = wholeText(ini, QStringLiteral("user"), defaultUser);
    e.password = wholeText(ini, QStringLiteral("password"));
    e.createIfMissing = ini.value(QStringLiteral("createIfMissing"), false).toBool();
    if (qEnvironmentVariableIsSet("ISC_USER"))
        e.user = qEnvironmentVariable("ISC_USER");
    if (qEnvironmentVariableIsSet("ISC_PASSWORD"))
        e.password = qEnvironmentVariable("ISC_PASSWORD");
    return e;
}

AliasSettings::Entry AliasSettings::addEmbeddedDefault(const QString& alias)
{
    const QString dataFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + folderName;
    QDir().mkpath(dataFolder);
    QFile::setPermissions(dataFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Entry e;
    e.database = dataFolder + QLatin1Char('/') + alias.toLower() + QStringLiteral(".fdb");
    e.user = defaultUser;
    e.createIfMissing = true;
    write(alias, e);
    return *find(alias);
}

void AliasSettings::write(const QString& alias, const Entry& entry)
{
    QDir().mkpath(configFolder());
    // Made private before anything is written to it, so a password is never readable by others.
    if (!QFileInfo::exists(filePath())) {
        QFile file(filePath());
        file.open(QIODevice::WriteOnly);
    }
    QFile::setPermissions(filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        QSettings ini(filePath(), QSettings::IniFormat);
        ini.beginGroup(alias);
        ini.setValue(QStringLiteral("database"), entry.database);
        ini.setValue(QStringLiteral("user"), entry.user);
        if (entry.password.isEmpty())
            ini.remove(QStringLiteral("password"));
        else
            ini.setValue(QStringLiteral("password"), entry.password);
        ini.setValue(QStringLiteral("createIfMissing"), entry.createIfMissing);
        ini.endGroup();
        ini.sync();
    }
    QFile::setPermissions(filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace data
