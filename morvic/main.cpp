/*
 * Creates the QApplication that widgets require, then hands over to morvic::run.
 */
#include "Morvic.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("morvic"));
    return morvic::run();
}
