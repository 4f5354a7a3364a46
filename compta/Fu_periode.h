#pragma once

#include <QDate>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks the days a report covers, "Du" and "Au" both included, typed as jj/mm/aaaa:
// offered as the first of this month to today. "OK" closes it only once both are dates,
// the first not after the second; otherwise an error says what is wrong and the dialog
// stays, as typed.
class TF_periode : public QDialog {
    Q_OBJECT
public:
    TF_periode(const QString& titre, QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* ed_du;
    QLineEdit* ed_au;
    QPushButton* bc_ok;
    QPushButton* bc_annuler;

    // Once accepted: the first and the last day.
    QDate du() const;
    QDate au() const;

    void bc_okClick();
};
