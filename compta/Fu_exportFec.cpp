/*
 * Serves three usages with one dialog, creating only the fields that the usage needs. The
 * accessors read the typed text at each call and give an empty string for a field that was not
 * created. OK checks the SIREN, the closing date and the folder in that order, then may ask a
 * question; the first failure throws and leaves the dialog open.
 */
#include "Fu_exportFec.h"

#include "ExerciceComptable.h"
#include "ExportFec.h"

#include "data/Error.h"
#include "data/FrenchFormat.h"
#include "data/Messages.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/ErrorGuard.h"
#include "ui/Form.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLineEdit* edit(QWidget* parent, const char* name, const QString& text, int left, int top, int width)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(left, top, width, 21);
    return e;
}

} // namespace

TF_exportFec::TF_exportFec(Usage usage, data::Connection& livres, QWidget* parent) : QDialog(parent), livres_(livres)
{
    setObjectName(QStringLiteral("F_exportFec"));
    switch (usage) {
    case Usage::Export: setWindowTitle(QStringLiteral("Exporter le FEC")); break;
    case Usage::Archive: setWindowTitle(QStringLiteral("Archive de l'exercice")); break;
    case Usage::Regroupement: setWindowTitle(QStringLiteral("Ecritures de regroupement")); break;
    }
    setFont(ui::Form::classicFont());
    setModal(true);

    // Top of the next row: each row created moves it down by 32, and the buttons and the window
    // height follow from it. An export has three rows, 16 to 112, so buttons at 120 and a height
    // of 157; a regrouping has one, so 56 and 93.
    int haut = 16;
    if (usage != Usage::Regroupement) {
        Label1 = ui::placedLabel(this, "Label1", QStringLiteral("SIREN"), 16, haut + 4);
        ed_siren = edit(this, "ed_siren", QString(), 112, haut, 97);
        haut += 32;
    }
    Label2 = ui::placedLabel(this, "Label2", QStringLiteral("Date de clôture"), 16, haut + 4);
    ed_dateCloture = edit(this, "ed_dateCloture", data::FrenchFormat::formatDate(ExerciceComptable::clotureProposee(livres)),
                          112, haut, 97);
    haut += 32;
    if (usage == Usage::Export) {
        Label3 = ui::placedLabel(this, "Label3", QStringLiteral("Dossier"), 16, haut + 4);
        ed_dossier = edit(this, "ed_dossier", QDir::homePath(), 112, haut, 177);
        bc_parcourir = ui::placedButton(this, "bc_parcourir", QStringLiteral("…"), 296, haut - 2, 25);
        bc_parcourir->setToolTip(QStringLiteral("Choisir le dossier"));
        connect(bc_parcourir, &QPushButton::clicked, this, [this] { ui::ErrorGuard::run([this] { bc_parcourirClick(); }); });
        haut += 32;
    }
    bc_ok = ui::placedButton(this, "bc_ok", QStringLiteral("OK"), 80, haut + 8, 75);
    bc_annuler = ui::placedButton(this, "bc_annuler", QStringLiteral("Annuler"), 176, haut + 8, 75);
    bc_ok->setDefault(true);
    connect(bc_ok, &QPushButton::clicked, this, [this] { ui::ErrorGuard::run([this] { bc_okClick(); }); });
    connect(bc_annuler, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(337, haut + 45);
    (ed_siren ? ed_siren : ed_dateCloture)->setFocus();
}

QString TF_exportFec::siren() const
{
    // The empty result without a field also makes bc_okClick() skip the SIREN check, which would
    // otherwise dereference ed_siren.
    return ed_siren ? ExportFec::chiffresSiren(ed_siren->text()) : QString();
}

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
    // An association may have no SIREN; one typed must be one.
    if (!siren().isEmpty())
        ExportFec::verifierSiren(ed_siren->text());
    if (!dateCloture().isValid())
        throw data::Error(QStringLiteral("La date de clôture « %1 » n'est pas une date (jj/mm/aaaa attendu).")
                              .arg(data::msg::excerpt(ed_dateCloture->text())));
    // The pointer is tested first because only an export has this field: for the other usages
    // dossier() is empty, which is no directory, and OK would be refused each time.
    if (ed_dossier && !QFileInfo(dossier()).isDir())
        throw data::Error(QStringLiteral("Le dossier « %1 » n'existe pas.").arg(data::msg::excerpt(dossier())));
    // Comes last because it needs a valid closing date. An empty text means there is nothing to
    // confirm; if the user declines, the dialog stays open with its fields as typed.
    const QString question = ExerciceComptable::avertissement(livres_, dateCloture());
    if (!question.isEmpty() && !ui::Dialogs::current().confirm(question))
        return;
    accept();
}

void TF_exportFec::bc_parcourirClick()
{
    // Browsing starts from the folder now in the field. A cancelled choice returns an empty
    // string, and the field then keeps its text.
    const QString choisi = QFileDialog::getExistingDirectory(this, QStringLiteral("Dossier du FEC"), dossier());
    if (!choisi.isEmpty())
        ed_dossier->setText(choisi);
}
