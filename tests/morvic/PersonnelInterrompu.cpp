// A desk that loses its power while posting: makes the staff program's module on the
// books of the alias "IBmorvic", posts one of the postings of its windows and is killed
// right after the given step (see testsupport::saisieInterrompue).

#include "SaisiesPersonnel.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    return testsupport::saisieInterrompue(programmePersonnel(), QApplication::arguments());
}
