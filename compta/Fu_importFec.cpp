/*
 * Runs the import of an audit file from a modal dialog that stays responsive while the file is
 * read. A click on "Importer" checks the path and calls ImportFec::importer, whose progress
 * callback moves the bar, lets pending events through and answers whether to go on. Two flags link
 * that callback to the buttons: enCours_ makes reject() ask for a stop instead of closing, and
 * annulation_ carries the request back to the callback.
 */
#include "Fu_importFec.h"

#include "ImportFec.h"

#include "data/Error.h"
#include "data/Messages.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/ErrorGuard.h"
#include "ui/Form.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// Steps of a full bar: the bar takes int while the counts are qint64, so progress is scaled to
// thousandths.
constexpr int pasProgression = 1000;

// French plural, which starts at two: "0 ligne", "1 ligne", "2 lignes".
QString nombre(qint64 n, const QString& nom)
{
    return QString::number(n) + QLatin1Char(' ') + nom + (n > 1 ? QStringLiteral("s") : QString());
}

} // namespace

TF_importFec::TF_importFec(data::Connection& livres, QWidget* parent) : QDialog(parent), livres_(livres)
{
    setObjectName(QStringLiteral("F_importFec"));
    setWindowTitle(QStringLiteral("Importer un FEC"));
    setFont(ui::Form::classicFont());
    setModal(true);

    Label1 = ui::placedLabel(this, "Label1", QStringLiteral("Fichier"), 16, 20);
    ed_fichier = new QLineEdit(this);
    ed_fichier->setObjectName(QStringLiteral("ed_fichier"));
    ed_fichier->setGeometry(72, 16, 217, 21);
    bc_parcourir = ui::placedButton(this, "bc_parcourir", QStringLiteral("…"), 296, 14, 25);
    bc_parcourir->setToolTip(QStringLiteral("Choisir le fichier"));
    pb_progression = new QProgressBar(this);
    pb_progression->setObjectName(QStringLiteral("pb_progression"));
    pb_progression->setGeometry(16, 48, 305, 17);
    pb_progression->setRange(0, pasProgression);
    pb_progression->setValue(0);
    bc_importer = ui::placedButton(this, "bc_importer", QStringLiteral("Importer"), 80, 80, 75);
    bc_annuler = ui::placedButton(this, "bc_annuler", QStringLiteral("Annuler"), 176, 80, 75);
    bc_importer->setDefault(true);
    // The two handlers that can throw run inside ErrorGuard, since an exception must not escape
    // into Qt's event loop.
    connect(bc_importer, &QPushButton::clicked, this, [this] { ui::ErrorGuard::run([this] { bc_importerClick(); }); });
    connect(bc_parcourir, &QPushButton::clicked, this, [this] { ui::ErrorGuard::run([this] { bc_parcourirClick(); }); });
    connect(bc_annuler, &QPushButton::clicked, this, [this] { bc_annulerClick(); });
    setFixedSize(337, 117);
    ed_fichier->setFocus();
}

void TF_importFec::bc_importerClick()
{
    const QString chemin = ed_fichier->text().trimmed();
    if (!QFileInfo(chemin).isFile())
        throw data::Error(QStringLiteral("Le fichier « %1 » n'existe pas.").arg(data::msg::excerpt(chemin)));
    // Cleared for each import: the dialog stays open after a cancelled one, and a flag left set
    // would stop the next at its first progress call.
    annulation_ = false;
    enCours_ = true;
    // Events are processed during the reading, so a second click on "Importer" would otherwise
    // start an import inside this one. "Annuler" stays enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{ed_fichier, bc_parcourir, bc_importer})
        w->setEnabled(false);
    // Whatever the end, the dialog takes a file again.
    const auto fin = qScopeGuard([this] {
        enCours_ = false;
        for (QWidget* w : std::initializer_list<QWidget*>{ed_fichier, bc_parcourir, bc_importer})
            w->setEnabled(true);
        pb_progression->setValue(0);
    });
    const ImportFec::Bilan bilan = ImportFec::importer(livres_, chemin, [this](qint64 lus, qint64 total) {
        // 1500 read of 6000 gives 250 steps. A total of zero shows a full bar rather than dividing
        // by zero.
        pb_progression->setValue(total > 0 ? int(lus * pasProgression / total) : pasProgression);
        // "Annuler" is heard while the file is read.
        QCoreApplication::processEvents();
        // Tested after the events, so that a click just handled stops the reading at this very
        // call.
        return !annulation_;
    });
    if (bilan.annule) {
        ui::Dialogs::current().message(QStringLiteral("Import annulé : rien n'a été écrit."));
        return;
    }
    QString compteRendu = QStringLiteral("FEC importé : %1, %2 ; comptes ajoutés au plan : %3, "
                                         "intitulés repris du FEC : %4.")
                              .arg(nombre(bilan.ecritures, QStringLiteral("écriture")),
                                   nombre(bilan.lignes, QStringLiteral("ligne")))
                              .arg(bilan.comptesAjoutes)
                              .arg(bilan.intitulesRepris);
    if (bilan.textesCoupes > 0)
        compteRendu += QStringLiteral("\nLibellés et intitulés plus longs que ce que les livres tiennent, coupés : %1.")
                           .arg(bilan.textesCoupes);
    ui::Dialogs::current().message(compteRendu);
    // enCours_ is still true here, but accept() does not pass through reject(), so the dialog does
    // close.
    accept();
}

void TF_importFec::bc_parcourirClick()
{
    const QString choisi = QFileDialog::getOpenFileName(this, QStringLiteral("FEC à importer"),
                                                        QFileInfo(ed_fichier->text()).absolutePath(),
                                                        QStringLiteral("FEC (*.txt *.csv);;Tous les fichiers (*)"));
    if (!choisi.isEmpty())
        ed_fichier->setText(QDir::toNativeSeparators(choisi));
}

void TF_importFec::bc_annulerClick()
{
    reject();
}

// Escape and the window's close button come here too. During an import the dialog must stay, as
// the callback and the scope guard still use it; it only notes the request, and the import returns
// by itself.
void TF_importFec::reject()
{
    if (enCours_)
        annulation_ = true;
    else
        QDialog::reject();
}
