/*
 * Writes a master link into a query's lines and takes it out again. lier builds the condition,
 * places it and returns which of two layouts resulted. delier must be given that same value,
 * because only the split layout has an "and" line to turn back into "where".
 */
#include "LiaisonRequete.h"

#include <algorithm>

LiaisonRequete::Forme LiaisonRequete::lier(QStringList& lignes, const QString& champsMaitre, const QString& champsDetail)
{
    qsizetype ligneFrom = 0;
    qsizetype ligneWhere = -1;
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        if (lignes.at(i).contains(QStringLiteral("from")))
            ligneFrom = i;
        // Stopping at the first "where" leaves ligneFrom on the last "from" line up to it.
        if (lignes.at(i).contains(QStringLiteral("where"))) {
            ligneWhere = i;
            break;
        }
    }

    // Detail and master names are paired by position: codeSce=:code and …
    QString detail = champsDetail;
    QString maitres = champsMaitre;
    QString condition;
    while (detail.contains(QLatin1Char(';'))) {
        const QString d = detail.left(detail.indexOf(QLatin1Char(';')));
        const QString m = maitres.left(maitres.indexOf(QLatin1Char(';')));
        detail.remove(0, d.size() + 1);
        maitres.remove(0, m.size() + 1);
        condition += d + QStringLiteral("=:") + m + QStringLiteral(" and ");
    }
    condition += detail + QStringLiteral("=:") + maitres;

    if (ligneWhere < 0) {
        // A text still empty gets the condition as its first line.
        lignes.insert(std::min(ligneFrom + 1, lignes.size()), QStringLiteral("where ") + condition);
        return WhereAjoute;
    }
    const QString ligne = lignes.at(ligneWhere);
    const qsizetype position = ligne.indexOf(QStringLiteral("where"));
    // "where" and the one separator after it make way for the new condition line.
    lignes[ligneWhere] = ligne.left(position);
    // "from E where a=1" becomes three lines: "from E ", "where codeSce=:code" and "and a=1".
    lignes.insert(ligneWhere + 1, QStringLiteral("where ") + condition);
    lignes.insert(ligneWhere + 2, QStringLiteral("and ") + ligne.mid(position + 6));
    return WherePartage;
}

void LiaisonRequete::delier(QStringList& lignes, Forme forme)
{
    qsizetype a = -1;
    for (qsizetype i = 0; i < lignes.size() && a < 0; ++i)
        if (lignes.at(i).contains(QStringLiteral("where")))
            a = i;
    if (a < 0)
        return;
    // Done before the removal shifts the lines: "and a=1" loses its first four characters and
    // becomes "where a=1".
    if (forme == WherePartage && a + 1 < lignes.size())
        lignes[a + 1] = QStringLiteral("where ") + lignes.at(a + 1).mid(4);
    lignes.removeAt(a);
}
