#include "Measure.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <stdexcept>

namespace bench {

int Measure::main(const QStringList& arguments, const std::function<int(const QStringList&)>& child,
                  const std::function<int()>& all)
{
    try {
        if (arguments.size() >= 2 && arguments[1] == QStringLiteral("--measure"))
            return child(arguments.mid(2));
        return all();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}

QList<QByteArray> Measure::inChild(const QStringList& caseArguments, int fieldCount)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--measure")} + caseArguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("the measuring process failed for " + caseArguments.join(' ').toStdString());
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != fieldCount)
        throw std::runtime_error("unexpected output from the measuring process");
    return parts;
}

qint64 Measure::peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read /proc/self/status");
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    throw std::runtime_error("no VmHWM in /proc/self/status");
}

double Measure::msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace bench
