/*
 * Carries out postings on a program's tables, and gives the helper process that the fault tests
 * kill or keep waiting. saisieInterrompue starts the module on a FaultyEngine, then either holds
 * it until standard input closes or types and posts one record, armed to die after a given step.
 * It returns 2 when it cannot start, 0 after a hold and 3 when it outlives the posting.
 */
#include "support/Saisie.h"

#include "data/Dataset.h"
#include "data/Error.h"
#include "data/Field.h"
#include "support/FaultyEngine.h"
#include "ui/ScriptedDialogs.h"

#include <cstdio>
#include <stdexcept>

namespace testsupport {

const Saisie& Programme::saisie(const QString& nom) const
{
    for (const Saisie& s : saisies)
        if (nom == QLatin1String(s.nom))
            return s;
    throw std::invalid_argument("no posting " + nom.toStdString());
}

void taper(data::Dataset& table, const char* champ, const QString& texte)
{
    table.fieldByName(QString::fromLatin1(champ)).setText(texte);
}

void enregistrer(const Saisie& saisie, data::Dataset& table)
{
    if (saisie.suppression)
        table.remove();
    else
        table.post();
}

int saisieInterrompue(const Programme& programme, const QStringList& arguments)
{
    // The first argument is the program's own name, so a posting with its step makes three and
    // "tenir" makes two.
    const bool tenir = arguments.size() == 2 && arguments[1] == QLatin1String("tenir");
    if (arguments.size() != 3 && !tenir) {
        std::fprintf(stderr, "usage: %s posting step | tenir\n", qPrintable(arguments.value(0)));
        return 2;
    }
    ui::ScriptedDialogs dialogs;
    auto engine = std::make_shared<FaultyEngine>();
    for (const QString& p : programme.procedures)
        engine->countCalls(p);
    if (!programme.demarrer(engine)) {
        std::fprintf(stderr, "%s\n", qPrintable(dialogs.shown.join(QLatin1Char('\n'))));
        return 2;
    }
    if (tenir) {
        std::fprintf(stderr, "ouverte\n");
        std::fflush(stderr);
        while (std::fgetc(stdin) != EOF) {
        }
        programme.arreter();
        return 0;
    }
    try {
        const Saisie& saisie = programme.saisie(arguments[1]);
        QObject owner;
        data::Dataset& table = saisie.table(owner);
        engine->killAfter(arguments[2].toInt());
        saisie.saisir(table);
        if (!saisie.numero.isEmpty()) {
            // Printed before the post, since the process may be killed during it and the parent
            // needs the number to know the expected rows.
            std::fprintf(stderr, "numero: %s\n", qPrintable(table.fieldByName(saisie.numero).asString()));
            std::fflush(stderr);
        }
        enregistrer(saisie, table);
    } catch (const data::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    programme.arreter();
    return 3;
}

} // namespace testsupport
