#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/settings_store.h"
#include "tests/app/fake_dialogs.h"
#include "tests/filelist/list_paths.h"
#include "tests/support/qt_temp_folder.h"

namespace veilmark::test {

// Removes every stored setting.
void ClearSettings();
// The stored text of a key, or "<absent>".
QString Stored(const QString& key);

// Writes a file of the given bytes, creating its folder.
void WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

// Waits, letting the window's events run, until done() holds or the time is up.
bool WaitFor(const std::function<bool()>& done, int milliseconds = 10000);

// A main window over fresh settings (unless a test stores some first) and an empty program
// folder of its own.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the window as the program does: constructed, then its start-up steps.
    MainWindow& Open();

    template <class Control>
    Control& Find(const char* name) {
        auto* control = window_->findChild<Control*>(QString::fromLatin1(name));
        if (control == nullptr) {
            ADD_FAILURE() << "no control " << name;
            std::abort();
        }
        return *control;
    }

    TempFolder appFolder_;
    FakeDialogs dialogs_;
    SettingsStore settings_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace veilmark::test
