#pragma once

#include <QString>
#include <QStringList>

// The SQL scripts that travel inside the program, so that it needs no file beside it.
class Scripts {
public:
    // The books' tables, keys and procedures: compta/schema.sql, which isql-fb runs as well
    // to make books on a server.
    static QString schema();
    // The main accounts of the French general chart of accounts, for new books:
    // compta/planComptable.sql.
    static QString planComptable();
    // The statements of the schema that create the objects whose kind and name match
    // pattern ("table\\s+regroupement"), as isql would run them: for older books, which get
    // what the schema has gained since they were made.
    static QStringList creations(const QString& pattern);
    // The rights the schema grants, to the clerk's role and to the books' own code.
    static QStringList droits();
};
