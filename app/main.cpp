#include <QApplication>

#include "app/folders.h"
#include "app/main_window.h"
#include "app/qt_dialogs.h"
#include "app/settings_store.h"
#include "files/budgeted_table_memory.h"
#include "files/pending_file.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Veilmark"));
    // Address tables keep to a quarter of the machine's memory; those that belong to no output
    // folder continue past it in TMPDIR.
    veilmark::SetDefaultTableMemory(veilmark::MakeBudgetedTableMemory(veilmark::TemporaryFolder()));

    veilmark::QtDialogs dialogs;
    veilmark::SettingsStore settings;
    veilmark::MainWindow window(dialogs, settings, veilmark::AppFolder());
    dialogs.SetWindow(&window);
    window.StartUp();
    window.show();
    return QApplication::exec();
}
