/*
 * Support for main-window tests. Settings under a fixed organisation and application name are
 * wiped before each test, and the file helpers report failure through test assertions or a
 * "<missing>" text. WindowTest builds one MainWindow per test from its fake dialogs, settings
 * store and temporary program folder, then runs its start-up steps.
 */
#include "window_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

namespace veilmark::test {

void ClearSettings() {
    QSettings store(QStringLiteral("Quorrel"), QStringLiteral("Veilmark"));
    store.clear();
    store.sync();
}

QString Stored(const QString& key) {
    return SettingsStore().Get(key, QStringLiteral("<absent>"));
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT_* inside this void helper returns only from the helper, so the calling test goes on
    // unless it checks for a fatal failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A sentinel rather than an empty array, so a test expecting empty content still fails
        // when the file was never written.
        return "<missing>";
    }
    return file.readAll();
}

bool WaitFor(const std::function<bool()>& done, int milliseconds) {
    return QTest::qWaitFor(done, milliseconds);
}

void WindowTest::SetUp() {
    ClearSettings();
}

void WindowTest::TearDown() {
    window_.reset();
    // Posted calls of a window that is gone must not run in the next test.
    QCoreApplication::processEvents();
}

MainWindow& WindowTest::Open() {
    // Open must come after SetUp has cleared the settings; a test that wants stored settings
    // writes them between the two.
    window_ = std::make_unique<MainWindow>(dialogs_, settings_, QtPath(appFolder_));
    window_->StartUp();
    return *window_;
}

}  // namespace veilmark::test
