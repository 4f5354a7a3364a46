#pragma once

#include <QString>

namespace bench {

// Made-up staff books: departments and employees spread evenly over them, with salaries
// from 1,500 to 9,000, in an embedded database made from morvic/schema.sql. The same
// sizes always give the same books.
class StaffGenerator {
public:
    // Raised whenever the books made change, so that older cached files are not reused.
    static constexpr int version = 1;

    // At most 100 departments (codes D00 to D99) and 238,328 employees (three-character numbers).
    StaffGenerator(int departments, int employees);

    // The cached books of these sizes, made first when missing (see cachedFile).
    QString cachedBooks();
    void generate(const QString& path);

private:
    int departments_;
    int employees_;
};

} // namespace bench
