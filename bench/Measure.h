#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <chrono>
#include <functional>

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
    // Runs this program as a child measuring one case; gives the words of the one line
    // it prints, which must be fieldCount.
    static QList<QByteArray> inChild(const QStringList& caseArguments, int fieldCount);
    // The process's peak resident memory (VmHWM), in KiB.
    static qint64 peakResidentKiB();
    static double msSince(std::chrono::steady_clock::time_point start);
};

} // namespace bench
