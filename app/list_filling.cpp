#include "app/list_filling.h"

namespace veilmark {

// Placeholder until the adders land.
ListFilling::ListFilling(FileListModel& list, Dialogs& dialogs, SettingsStore& settings,
                         BusySign& busy, Reporter& buttonReporter, Reporter& scanReporter,
                         const QString& appFolder, QObject* parent)
    : QObject(parent),
      list_(list),
      dialogs_(dialogs),
      settings_(settings),
      busy_(busy),
      buttonReporter_(buttonReporter),
      scanReporter_(scanReporter),
      appFolder_(appFolder) {}
ListFilling::~ListFilling() = default;
void ListFilling::AddFiles() {}
void ListFilling::AddFolder() {}
void ListFilling::Drop(const QStringList&) {}
void ListFilling::LoadSamples() {}
bool ListFilling::IsCollecting() const { return false; }
void ListFilling::Stop() {}

}  // namespace veilmark
