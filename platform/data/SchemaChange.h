#pragma once

#include <QString>

#include <functional>

namespace data {

class Connection;

// Makes one object of a schema (a statement that may hold PSQL, where ":name" is the
// code's own variable) in a transaction of its own. Desks starting together on older books
// may be making the same object at that moment: once done() finds it in the books, the
// failed statement counts as made; else it is tried again, ten times at most, 300 ms apart.
void makeSchemaObject(Connection& connection, const QString& statement, const std::function<bool()>& done);

} // namespace data
