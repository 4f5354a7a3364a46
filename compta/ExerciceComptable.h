#pragma once

#include <QDate>
#include <QString>

namespace data {
class Connection;
} // namespace data

// The year the books hold, as the dates of their entries tell it: the closing date the
// year-end work and the audit file offer, and what a closing date typed would leave out
// of the year or put in it. The closing entries count for nothing here: they are dated
// the closing date chosen for them.
class ExerciceComptable {
public:
    // The label of the entry with which the reopening begins the new year.
    static const QString libelleReouverture;

    // The date the closing entries were given, when the books hold some; otherwise, for
    // reopened books (their first entry the reopening's), twelve months from the
    // reopening's date less a day; otherwise the 31st of December of the year of their
    // earliest entry, or of this year when they hold no dated entry.
    static QDate clotureProposee(data::Connection& livres);

    // A question in French when the closing date leaves entries after it, or no entry on
    // or before it; empty when neither.
    static QString avertissement(data::Connection& livres, const QDate& cloture);
};
