#include "app/sample_files.h"

namespace veilmark {

// Placeholders until the sample record lands.
QString ScrambleText(const QString& text, const QString&) { return text; }
QString UnscrambleText(const QString& text, const QString&) { return text; }
void SaveSampleSnapshot(SettingsStore&, const QString&) {}
QStringList SamplesToLoad(const SettingsStore&, const QStringList&) { return {}; }

}  // namespace veilmark
