#pragma once

#include <QStringList>
#include <functional>

namespace bench {

// Several desks posting at once on books on a private server on loopback, each a process
// of its own typing entries through the entry window's datasets.
class Desks {
public:
    // A desk's part, in the child: "desk <ready file> <go file> <times file> <entries>".
    static int child(const QStringList& arguments);
    // Measures 1, 2 and 4 desks; verdict prints a goal and whether it was met.
    static void measure(const std::function<void(const QString& goal, bool met)>& verdict);
};

} // namespace bench
