#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

// The window's tests need a QApplication; without a display it runs offscreen, and the settings
// go to a folder of their own so that no test touches the user's.
int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QTemporaryDir configFolder;
    if (!configFolder.isValid()) {
        return 2;
    }
    setenv("XDG_CONFIG_HOME", configFolder.path().toLocal8Bit().constData(), 1);

    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
