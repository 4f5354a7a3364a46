// A desk that loses its power while posting: makes the accounting program's module on
// the books of the alias "IBCompta", posts one of the postings of its windows and is
// killed right after the given step (see testsupport::saisieInterrompue).

#include "SaisiesCompta.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    return testsupport::saisieInterrompue(programmeCompta(), QApplication::arguments());
}
