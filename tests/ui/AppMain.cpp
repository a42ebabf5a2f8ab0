#include "TApplication.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Widget tests run under the program's own application object, so failures reach the real box.
// The settings that Qt programs share live in a private folder here, so that a test can look at
// them, and so that a fault can never touch the settings of whoever runs the tests.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir config;
    if (!config.isValid())
        return 2;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    TApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
