#pragma once

#include <QString>
#include <functional>

namespace bench {

// The file name under the cache folder ($BENCH_CACHE, by default /tmp/gestion-bench),
// made first by make when missing. make writes a file of another name, renamed once
// complete, so that an interrupted run leaves nothing half made. madeAfresh, when
// given, tells whether make ran.
QString cachedFile(const QString& name, const std::function<void(const QString& path)>& make,
                   bool* madeAfresh = nullptr);
QString cacheFolder();

// The text of a file of the project's sources, such as "compta/schema.sql".
QString projectFile(const QString& relativePath);

} // namespace bench
