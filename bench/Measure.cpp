/*
 * Runs benchmark cases in processes of their own and reads back their times and memory. A program
 * enters through widgetsMain() or main(), which choose between the child's part and the parent's;
 * the parent starts the same program again through inChild() and parses the one line it prints.
 * Failures travel as exceptions up to main(), which turns them into exit code 2, and inChild()
 * turns a child's nonzero code into an exception again in the parent. runProgram() measures other
 * programs instead, with fork and wait4.
 */
#include "Measure.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

int Measure::widgetsMain(int argc, char** argv, const std::function<int(const QStringList&)>& child,
                         const std::function<int(const QStringList&)>& all)
{
    // Qt reads the platform's name while the application object is built, so it must be set before
    // that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    return main(arguments, child, [&] { return all(arguments); });
}

QList<QByteArray> Measure::inChild(const QStringList& caseArguments, int fieldCount)
{
    QProcess child;
    // The child's error messages go straight to this process's error output, which keeps them out
    // of the figures parsed below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--measure")} + caseArguments);
    // The -1 removes QProcess's default limit of 30 seconds, which a long case could pass.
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

// Takes a copy, so that sorting leaves the caller's order alone. For an even count it gives the
// upper of the two middle values: 1, 2, 3, 4 gives 3.
double Measure::median(std::vector<double> values)
{
    if (values.empty())
        throw std::invalid_argument("no value to take the median of");
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Measure::Usage Measure::runProgram(const QString& program, const QStringList& arguments, const QString& inputFile,
                                   const QString& outputFile)
{
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& a : arguments)
        words.push_back(a.toLocal8Bit());
    // These pointers lead into words, which must stay unchanged until execvp has used them.
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const QByteArray input = QFile::encodeName(inputFile.isEmpty() ? QStringLiteral("/dev/null") : inputFile);
    const QByteArray output = QFile::encodeName(outputFile.isEmpty() ? QStringLiteral("/dev/null") : outputFile);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    // The child leaves by _exit, since a normal exit would flush output buffers inherited from the
    // parent a second time. 126 and 127 follow the shell's codes for a command that cannot be run
    // or found.
    if (pid == 0) {
        const int in = open(input.constData(), O_RDONLY);
        const int out = open(output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0)
            _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the resource usage of this one child, not a maximum over all those that have
    // ended.
    if (wait4(pid, &status, 0, &usage) != pid)
        throw std::runtime_error("wait4 failed for " + program.toStdString());
    const double seconds = msSince(start) / 1000;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(program.toStdString() + " failed (status " + std::to_string(status) + ")");
    // Linux counts ru_maxrss in KiB, so it needs no conversion.
    return {seconds, qint64(usage.ru_maxrss)};
}

} // namespace bench
