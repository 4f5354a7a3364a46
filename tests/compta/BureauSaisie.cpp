// A desk of the accounting program on the books of the alias "IBCompta". Given a number
// n, it types n entries into the entry window: draws a number for each entry, posts it,
// then posts its movements, two or three balanced lines, through the window's own
// datasets. Given "regroupement", it runs the year-end grouping, answering "OK" and
// taking the closing date offered. Ends
// with exit code 0 when all went through, else 1 after the messages the desk was shown.
// Given "sansArret" and a file, it posts whole entries without a pause until that file exists.

#include "Au_compta.h"
#include "Cu_ecriture.h"
#include "Cu_mouvement.h"
#include "Fu_ecriture.h"
#include "Fu_exportFec.h"

#include "data/Dataset.h"
#include "data/Error.h"
#include "data/Field.h"
#include "data/Transaction.h"
#include "ui/ScriptedDialogs.h"

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

struct Ligne {
    const char* compte;
    double debit;
    double credit;
};

void poster(data::Dataset& d, const Ligne& l)
{
    d.append();
    d.fieldByName(QStringLiteral("NUMCPTE")).setText(QString::fromLatin1(l.compte));
    d.fieldByName(QStringLiteral("DEBIT")).setValue(l.debit);
    d.fieldByName(QStringLiteral("CREDIT")).setValue(l.credit);
    d.post();
}

// Posts sales without a pause until the file arret exists, then three more: each entry
// with its two lines at once, as a whole. Prints "poste n" for each entry that went in,
// "refus n: why" for each refused, and goes on with the next one.
int sansArret(data::Dataset& ecritures, data::Dataset& mouvements, const QString& arret)
{
    for (int apres = 0, i = 0; apres < 3; ++i) {
        if (QFileInfo::exists(arret))
            ++apres;
        int numEcr = 0;
        try {
            data::Transaction entiere(*A_compta->db);
            ecritures.append();
            ecritures.fieldByName(QStringLiteral("DATEECR")).setValue(QDate(2024, 7, 1));
            ecritures.fieldByName(QStringLiteral("LIBELLEECR")).setText(QStringLiteral("Vente sans arrêt %1").arg(i));
            ecritures.post();
            numEcr = ecritures.fieldByName(QStringLiteral("NUMECR")).asInteger();
            const double montant = 1 + i % 9 * 0.25;
            poster(mouvements, {"512", montant, 0});
            poster(mouvements, {"706", 0, montant});
            entiere.commit();
            std::printf("poste %d\n", numEcr);
        } catch (const data::Error& e) {
            std::printf("refus %d: %s\n", numEcr, qPrintable(e.message()));
            mouvements.cancel();
            ecritures.cancel();
        }
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: %s nombre|regroupement libellé\n", argv[0]);
        return 2;
    }
    const int nombre = arguments[1].toInt();
    ui::ScriptedDialogs dialogs;
    A_compta = ui::DataModule::create<TA_compta>(nullptr);
    if (A_compta->creationFailed()) {
        std::fprintf(stderr, "%s\n", qPrintable(dialogs.shown.join(QLatin1Char('\n'))));
        return 1;
    }
    if (arguments[1] == QStringLiteral("regroupement")) {
        // The closing date asked is the one offered.
        QTimer::singleShot(0, [] {
            if (auto* demande = qobject_cast<TF_exportFec*>(QApplication::activeModalWidget()))
                demande->bc_ok->click();
        });
        try {
            A_compta->regroupement();
        } catch (const data::Error& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 1;
        }
        A_compta->free();
        std::fprintf(stderr, "%s", qPrintable(dialogs.shown.join(QLatin1Char('\n'))));
        return dialogs.shown == QStringList{QStringLiteral("confirm: Le regroupement est irréversible, continuer ?")} ? 0 : 1;
    }
    F_ecriture = ui::Form::create<TF_ecriture>(nullptr);
    A_compta->ecritures();
    data::Dataset& ecritures = *F_ecriture->ecriture->ensembleCourant();
    data::Dataset& mouvements = *F_ecriture->mouvement->ensembleCourant();
    if (arguments[1] == QStringLiteral("sansArret")) {
        const int fin = sansArret(ecritures, mouvements, arguments[2]);
        F_ecriture->free();
        A_compta->free();
        return fin;
    }
    try {
        for (int i = 0; i < nombre; ++i) {
            ecritures.append();
            ecritures.fieldByName(QStringLiteral("DATEECR")).setValue(QDate(2024, 1, 1).addDays(i % 365));
            ecritures.fieldByName(QStringLiteral("LIBELLEECR")).setText(QStringLiteral("%1 %2").arg(arguments[2]).arg(i));
            ecritures.post();
            const double montant = (i % 97 + 1) * 1.25;
            if (i % 2) {
                poster(mouvements, {"606", montant, 0});
                poster(mouvements, {"512", 0, montant});
            } else {
                poster(mouvements, {"411", montant + 0.1, 0});
                poster(mouvements, {"706", 0, montant});
                poster(mouvements, {"445", 0, 0.1});
            }
        }
    } catch (const data::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    F_ecriture->free();
    A_compta->free();
    std::fprintf(stderr, "%s", qPrintable(dialogs.shown.join(QLatin1Char('\n'))));
    return dialogs.shown.isEmpty() ? 0 : 1;
}
