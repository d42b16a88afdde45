#include <QApplication>

#include "app/folders.h"
#include "app/main_window.h"
#include "app/qt_dialogs.h"
#include "app/settings_store.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Veilmark"));

    veilmark::QtDialogs dialogs;
    veilmark::SettingsStore settings;
    veilmark::MainWindow window(dialogs, settings, veilmark::AppFolder());
    dialogs.SetWindow(&window);
    window.StartUp();
    window.show();
    return QApplication::exec();
}
