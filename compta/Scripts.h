#pragma once

#include <QString>

// The SQL scripts that travel inside the program, so that it needs no file beside it.
class Scripts {
public:
    // The books' tables, keys and procedures: compta/schema.sql, which isql-fb runs as well
    // to make books on a server.
    static QString schema();
    // The main accounts of the French general chart of accounts, for new books:
    // compta/planComptable.sql.
    static QString planComptable();
};
