#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>

namespace testsupport {

// Waits until process holds file open (a program that has opened its books), at most
// limitMs; false if it never does, or ends before.
inline bool waitUntilHolding(QProcess& process, const QString& file, int limitMs = 60000)
{
    const QString target = QFileInfo(file).canonicalFilePath();
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(process.processId()));
    auto holds = [&] {
        for (const QFileInfo& fd : descriptors.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget() == target)
                return true;
        return false;
    };
    const QDeadlineTimer deadline(limitMs);
    while (!holds() && !deadline.hasExpired() && !process.waitForFinished(20)) {
    }
    return holds();
}

} // namespace testsupport
