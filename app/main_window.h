#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "app/box_reporter.h"
#include "app/run_options_snapshot.h"
#include "app/window_pointer.h"
#include "app/window_thread_calls.h"
#include "filelist/file_list_model.h"

class QCloseEvent;
class QKeyEvent;
class QRadioButton;

namespace Ui {
class MainWindow;
}

namespace veilmark {

class Dialogs;
class ListFilling;
class SettingsStore;
class WindowRun;

// The main window: the list of files, the buttons that fill it and start a run, the two pairs
// of options and the output folder. Slots stay thin; the work lives in ListFilling, WindowRun
// and the core.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(Dialogs& dialogs, SettingsStore& settings, const QString& appFolder,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // The numbered start-up steps (skin, pointer, sample record, captions, the list's column,
    // the options and the output folder from the settings); run once before the window shows.
    void StartUp();

    // Stops work under way (a run, a folder add), releases every worker waiting for a box and
    // shows nothing more. Closing the window does this.
    void ShutDown();

    FileListModel& FileList() { return list_; }
    BusySign& Busy() { return pointer_; }
    const WindowPointer& Pointer() const { return pointer_; }
    bool RunInProgress() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ConnectControls();
    void SetUpKeyboard();
    void SetOptionFromStore(QRadioButton& option, const QString& key, const QString& stored,
                            void (MainWindow::*clickHandling)());
    void OnOutputOptionClicked();
    void OnMaskOptionClicked();
    void OnOutputFolderChanged(const QString& text);
    void PickOutputFolder();
    void RequestFeatures();
    void ClearList();
    void StartAnonymizing();

    Dialogs& dialogs_;
    SettingsStore& settings_;
    QString appFolder_;
    std::unique_ptr<Ui::MainWindow> ui_;
    FileListModel list_;
    WindowThreadCalls calls_;
    WindowPointer pointer_;
    RunOptionsSnapshot runOptions_;
    BoxReporter buttonReporter_;
    BoxReporter scanReporter_;
    std::unique_ptr<WindowRun> run_;
    std::unique_ptr<ListFilling> filling_;
};

}  // namespace veilmark
