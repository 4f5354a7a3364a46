#pragma once

#include <QString>

namespace data {
class Connection;
} // namespace data

// Brings staff books made by an earlier program, or by another program, to the layout of
// the schema script: the French order of names, the payroll added up in 64 bits, and the
// triggers that keep the departments and their employees together and say which key is
// taken. Only what the books lack is made, so books already up to date cost a few readings
// of the catalogue; each step may run again, and desks starting together each find the
// books whole.
class MiseAJourPersonnel {
public:
    static void appliquer(data::Connection& personnel, const QString& schema);
};
