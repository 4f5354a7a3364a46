/*
 * Fills a new database with departments and employees, all in one transaction. cachedBooks() has
 * generate() make the file when the cache lacks it. The departments are flushed before the
 * employees that name them, and the salaries come from a generator with a fixed seed, so the same
 * sizes give the same rows.
 */
#include "StaffGenerator.h"

#include "BulkInsert.h"
#include "Cache.h"

#include "data/Connection.h"
#include "data/Transaction.h"

#include <random>
#include <stdexcept>

namespace bench {

namespace {

// Employee numbers are three characters of these.
const QString digits = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

// Writes n in base 62 with three digits: 3906 is 1 * 3844 + 1 * 62 + 0 and gives 110. Beyond
// 238,327 the first index would pass the end of digits, which the constructor's check prevents.
QString number(int n)
{
    const int base = int(digits.size());
    return QString(digits[n / (base * base)]) + digits[n / base % base] + digits[n % base];
}


} // namespace

StaffGenerator::StaffGenerator(int departments, int employees) : departments_(departments), employees_(employees)
{
    const int base = int(digits.size());
    // Department codes have two digits, hence the limit of 100.
    if (departments < 1 || departments > 100 || employees < 0 || employees > base * base * base)
        throw std::invalid_argument("staff books of that size cannot be numbered");
}

QString StaffGenerator::cachedBooks()
{
    return cachedFile(QStringLiteral("staff-v%1-%2-%3.fdb").arg(version).arg(departments_).arg(employees_),
                      [this](const QString& path) { generate(path); });
}

void StaffGenerator::generate(const QString& path)
{
    data::Connection connection;
    connection.setParams({path, QStringLiteral("SYSDBA"), QString()});
    connection.create(projectFile(QStringLiteral("morvic/schema.sql")));
    data::Transaction t(connection);
    BulkInsert services(connection, QStringLiteral("service"), {QStringLiteral("varchar(3)"), QStringLiteral("varchar(50)")});
    for (int d = 0; d < departments_; ++d)
        services.add({QStringLiteral("D%1").arg(d, 2, 10, QLatin1Char('0')), QStringLiteral("Service %1").arg(d)});
    services.flush();
    BulkInsert employes(connection, QStringLiteral("employe"),
                        {QStringLiteral("varchar(3)"), QStringLiteral("varchar(30)"), QStringLiteral("integer"),
                         QStringLiteral("varchar(3)")});
    std::mt19937 random(19700101);
    std::uniform_int_distribution<int> salary(1500, 9000);
    // Departments are given out in turn: with three of them, employees 0 to 4 get D00, D01, D02,
    // D00 and D01.
    for (int e = 0; e < employees_; ++e)
        employes.add({number(e), QStringLiteral("Employé %1").arg(e), salary(random),
                      QStringLiteral("D%1").arg(e % departments_, 2, 10, QLatin1Char('0'))});
    employes.flush();
    t.commit();
    connection.close();
}

} // namespace bench
