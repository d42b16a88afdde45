#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>

#include "tests/support/temp_folder.h"

// The Qt tests need a QApplication; without a display it runs offscreen, and the settings go to
// a folder of their own so that no test touches the user's.
int main(int argc, char** argv) {
    if (::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    const veilmark::test::TempFolder configFolder;
    ::setenv("XDG_CONFIG_HOME", configFolder.Path().c_str(), 1);

    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
