#pragma once

#include "ui/Form.h"

class QLabel;
class QLineEdit;

// "Statistiques": the number of departments and their payroll, as the action
// statistiques last computed them.
class TF_stats : public ui::Form {
    Q_OBJECT
public:
    explicit TF_stats(QObject* owner);

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* ed_nbServices;
    QLineEdit* ed_totalSalaire;
};

extern TF_stats* F_stats;
