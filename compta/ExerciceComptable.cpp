/*
 * Works out a closing date from the entries in the books, and words a question when a chosen date
 * leaves entries after it or none up to it. Both functions only read the books and keep nothing
 * between calls. They share one "from ... where" text, which each puts after its own select list,
 * so both leave out undated entries and closing entries.
 */
#include "ExerciceComptable.h"

#include "data/Connection.h"
#include "data/FrenchFormat.h"

// clotureProposee compares the first entry's label with this text exactly, so a change here stops
// it from recognising books already reopened under the former wording.
const QString ExerciceComptable::libelleReouverture = QStringLiteral("Réouverture des comptes");

namespace {

// The entries of the year itself: dated, and not marked as closing entries.
const QString ecrituresDeLAnnee =
    QStringLiteral("from ecriture e where e.dateecr is not null and e.numecr > 0 "
                   "and not exists (select 1 from regroupement r where r.numecr = e.numecr)");

} // namespace

QDate ExerciceComptable::clotureProposee(data::Connection& livres)
{
    // An aggregate without "group by" gives a row even when nothing matches, so [0] exists and is
    // null when there are no closing entries.
    const QVariant regroupee = livres.execute(QStringLiteral(
        "select max(e.dateecr) from ecriture e join regroupement r on r.numecr = e.numecr"))[0];
    if (!regroupee.isNull())
        return regroupee.toDate();
    // rdb$database holds one row, and the left join keeps it when there are no entries: both
    // values are then null instead of the row being absent.
    const std::vector<QVariant> premiere = livres.execute(
        QStringLiteral("select e.libelleecr, e.dateecr from rdb$database left join ecriture e "
                       "on e.numecr = (select min(numecr) from ecriture where numecr > 0)"));
    // A reopening on 01/01/2024 gives 01/01/2025, then 31/12/2024.
    if (premiere[0].toString() == libelleReouverture && !premiere[1].isNull())
        return premiere[1].toDate().addYears(1).addDays(-1);
    const QVariant plusAncienne = livres.execute(QStringLiteral("select min(e.dateecr) ") + ecrituresDeLAnnee)[0];
    const int annee = plusAncienne.isNull() ? QDate::currentDate().year() : plusAncienne.toDate().year();
    return QDate(annee, 12, 31);
}

QString ExerciceComptable::avertissement(data::Connection& livres, const QDate& cloture)
{
    const QString date = data::FrenchFormat::formatDate(cloture);
    // count skips nulls, so the second figure counts only the entries after the closing date.
    const std::vector<QVariant> comptes = livres.execute(
        QStringLiteral("select count(*), count(iif(e.dateecr > ?, 1, null)) ") + ecrituresDeLAnnee, {cloture});
    const int apres = comptes[1].toInt();
    // Equal counts mean no entry on or before the date. This also covers empty books (0 and 0), so
    // it must come before the test for zero below.
    if (comptes[0].toInt() == apres)
        return QStringLiteral("Aucune écriture n'est datée du %1 ou avant : l'exercice qui se clôt ce jour-là n'en "
                              "compte aucune. Continuer ?")
            .arg(date);
    if (apres == 0)
        return {};
    // At least one entry lies after the date here, so a row is sure to come back. The number
    // settles ties between entries of the same day.
    const std::vector<QVariant> premiere = livres.execute(QStringLiteral("select first 1 e.numecr, e.dateecr ")
                                                              + ecrituresDeLAnnee
                                                              + QStringLiteral(" and e.dateecr > ? order by e.dateecr, e.numecr"),
                                                          {cloture});
    const QString laPremiere = QStringLiteral("l'écriture %1, du %2")
                                   .arg(premiere[0].toInt())
                                   .arg(data::FrenchFormat::formatDate(premiere[1].toDate()));
    if (apres == 1)
        return QStringLiteral("Une écriture est datée après le %1, date de clôture (%2) : elle comptera dans "
                              "l'exercice qui se clôt. Continuer ?")
            .arg(date, laPremiere);
    return QStringLiteral("%1 écritures sont datées après le %2, date de clôture (la première, %3) : elles compteront "
                          "dans l'exercice qui se clôt. Continuer ?")
        .arg(apres)
        .arg(date, laPremiere);
}
