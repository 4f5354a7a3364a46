#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

// What every benchmark shares: each case measured in a child process of its own (the
// program again, with "--measure" and the case's arguments), so that one case's memory
// never counts in another's peak.
class Measure {
public:
    // Runs child with the arguments after "--measure" when given, else all; an error
    // is printed and ends the program with 2.
    static int main(const QStringList& arguments, const std::function<int(const QStringList&)>& child,
                    const std::function<int()>& all);
    // The same for a program that makes windows: an offscreen application first, and
    // the printed lines written out as soon as they are complete.
    static int widgetsMain(int argc, char** argv, const std::function<int(const QStringList&)>& child,
                           const std::function<int(const QStringList&)>& all);
    // Runs this program as a child measuring one case; gives the words of the one line
    // it prints, which must be fieldCount.
    static QList<QByteArray> inChild(const QStringList& caseArguments, int fieldCount);
    // The process's peak resident memory (VmHWM), in KiB.
    static qint64 peakResidentKiB();
    static double msSince(std::chrono::steady_clock::time_point start);
    static double median(std::vector<double> values);

    // What another program took: its wall-clock time and its peak resident memory.
    struct Usage {
        double seconds = 0;
        qint64 peakKiB = 0;
    };
    // Runs program with arguments, its standard input read from inputFile when given and
    // its standard output written to outputFile (by default thrown away); fails unless it
    // exits with 0.
    static Usage runProgram(const QString& program, const QStringList& arguments, const QString& inputFile = {},
                            const QString& outputFile = {});
};

} // namespace bench
