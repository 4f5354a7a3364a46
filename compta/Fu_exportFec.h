#pragma once

#include <QDate>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace data {
class Connection;
} // namespace data

// Asks what the year's closing needs: the closing date of the year, offered as the end of
// the year the books hold, and for the audit file (FEC) the business's SIREN, which books
// without one leave empty, and for an export the folder the file goes to. "OK" closes it
// only once they hold, a closing date that leaves entries after it or none before it once
// the user confirms it; otherwise an error says what is wrong and the dialog stays, as typed.
class TF_exportFec : public QDialog {
    Q_OBJECT
public:
    // An export goes to a folder the user chooses; the archive of the reopening has its
    // own; the closing entries want the date alone.
    enum class Usage { Export, Archive, Regroupement };

    TF_exportFec(Usage usage, data::Connection& livres, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2;
    QLabel* Label3 = nullptr;
    QLineEdit* ed_siren = nullptr;
    QLineEdit* ed_dateCloture;
    QLineEdit* ed_dossier = nullptr;
    QPushButton* bc_parcourir = nullptr;
    QPushButton* bc_ok;
    QPushButton* bc_annuler;

    // Once accepted: the SIREN's nine digits (empty without one), the closing date, the folder.
    QString siren() const;
    QDate dateCloture() const;
    QString dossier() const;

    void bc_okClick();
    void bc_parcourirClick();

private:
    data::Connection& livres_;
};
