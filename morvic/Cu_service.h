#pragma once

#include "Cu_controleur.h"

namespace data {
class Field;
} // namespace data

// The departments: the table SERVICE, and the payroll of the department shown.
class TC_service : public TC_controleur {
    Q_OBJECT
public:
    explicit TC_service(QObject* owner);

    data::Field* tbCODE;
    data::Field* tbDESIGNATION;

    void DataModuleCreate(QObject* sender) override;
    void DataModuleDestroy(QObject* sender) override;

    // The total salary of the current department's employees; 0 without any. Fails in
    // French when there is no current department.
    qint64 masseSalariale();
};
