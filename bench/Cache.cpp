/*
 * Keeps generated files in one cache folder, calling their maker when a file is missing, and reads
 * text files from the source tree. A file gets its final name only once its maker has returned, so
 * one found under that name is taken as complete.
 */
#include "Cache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace bench {

QString cacheFolder()
{
    const QString folder = qEnvironmentVariable("BENCH_CACHE");
    return folder.isEmpty() ? QStringLiteral("/tmp/gestion-bench") : folder;
}

QString cachedFile(const QString& name, const std::function<void(const QString& path)>& make, bool* madeAfresh)
{
    const QString path = cacheFolder() + u'/' + name;
    if (madeAfresh)
        *madeAfresh = false;
    if (QFileInfo::exists(path))
        return path;
    QDir().mkpath(cacheFolder());
    // The process number keeps two runs making the same file at once from writing into each
    // other's.
    const QString partial = QStringLiteral("%1.%2.part").arg(path).arg(QCoreApplication::applicationPid());
    QFile::remove(partial);
    make(partial);
    if (!QFile::rename(partial, path))
        throw std::runtime_error("cannot rename " + partial.toStdString());
    if (madeAfresh)
        *madeAfresh = true;
    return path;
}

QString projectFile(const QString& relativePath)
{
    QFile file(QStringLiteral(PROJECT_SOURCE_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + relativePath.toStdString());
    return QString::fromUtf8(file.readAll());
}

} // namespace bench
