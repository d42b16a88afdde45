#include "filelist/folder_file_collector.h"

namespace veilmark {

// Placeholder until the worker lands: collects nothing.
struct FolderFileCollector::Worker {};

FolderFileCollector::FolderFileCollector(Reporter& reporter, QObject* parent)
    : QObject(parent), reporter_(&reporter) {}
FolderFileCollector::~FolderFileCollector() = default;
bool FolderFileCollector::StartFolder(const QString&, const QString&) { return false; }
bool FolderFileCollector::StartDrop(const QStringList&) { return false; }
bool FolderFileCollector::IsRunning() const { return false; }
void FolderFileCollector::Stop() {}

}  // namespace veilmark
