#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>
#include <unistd.h>

// Tests run with a Qt application object, as the programs do, on the offscreen
// platform unless another one is asked for.
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The embedded engine's lock files stay out of the user's own folders.
    if (!qEnvironmentVariableIsSet("FIREBIRD_LOCK")) {
        const QString folder = QDir::tempPath() + QStringLiteral("/gestion-tests-lock-%1").arg(getuid());
        QDir().mkpath(folder);
        qputenv("FIREBIRD_LOCK", folder.toLocal8Bit());
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
