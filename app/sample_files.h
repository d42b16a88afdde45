#pragma once

#include <QString>

#include "filelist/path_bytes.h"

namespace veilmark {

class SettingsStore;

// The key that scrambles the record of sample paths; it protects nothing.
inline constexpr char kSampleScrambleKey[] = "tallowin";

// A text whose every character has a Windows-1252 code from 1 to 255 is scrambled character by
// character: code plus key code, less 255 above 255, so the result has the text's length. Any
// other text (a path with Cyrillic letters, say) is scrambled as a marker character (code 1)
// followed by the bytes of its UTF-8 form, each taken as a code. No text of the first kind
// begins with that marker, so UnscrambleText tells the two apart and gives back every text.
QString ScrambleText(const QString& text,
                     const QString& key = QString::fromLatin1(kSampleScrambleKey));
QString UnscrambleText(const QString& text,
                       const QString& key = QString::fromLatin1(kSampleScrambleKey));

// The same for paths as bytes: valid UTF-8 is scrambled as its text is; bytes that are not
// (a name from a file system in another encoding) as a second marker (code 2) followed by the
// bytes themselves. Paths never hold a zero byte, so every byte from 1 to 255 comes back.
QString ScramblePaths(const QByteArray& paths,
                      const QString& key = QString::fromLatin1(kSampleScrambleKey));
QByteArray UnscramblePaths(const QString& scrambled,
                           const QString& key = QString::fromLatin1(kSampleScrambleKey));

// Records the files of appFolder's "Samples" folder in the settings while "Snapshot" is empty.
void SaveSampleSnapshot(SettingsStore& settings, const QString& appFolder);

// The recorded sample paths that exist and are not already in listed, in recorded order.
PathList SamplesToLoad(const SettingsStore& settings, const PathList& listed);

// True when the file system gives a modification time for the path; false on any failure.
bool PathExists(const QByteArray& path);

}  // namespace veilmark
