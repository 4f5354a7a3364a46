#pragma once

#include "Cu_controleur.h"

class TC_service;

namespace data {
class Field;
class StoredProc;
} // namespace data

// The employees: the table EMPLOYE with their department's name and their doubled
// salary, the ready query of those who earn more than 5000, their link to a department,
// and the payroll of a department.
class TC_employe : public TC_controleur {
    Q_OBJECT
public:
    explicit TC_employe(QObject* owner);

    data::Field* tbMATRICULE;
    data::Field* tbNOM;
    data::Field* tbSALAIRE;
    data::Field* tbCODESCE;
    data::Field* tbDesignationService;
    data::Field* tbDoubleSalaire;
    data::Query* rq_Supp5000;
    data::StoredProc* ps_sommeSalaire;
    // The departments behind DesignationService, owned by this controller.
    TC_service* service = nullptr;

    void DataModuleCreate(QObject* sender) override;
    void DataModuleDestroy(QObject* sender) override;
    void tbCalcFields(data::Dataset& dataset);

    // Shows the employees of the department on which source stands.
    void synchroService(data::DataSource* source);
    void utiliserSupp5000();
    // The total salary of the department coded code, in 64 bits; 0 without employees.
    qint64 sommeSalaire(const QString& code);
};
