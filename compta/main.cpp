/*
 * Makes the Qt application, names it, then returns compta::run()'s result.
 */
#include "Compta.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("compta"));
    return compta::run();
}
