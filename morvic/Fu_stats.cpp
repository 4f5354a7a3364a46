/*
 * Lays out two figures that the window does not compute: A_morvic->statistiques writes both boxes
 * and then shows it, so they do not follow later changes to the books.
 */
#include "Fu_stats.h"

#include "Fu_menu.h"
#include "ui/Controls.h"

#include <QLabel>
#include <QLineEdit>

TF_stats* F_stats = nullptr;

namespace {

// A figure shown, never typed.
QLineEdit* chiffre(QWidget* parent, const char* name, int top)
{
    // The box's own name serves as its first text, until statistiques replaces it.
    auto* edit = new QLineEdit(QString::fromLatin1(name), parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(120, top, 121, 21);
    edit->setReadOnly(true);
    // Read-only alone would still let the box take the focus; disabled, it is also skipped by Tab.
    edit->setEnabled(false);
    return edit;
}

} // namespace

TF_stats::TF_stats(QObject* owner) : ui::Form(owner)
{
    setObjectName(QStringLiteral("F_stats"));
    setWindowTitle(QStringLiteral("Statistiques"));
    setGeometryPx(364, 292, 276, 102);
    // Opened beside the menu, whose buttons stay in reach.
    setKeptClearOf(F_menu);

    Label1 = ui::placedLabel(this, "Label1", QStringLiteral("Nombre de services"), 16, 16);
    Label2 = ui::placedLabel(this, "Label2", QStringLiteral("Masse salariale"), 38, 40);
    ed_nbServices = chiffre(this, "ed_nbServices", 8);
    ed_totalSalaire = chiffre(this, "ed_totalSalaire", 32);
}
