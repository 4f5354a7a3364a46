#pragma once

#include "ui/Form.h"

class TC_employe;

namespace report {
class Band;
class DataText;
class Expression;
class Label;
class Report;
} // namespace report

// "Liste des employés": every employee with number, name, department and salary, and
// the total of the salaries at the end. The form is never shown; the action listing
// orders its employees by name and previews rp.
class TR_listing : public ui::Form {
    Q_OBJECT
public:
    explicit TR_listing(QObject* owner);

    report::Report* rp;
    report::Band* TitleBand1;
    report::Label* QRLabel1;
    report::Label* QRLabel2;
    report::Label* QRLabel3;
    report::Label* QRLabel4;
    report::Label* QRLabel5;
    report::Band* DetailBand1;
    report::DataText* rpt_matricule;
    report::DataText* rpt_nom;
    report::DataText* rpt_service;
    report::DataText* rpt_salaire;
    report::Band* SummaryBand1;
    report::Expression* rpc_sommeSalaire;

    // Made by FormCreate, freed by FormDestroy.
    TC_employe* employe = nullptr;

    void FormCreate(QObject* sender) override;
    void FormDestroy(QObject* sender) override;
    // Binds rp and its data texts to the employees' current dataset.
    void rpBeforePrint(report::Report& sender, bool& print);
};

extern TR_listing* R_listing;
