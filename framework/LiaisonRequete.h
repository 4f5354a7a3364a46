#pragma once

#include <QString>
#include <QStringList>

// The lines of a detail query as its link to a master rewrites them: a condition
// "detail=:maitre and …" (names paired by position) joins the query's "where" line,
// or a "where" line of its own after the "from" line when there is none.
class LiaisonRequete {
public:
    enum Forme {
        WherePartage = 1,  // the query's "where" line was split around the new condition
        WhereAjoute = 2    // the condition came as a new "where" line
    };

    static Forme lier(QStringList& lignes, const QString& champsMaitre, const QString& champsDetail);
    // Takes the condition out again; a text without a "where" line was edited since and stays as it is.
    static void delier(QStringList& lignes, Forme forme);
};
