// A desk that loses its power during the year-end work: runs one action of the
// accounting program ("bilan", "regroupement" or "reouverture") on the books of the
// alias "IBCompta", clicking its button on the menu, answering "OK", giving the closing
// its date and the archive of the reopening a SIREN and a closing date, and is killed right after the
// given step of its work (see FaultyEngine). Ends with exit code 3 if the work never
// reached that step.

#include "Au_compta.h"
#include "Fu_exportFec.h"
#include "Fu_menu.h"
#include "Ru_bilan.h"

#include "data/Connection.h"
#include "report/PreviewDialog.h"
#include "support/FaultyEngine.h"
#include "ui/ScriptedDialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <map>
#include <memory>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const std::map<QString, QPushButton* TF_menu::*> boutons = {
        {QStringLiteral("bilan"), &TF_menu::bc_bilan},
        {QStringLiteral("regroupement"), &TF_menu::bc_feRegroupement},
        {QStringLiteral("reouverture"), &TF_menu::bc_feReouverture},
    };
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3 || !boutons.contains(arguments[1])) {
        std::fprintf(stderr, "usage: %s bilan|regroupement|reouverture step\n", argv[0]);
        return 2;
    }

    ui::ScriptedDialogs dialogs;
    A_compta = ui::DataModule::create<TA_compta>(nullptr);
    if (A_compta->creationFailed()) {
        std::fprintf(stderr, "%s\n", qPrintable(dialogs.shown.join(QLatin1Char('\n'))));
        return 2;
    }
    auto engine = std::make_shared<testsupport::FaultyEngine>();
    engine->countCalls(QStringLiteral("VALIDER_ECRITURES"));
    A_compta->db->close();
    A_compta->db->setEngine(engine);
    A_compta->db->open();
    F_menu = ui::Form::create<TF_menu>(nullptr);
    R_bilan = ui::Form::create<TR_bilan>(nullptr);

    // The balance sheet's preview is closed as soon as it shows; the dialog of the closing
    // date is answered.
    QTimer fermeApercu;
    QObject::connect(&fermeApercu, &QTimer::timeout, [] {
        if (auto* apercu = qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget()))
            apercu->reject();
        if (auto* demande = qobject_cast<TF_exportFec*>(QApplication::activeModalWidget())) {
            if (demande->ed_siren)
                demande->ed_siren->setText(QStringLiteral("123456782"));
            demande->ed_dateCloture->setText(QStringLiteral("31/12/2024"));
            demande->bc_ok->click();
        }
    });
    fermeApercu.start(10);

    engine->killAfter(arguments[2].toInt());
    (F_menu->*boutons.at(arguments[1]))->click();
    std::fprintf(stderr, "%s\n", qPrintable(dialogs.shown.join(QLatin1Char('\n'))));
    return 3;
}
