#pragma once

#include <QString>
#include <QStringList>

namespace veilmark {

class SettingsStore;

// The key that scrambles the record of sample paths; it protects nothing.
inline constexpr char kSampleScrambleKey[] = "tallowin";

QString ScrambleText(const QString& text, const QString& key = QString::fromLatin1(kSampleScrambleKey));
QString UnscrambleText(const QString& text,
                       const QString& key = QString::fromLatin1(kSampleScrambleKey));

// Records the files of appFolder's "Samples" folder in the settings while "Snapshot" is empty.
void SaveSampleSnapshot(SettingsStore& settings, const QString& appFolder);

// The recorded sample paths that exist and are not already in listed, in recorded order.
QStringList SamplesToLoad(const SettingsStore& settings, const QStringList& listed);

}  // namespace veilmark
