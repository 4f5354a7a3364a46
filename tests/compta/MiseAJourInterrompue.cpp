// A desk that loses its power while it brings older books up to date at start: opens the
// books of the given file and is killed right after the given step of the update (see
// FaultyEngine). Ends with exit code 3 if the update never reached that step.

#include "MiseAJourLivres.h"

#include "data/Connection.h"
#include "data/Error.h"
#include "support/FaultyEngine.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: %s livres.fdb step\n", argv[0]);
        return 2;
    }
    auto engine = std::make_shared<testsupport::FaultyEngine>();
    data::Connection livres;
    livres.setEngine(engine);
    livres.setParams({arguments[1], QStringLiteral("SYSDBA"), QString()});
    try {
        livres.open();
        engine->killAfter(arguments[2].toInt());
        MiseAJourLivres::appliquer(livres);
    } catch (const data::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 3;
}
