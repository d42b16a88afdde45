#pragma once

#include <QApplication>
#include <QTest>

// A test main that runs headless wherever no platform was chosen, as ctest's listing and plain
// runs from a shell both need.
#define VEILMARK_QT_TEST_MAIN(TestClass)                      \
    int main(int argc, char** argv) {                         \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) { \
            qputenv("QT_QPA_PLATFORM", "offscreen");          \
        }                                                     \
        QApplication app(argc, argv);                         \
        TestClass test;                                       \
        return QTest::qExec(&test, argc, argv);               \
    }
