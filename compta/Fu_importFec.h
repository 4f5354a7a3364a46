#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace data {
class Connection;
} // namespace data

// "Importer un FEC" : the audit file to start the books from, and how far its reading is.
// "Importer" reads it into the books, whole or not at all; "Annuler" while it reads stops
// it and nothing is written, and otherwise closes the dialog.
class TF_importFec : public QDialog {
    Q_OBJECT
public:
    explicit TF_importFec(data::Connection& livres, QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* ed_fichier;
    QPushButton* bc_parcourir;
    QProgressBar* pb_progression;
    QPushButton* bc_importer;
    QPushButton* bc_annuler;

    void bc_importerClick();
    void bc_parcourirClick();
    void bc_annulerClick();

    // Closing the dialog while the file is read stops the reading, as "Annuler" does.
    void reject() override;

private:
    data::Connection& livres_;
    bool enCours_ = false;
    bool annulation_ = false;
};
