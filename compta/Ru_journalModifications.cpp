/*
 * Prints the rows of journalmodif for a period, three lines a change. The constructor writes the
 * query's text, lays out the bands and binds the report and its data texts to the query, which
 * stays closed. A call to lire must come before rp is previewed: it sets the two bounds, opens the
 * query and writes the period under the title. The query is left open for the report to read.
 */
#include "Ru_journalModifications.h"

#include "Ru_commun_p.h"
#include "data/FrenchFormat.h"
#include "data/Query.h"
#include "report/DataText.h"
#include "report/Label.h"
#include "report/Report.h"

#include <QDateTime>

TR_journalModifications* R_journalModifications = nullptr;

using report::Band;
using report::DataText;
using report::Label;

namespace {

// Three lines a change: when, who, where and what; then the record before; then after.
constexpr double ligne = 4.6;

} // namespace

TR_journalModifications::TR_journalModifications(QObject* owner)
    : ui::Form(owner), qr_modifications(new data::Query(this)), rp(new report::Report(this))
{
    setObjectName(QStringLiteral("R_journalModifications"));
    setWindowTitle(QStringLiteral("Journal des modifications"));
    rp->setObjectName(QStringLiteral("rp"));
    rp->title = QStringLiteral("Journal des modifications");

    qr_modifications->setName(QStringLiteral("qr_modifications"));
    qr_modifications->setDatabaseName(QStringLiteral("maBase"));
    qr_modifications->setSql(
        {QStringLiteral("select numero, date_fr(cast(moment as date)) || ' ' || substring(cast(cast(moment as time) as "
                        "varchar(13)) from 1 for 8) as quand, utilisateur, coalesce(poste, adresse, '') as poste,"),
         QStringLiteral("case objet || operation when 'COMPTEI' then 'Compte créé' when 'COMPTEU' then 'Compte modifié' "
                        "when 'COMPTED' then 'Compte supprimé' when 'ECRITUREI' then 'Écriture créée' "
                        "when 'ECRITUREU' then 'Écriture modifiée' when 'ECRITURED' then 'Écriture supprimée' "
                        "when 'MOUVEMENTI' then 'Mouvement créé' when 'MOUVEMENTU' then 'Mouvement modifié' "
                        "when 'MOUVEMENTD' then 'Mouvement supprimé' when 'VALIDATIONI' then 'Validation' "
                        "when 'PURGED' then 'Purge de l''exercice' else objet || ' ' || operation end as quoi,"),
         // The record before, then after, each on its own line: an insert has only the one
         // after, right under its heading.
         QStringLiteral("coalesce('avant : ' || avant, 'après : ' || apres) as ligne2, "
                        "iif(avant is null, '', coalesce('après : ' || apres, '')) as ligne3"),
         QStringLiteral("from journalmodif where moment >= :du and moment < :lendemain order by numero")});

    TitleBand1 = etats::bande(*rp, Band::Kind::Title, QStringLiteral("TitleBand1"), false, true);
    TitleBand1->heightMm = 16;
    QRLabel1 = etats::aGauche<Label>(TitleBand1, QStringLiteral("QRLabel1"), QStringLiteral("Journal des modifications"), 2.1);
    etats::enTitre(*QRLabel1);
    // Empty until lire writes the period there.
    lb_periode = etats::aGauche<Label>(TitleBand1, QStringLiteral("lb_periode"), QString(), 2.1, 9.0);

    detailModif = etats::bande(*rp, Band::Kind::Detail, QStringLiteral("detailModif"), false, true);
    // Three lines of 4.6 mm and 1.5 mm to spare: 15.3 mm a change.
    detailModif->heightMm = 3 * ligne + 1.5;
    // The field names are in capitals because Firebird turns the query's unquoted aliases (quand,
    // ligne2) into capitals.
    rpt_quand = etats::aGauche<DataText>(detailModif, QStringLiteral("rpt_quand"), QStringLiteral("QUAND"), 2.1, 1.0);
    rpt_utilisateur =
        etats::aGauche<DataText>(detailModif, QStringLiteral("rpt_utilisateur"), QStringLiteral("UTILISATEUR"), 40.0, 1.0);
    rpt_poste = etats::aGauche<DataText>(detailModif, QStringLiteral("rpt_poste"), QStringLiteral("POSTE"), 80.0, 1.0);
    rpt_quoi = etats::aGauche<DataText>(detailModif, QStringLiteral("rpt_quoi"), QStringLiteral("QUOI"), 140.0, 1.0);
    rpt_avant = etats::aGauche<DataText>(detailModif, QStringLiteral("rpt_avant"), QStringLiteral("LIGNE2"), 8.0, 1.0 + ligne);
    rpt_apres = etats::aGauche<DataText>(detailModif, QStringLiteral("rpt_apres"), QStringLiteral("LIGNE3"), 8.0, 1.0 + 2 * ligne);
    // A long name stops short of what follows it, ended by "…", as a long record does at the
    // band's edge.
    rpt_utilisateur->stopMm = rpt_poste->leftMm - 1;
    // Both stops are taken from the left edge of the next text, so they follow when a column is
    // moved; the texts must be placed before this.
    rpt_poste->stopMm = rpt_quoi->leftMm - 1;
    for (DataText* t : {rpt_quand, rpt_utilisateur, rpt_poste, rpt_quoi, rpt_avant, rpt_apres})
        t->dataset = qr_modifications;
    rp->dataset = qr_modifications;
}

// The upper bound is left out of the range and falls on the midnight after au, so that the whole
// last day counts: for 1 to 31 March, moment runs from 1 March 00:00 up to, but not including, 1
// April 00:00.
bool TR_journalModifications::lire(const QDate& du, const QDate& au)
{
    // Closed first, so that open runs the query again with the bounds set here when another period
    // is asked for.
    qr_modifications->close();
    qr_modifications->paramByName(QStringLiteral("du")).setValue(QDateTime(du, QTime(0, 0)));
    qr_modifications->paramByName(QStringLiteral("lendemain")).setValue(QDateTime(au.addDays(1), QTime(0, 0)));
    qr_modifications->open();
    lb_periode->caption = QStringLiteral("du %1 au %2").arg(data::FrenchFormat::formatDate(du), data::FrenchFormat::formatDate(au));
    // Just after opening, being at the end means that no row was found.
    return !qr_modifications->eof();
}
