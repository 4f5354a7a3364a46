#pragma once

#include <QDate>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks what the audit file (FEC) needs: the business's SIREN, the closing date of the year
// and, for an export, the folder the file goes to. "OK" closes it only once they hold;
// otherwise an error says what is wrong and the dialog stays, as typed.
class TF_exportFec : public QDialog {
    Q_OBJECT
public:
    // An export goes to a folder the user chooses; the archive of the reopening has its own.
    enum class Usage { Export, Archive };

    explicit TF_exportFec(Usage usage, QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3 = nullptr;
    QLineEdit* ed_siren;
    QLineEdit* ed_dateCloture;
    QLineEdit* ed_dossier = nullptr;
    QPushButton* bc_parcourir = nullptr;
    QPushButton* bc_ok;
    QPushButton* bc_annuler;

    // Once accepted: the SIREN's nine digits, the closing date, the folder.
    QString siren() const;
    QDate dateCloture() const;
    QString dossier() const;

    void bc_okClick();
    void bc_parcourirClick();
};
