/*
 * Builds a small modal dialog of fixed size around one text field, with title and label chosen by
 * the usage given to the constructor. The typed text is not stored as a date: date() parses it
 * afresh at each call, and bc_okClick() relies on date() to choose between accept() and a thrown
 * data::Error.
 */
#include "Fu_demandeDate.h"

#include "data/Error.h"
#include "data/FrenchFormat.h"
#include "data/Messages.h"
#include "ui/Controls.h"
#include "ui/ErrorGuard.h"
#include "ui/Form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TF_demandeDate::TF_demandeDate(Usage usage, const QDate& proposee, QWidget* parent) : QDialog(parent), usage_(usage)
{
    setObjectName(QStringLiteral("F_demandeDate"));
    const bool validation = usage == Usage::Validation;
    setWindowTitle(validation ? QStringLiteral("Valider les écritures") : QStringLiteral("Extourner l'écriture"));
    setFont(ui::Form::classicFont());
    setModal(true);

    Label1 = ui::placedLabel(this, "Label1", validation ? QStringLiteral("Valider jusqu'au") : QStringLiteral("Date de l'extourne"),
                             16, 20);
    ed_date = new QLineEdit(data::FrenchFormat::formatDate(proposee), this);
    ed_date->setObjectName(QStringLiteral("ed_date"));
    ed_date->setGeometry(136, 16, 97, 21);
    bc_ok = ui::placedButton(this, "bc_ok", QStringLiteral("OK"), 80, 56, 75);
    bc_annuler = ui::placedButton(this, "bc_annuler", QStringLiteral("Annuler"), 176, 56, 75);
    bc_ok->setDefault(true);
    // bc_okClick() throws on a bad date, and Qt does not support an exception leaving a slot, so
    // the call runs inside ErrorGuard.
    connect(bc_ok, &QPushButton::clicked, this, [this] { ui::ErrorGuard::run([this] { bc_okClick(); }); });
    connect(bc_annuler, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(268, 93);
    ed_date->setFocus();
}

QDate TF_demandeDate::date() const
{
    // Text that does not parse gives a null QDate, which isValid() then refuses.
    return data::FrenchFormat::parseDate(ed_date->text()).value_or(QDate());
}

void TF_demandeDate::bc_okClick()
{
    if (!date().isValid())
        throw data::Error(QStringLiteral("« %1 » n'est pas une date (jj/mm/aaaa attendu).")
                              .arg(data::msg::excerpt(ed_date->text())));
    // Today itself passes; only later days are refused, and only for a validation. A null date
    // compares below today and would get through here, hence the validity test first.
    if (usage_ == Usage::Validation && date() > QDate::currentDate())
        throw data::Error(QStringLiteral("Le %1 est à venir : les écritures ne se valident que jusqu'à aujourd'hui, "
                                         "les jours à venir restant ouverts aux écritures.")
                              .arg(data::FrenchFormat::formatDate(date())));
    accept();
}
