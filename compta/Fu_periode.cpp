/*
 * Asks for the first and last day of a period and closes only on a valid pair. The fields' text is
 * the only state: bc_okClick parses and checks it, throwing an error for ErrorGuard when it does
 * not hold, and du() and au() parse it again when the caller asks.
 */
#include "Fu_periode.h"

#include "data/Error.h"
#include "data/FrenchFormat.h"
#include "data/Messages.h"
#include "ui/Controls.h"
#include "ui/ErrorGuard.h"
#include "ui/Form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLineEdit* jour(QWidget* parent, const char* name, const QDate& date, int top)
{
    auto* e = new QLineEdit(data::FrenchFormat::formatDate(date), parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(112, top, 97, 21);
    return e;
}

// The name completes the message, so "de début" with "abc" typed gives "La date de début « abc »
// n'est pas une date".
QDate lue(const QLineEdit& champ, const QString& nom)
{
    const std::optional<QDate> date = data::FrenchFormat::parseDate(champ.text());
    if (!date)
        throw data::Error(QStringLiteral("La date %1 « %2 » n'est pas une date (jj/mm/aaaa attendu).")
                              .arg(nom, data::msg::excerpt(champ.text())));
    return *date;
}

} // namespace

TF_periode::TF_periode(const QString& titre, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_periode"));
    setWindowTitle(titre);
    setFont(ui::Form::classicFont());
    setModal(true);
    // Read once, so that both fields start from the same day even around midnight: on 17 March
    // they offer 1 March and 17 March.
    const QDate aujourdhui = QDate::currentDate();
    Label1 = ui::placedLabel(this, "Label1", QStringLiteral("Du"), 16, 20);
    ed_du = jour(this, "ed_du", QDate(aujourdhui.year(), aujourdhui.month(), 1), 16);
    Label2 = ui::placedLabel(this, "Label2", QStringLiteral("Au"), 16, 52);
    ed_au = jour(this, "ed_au", aujourdhui, 48);
    bc_ok = ui::placedButton(this, "bc_ok", QStringLiteral("OK"), 80, 88, 75);
    bc_annuler = ui::placedButton(this, "bc_annuler", QStringLiteral("Annuler"), 176, 88, 75);
    bc_ok->setDefault(true);
    connect(bc_ok, &QPushButton::clicked, this, [this] { ui::ErrorGuard::run([this] { bc_okClick(); }); });
    connect(bc_annuler, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(337, 125);
    ed_du->setFocus();
}

// Text that is not a date gives an invalid QDate instead of an error, which can happen only before
// acceptance.
QDate TF_periode::du() const
{
    return data::FrenchFormat::parseDate(ed_du->text()).value_or(QDate());
}

QDate TF_periode::au() const
{
    return data::FrenchFormat::parseDate(ed_au->text()).value_or(QDate());
}

void TF_periode::bc_okClick()
{
    const QDate premier = lue(*ed_du, QStringLiteral("de début"));
    const QDate dernier = lue(*ed_au, QStringLiteral("de fin"));
    // Equal dates pass: they make a period of one day.
    if (premier > dernier)
        throw data::Error(QStringLiteral("La période commence le %1, après sa fin le %2 : échangez les deux dates.")
                              .arg(data::FrenchFormat::formatDate(premier), data::FrenchFormat::formatDate(dernier)));
    accept();
}
