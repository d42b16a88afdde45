#pragma once

#include <QString>
#include <functional>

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

// Where the samples of a data folder are kept: its own "Samples" folder, and the copy in the
// user's data folder that stands in for it when it cannot be written (an installed program), since
// a run that saves results beside its inputs writes into the folder of the samples.
struct SampleFolders {
    QString own;
    QString userCopy;
};
SampleFolders SampleFoldersOf(const QString& appFolder);

// True when a file can be created in folder. Tried rather than read from the folder's mode, which
// does not stop root.
bool FolderIsWritable(const QString& folder);

// While "Snapshot" is empty, records the files of folders.own in it; when isWritable says that
// folder cannot be written, copies its files into folders.userCopy first (a copy already there is
// kept) and records the copies. Throws when a copy cannot be made, and then records nothing, so
// that the next start tries again.
void SaveSampleSnapshot(SettingsStore& settings, const SampleFolders& folders,
                        const std::function<bool(const QString&)>& isWritable = FolderIsWritable);
void SaveSampleSnapshot(SettingsStore& settings, const QString& appFolder);

// The folder that holds the recorded samples, or fallback while none is recorded.
QString RecordedSamplesFolder(const SettingsStore& settings, const QString& fallback);

// The recorded sample paths that exist and are not already in listed, in recorded order.
PathList SamplesToLoad(const SettingsStore& settings, const PathList& listed);

// True when the file system gives a modification time for the path; false on any failure.
bool PathExists(const QByteArray& path);

}  // namespace veilmark
