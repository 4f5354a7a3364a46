/*
 * Runs a modal dialog that collects a SIREN, a closing date and, for an export, a folder. The
 * constructor builds both variants and leaves the folder widgets null for the archive, which the
 * later methods test for. A click on "OK" goes through the checks in turn, and the first one that
 * fails throws, so accept() is reached only when they have passed. The getters read the fields
 * afresh at each call, so they serve the checks as well as the caller.
 */
#include "Fu_exportFec.h"

#include "ExportFec.h"

#include "data/Error.h"
#include "data/FrenchFormat.h"
#include "data/Messages.h"
#include "ui/Controls.h"
#include "ui/ErrorGuard.h"
#include "ui/Form.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The parent owns the field, as Qt does with child widgets, so the caller has nothing to delete.
QLineEdit* edit(QWidget* parent, const char* name, const QString& text, int left, int top, int width)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(left, top, width, 21);
    return e;
}

} // namespace

TF_exportFec::TF_exportFec(Usage usage, QWidget* parent) : QDialog(parent)
{
    const bool avecDossier = usage == Usage::Export;
    setObjectName(QStringLiteral("F_exportFec"));
    setWindowTitle(avecDossier ? QStringLiteral("Exporter le FEC") : QStringLiteral("Archive de l'exercice"));
    setFont(ui::Form::classicFont());
    setModal(true);

    Label1 = ui::placedLabel(this, "Label1", QStringLiteral("SIREN"), 16, 20);
    Label2 = ui::placedLabel(this, "Label2", QStringLiteral("Date de clôture"), 16, 52);
    ed_siren = edit(this, "ed_siren", QString(), 112, 16, 97);
    // Most years close on 31 December, and the file is asked for once the year is over.
    const QDate cloture(QDate::currentDate().year() - 1, 12, 31);
    ed_dateCloture = edit(this, "ed_dateCloture", data::FrenchFormat::formatDate(cloture), 112, 48, 97);
    // Tracks the bottom of the last input row: 80 without the folder, 112 with it. The buttons
    // then sit at 88 or 120, and the window is 125 or 157 high.
    int bas = 80;
    if (avecDossier) {
        Label3 = ui::placedLabel(this, "Label3", QStringLiteral("Dossier"), 16, 84);
        ed_dossier = edit(this, "ed_dossier", QDir::homePath(), 112, 80, 177);
        bc_parcourir = ui::placedButton(this, "bc_parcourir", QStringLiteral("…"), 296, 78, 25);
        bc_parcourir->setToolTip(QStringLiteral("Choisir le dossier"));
        connect(bc_parcourir, &QPushButton::clicked, this, [this] { ui::ErrorGuard::run([this] { bc_parcourirClick(); }); });
        bas = 112;
    }
    bc_ok = ui::placedButton(this, "bc_ok", QStringLiteral("OK"), 80, bas + 8, 75);
    bc_annuler = ui::placedButton(this, "bc_annuler", QStringLiteral("Annuler"), 176, bas + 8, 75);
    bc_ok->setDefault(true);
    // bc_okClick reports bad input by throwing, and Qt does not support an exception that leaves a
    // slot, so the call runs inside ErrorGuard.
    connect(bc_ok, &QPushButton::clicked, this, [this] { ui::ErrorGuard::run([this] { bc_okClick(); }); });
    connect(bc_annuler, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(337, bas + 45);
    ed_siren->setFocus();
}

QString TF_exportFec::siren() const
{
    return ExportFec::chiffresSiren(ed_siren->text());
}

// Text that cannot be read as a date becomes a null QDate, whose isValid() is false; bc_okClick
// relies on that.
QDate TF_exportFec::dateCloture() const
{
    return data::FrenchFormat::parseDate(ed_dateCloture->text()).value_or(QDate());
}

QString TF_exportFec::dossier() const
{
    return ed_dossier ? ed_dossier->text() : QString();
}

void TF_exportFec::bc_okClick()
{
    ExportFec::verifierSiren(ed_siren->text());
    if (!dateCloture().isValid())
        throw data::Error(QStringLiteral("La date de clôture « %1 » n'est pas une date (jj/mm/aaaa attendu).")
                              .arg(data::msg::excerpt(ed_dateCloture->text())));
    // The archive has no folder field and skips this check. isDir() is also false for an empty
    // path or a plain file, so both are refused.
    if (ed_dossier && !QFileInfo(dossier()).isDir())
        throw data::Error(QStringLiteral("Le dossier « %1 » n'existe pas.").arg(data::msg::excerpt(dossier())));
    accept();
}

void TF_exportFec::bc_parcourirClick()
{
    // The browser starts from the folder now in the field. Cancelling returns an empty string, and
    // the typed folder is then kept.
    const QString choisi = QFileDialog::getExistingDirectory(this, QStringLiteral("Dossier du FEC"), dossier());
    if (!choisi.isEmpty())
        ed_dossier->setText(choisi);
}
