#pragma once

#include "ui/Form.h"

#include <QDate>

namespace data {
class Query;
} // namespace data

namespace report {
class Band;
class DataText;
class Label;
class Report;
} // namespace report

// "Journal des modifications": the record of changes the books keep, for a period, in the
// order they were made: when, who, from which desk, what, and the record before and after.
// The form is never shown; the action journalModifications previews rp.
class TR_journalModifications : public ui::Form {
    Q_OBJECT
public:
    explicit TR_journalModifications(QObject* owner);

    data::Query* qr_modifications;
    report::Report* rp;
    report::Band* TitleBand1;
    report::Label* QRLabel1;
    report::Label* lb_periode;
    report::Band* detailModif;
    report::DataText* rpt_quand;
    report::DataText* rpt_utilisateur;
    report::DataText* rpt_poste;
    report::DataText* rpt_quoi;
    report::DataText* rpt_avant;
    report::DataText* rpt_apres;

    // The changes made from the first day to the last, both included, read for the
    // report; false when there are none.
    bool lire(const QDate& du, const QDate& au);
};

extern TR_journalModifications* R_journalModifications;
