#pragma once

#include <QDate>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks one day: up to which the entries are validated, or the date of a reversal entry.
// "OK" closes it only once it holds a date, and for a validation one not after today: a
// day to come would close the books to the entries still to be written for it. Otherwise
// an error says what is wrong and the dialog stays, as typed.
class TF_demandeDate : public QDialog {
    Q_OBJECT
public:
    enum class Usage { Validation, Extourne };

    TF_demandeDate(Usage usage, const QDate& proposee, QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* ed_date;
    QPushButton* bc_ok;
    QPushButton* bc_annuler;

    // Once accepted: the day given.
    QDate date() const;

    void bc_okClick();

private:
    Usage usage_;
};
