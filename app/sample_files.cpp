/*
 * Records the sample files' paths once in the settings, then reads that record back to find the
 * samples folder and the samples still to load. The paths are joined with '|' and turned into
 * codes. These are the text's own Windows-1252 codes where every character has one; otherwise
 * marker 1 followed by the UTF-8 bytes, or marker 2 followed by the raw bytes when the paths are
 * not UTF-8. Each code is shifted by the key's codes in a cycle, wrapping within 1..255, and
 * written back as a Windows-1252 character.
 */
#include "app/sample_files.h"

#include <QDir>
#include <QStandardPaths>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "app/settings_store.h"
#include "files/file_copy.h"
#include "files/file_state.h"
#include "files/folder_create.h"
#include "files/folder_scan.h"
#include "files/paths.h"
#include "files/pending_file.h"
#include "files/text_format.h"

namespace veilmark {

namespace {

const QString kSnapshotKey = QStringLiteral("Snapshot");
constexpr char kPathSeparator = '|';
constexpr int kHighestCode = 255;
// Begin a record kept as UTF-8 bytes, or as bytes that are not UTF-8; never the first code of
// a record kept as it is.
constexpr int kUtf8Marker = 1;
constexpr int kRawBytesMarker = 2;
// What a character without a code-page form turns into, as the platform does.
constexpr int kNoForm = '?';

// Returns -1 for a surrogate half or for a character with no Windows-1252 code.
int AnsiCode(QChar c) {
    return c.isSurrogate() ? -1 : EncodeWindows1252(static_cast<char32_t>(c.unicode()));
}

QChar AnsiCharacter(int code) {
    return QChar(static_cast<char16_t>(DecodeWindows1252(static_cast<unsigned char>(code))));
}

std::vector<int> KeyCodes(const QString& key) {
    std::vector<int> codes;
    for (const QChar c : key) {
        const int code = AnsiCode(c);
        if (code < 0) {
            throw std::invalid_argument("the scrambler key must be Windows-1252 text");
        }
        codes.push_back(code);
    }
    if (codes.empty()) {
        throw std::invalid_argument("the scrambler key must not be empty");
    }
    return codes;
}

// The codes that stand for the text: its own when it has them all (code 0 would not come back
// from the scrambler), otherwise the marker and its UTF-8 bytes.
std::vector<int> PlainCodes(const QString& text) {
    std::vector<int> codes;
    codes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        const int code = AnsiCode(c);
        // A character without a code or with code 0 falls back to UTF-8, and so does a leading 1
        // or 2, which a reader would take for a marker.
        if (code < 1 || (codes.empty() && (code == kUtf8Marker || code == kRawBytesMarker))) {
            codes.clear();
            break;
        }
        codes.push_back(code);
    }
    if (codes.size() == static_cast<std::size_t>(text.size())) {
        return codes;
    }
    codes.push_back(kUtf8Marker);
    for (const char byte : text.toUtf8()) {
        codes.push_back(static_cast<unsigned char>(byte));
    }
    return codes;
}

QString TextFromPlainCodes(const std::vector<int>& codes) {
    if (!codes.empty() && codes.front() == kUtf8Marker) {
        QByteArray bytes;
        bytes.reserve(static_cast<qsizetype>(codes.size()) - 1);
        for (std::size_t i = 1; i < codes.size(); ++i) {
            // A zero byte scrambles like 255, which UTF-8 never holds.
            bytes.append(static_cast<char>(codes[i] == kHighestCode ? 0 : codes[i]));
        }
        return QString::fromUtf8(bytes);
    }
    QString text;
    text.reserve(static_cast<qsizetype>(codes.size()));
    for (const int code : codes) {
        text.append(AnsiCharacter(code));
    }
    return text;
}

QString ScrambleCodes(const std::vector<int>& plain, const QString& key) {
    const std::vector<int> keyCodes = KeyCodes(key);
    QString scrambled;
    scrambled.reserve(static_cast<qsizetype>(plain.size()));
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // Wrapping example: plain 200 plus key 100 gives 300, which becomes 45; unscrambling gives
        // 45 - 100 = -55, which becomes 200 again.
        int code = plain[i] + keyCodes[i % keyCodes.size()];
        if (code > kHighestCode) {
            code -= kHighestCode;
        }
        scrambled.append(AnsiCharacter(code));
    }
    return scrambled;
}

std::vector<int> UnscrambleCodes(const QString& text, const QString& key) {
    const std::vector<int> keyCodes = KeyCodes(key);
    std::vector<int> plain;
    plain.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int code = AnsiCode(text[i]);
        // A character with no code page form is read as '?', as the platform would have stored it.
        int d =
            (code < 0 ? kNoForm : code) - keyCodes[static_cast<std::size_t>(i) % keyCodes.size()];
        if (d < 1) {
            d += kHighestCode;
        }
        plain.push_back(d);
    }
    return plain;
}

bool IsValidUtf8(const QByteArray& bytes) {
    // Invalid sequences decode to replacement characters, so the round trip no longer matches the
    // original bytes.
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

}  // namespace

QString ScrambleText(const QString& text, const QString& key) {
    return ScrambleCodes(PlainCodes(text), key);
}

QString UnscrambleText(const QString& text, const QString& key) {
    return TextFromPlainCodes(UnscrambleCodes(text, key));
}

QString ScramblePaths(const QByteArray& paths, const QString& key) {
    // Valid UTF-8 can still take the marker 1 route inside ScrambleText when some character has no
    // Windows-1252 code.
    if (IsValidUtf8(paths)) {
        return ScrambleText(QString::fromUtf8(paths), key);
    }
    std::vector<int> codes{kRawBytesMarker};
    for (const char byte : paths) {
        codes.push_back(static_cast<unsigned char>(byte));
    }
    return ScrambleCodes(codes, key);
}

QByteArray UnscramblePaths(const QString& scrambled, const QString& key) {
    const std::vector<int> codes = UnscrambleCodes(scrambled, key);
    // An empty record gives empty bytes, because no codes produce an empty text.
    if (codes.empty() || codes.front() != kRawBytesMarker) {
        return TextFromPlainCodes(codes).toUtf8();
    }
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(codes.size()) - 1);
    for (std::size_t i = 1; i < codes.size(); ++i) {
        bytes.append(static_cast<char>(codes[i]));
    }
    return bytes;
}

SampleFolders SampleFoldersOf(const QString& appFolder) {
    // The first folder is beside the program; the second is the per-user copy under the platform's
    // app data location.
    return {appFolder + QStringLiteral("/Samples"),
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                QStringLiteral("/Samples")};
}

bool FolderIsWritable(const QString& folder) {
    // Only a system_error counts as not writable; any other exception goes on to the caller.
    try {
        // Closed and gone as soon as it is made.
        CreateScratchFile(NativePath(PathFromText(folder)));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void SaveSampleSnapshot(SettingsStore& settings, const SampleFolders& folders,
                        const std::function<bool(const QString&)>& isWritable) {
    if (!settings.Get(kSnapshotKey).isEmpty()) {
        return;  // the record is made once and then kept for good
    }
    const QByteArray own = PathFromText(folders.own);
    PathList paths;
    // A missing folder records nothing, and the next start looks again.
    if (IsFolder(NativePath(own))) {
        // When the program's own folder cannot be written, the samples are copied into the
        // per-user folder and the record lists the copies.
        const bool copy = !isWritable(folders.own);
        const QByteArray userCopy = PathFromText(folders.userCopy);
        if (copy) {
            CreateFolderPath(NativePath(userCopy));
        }
        for (const std::string& name : ListFolderFiles(NativePath(own), "*.*")) {
            const QByteArray fileName = PathFromNative(name);
            if (!copy) {
                paths.append(own + '/' + fileName);
                continue;
            }
            const QByteArray path = userCopy + '/' + fileName;
            // A copy that is there already may hold the user's own changes.
            if (!PathExists(path)) {
                CopyFileWhole(NativePath(own + '/' + fileName), NativePath(path));
            }
            paths.append(path);
        }
    }
    // With no samples found, the paths are empty and scramble to an empty string, which the Get
    // above treats as no record.
    settings.Save(kSnapshotKey, ScramblePaths(paths.join(kPathSeparator)));
}

void SaveSampleSnapshot(SettingsStore& settings, const QString& appFolder) {
    SaveSampleSnapshot(settings, SampleFoldersOf(appFolder));
}

QString RecordedSamplesFolder(const SettingsStore& settings, const QString& fallback) {
    // Example: a record starting "/opt/app/Samples/a.txt|..." gives "/opt/app/Samples"; an empty
    // record has no '/' and gives the fallback.
    const QByteArray record = UnscramblePaths(settings.Get(kSnapshotKey));
    const qsizetype firstEnd = record.indexOf(kPathSeparator);
    const QByteArray first = firstEnd < 0 ? record : record.left(firstEnd);
    const qsizetype nameStart = first.lastIndexOf('/');
    return nameStart < 0 ? fallback : ReadablePath(first.left(nameStart));
}

PathList SamplesToLoad(const SettingsStore& settings, const PathList& listed) {
    const QByteArray record = UnscramblePaths(settings.Get(kSnapshotKey));
    PathList toLoad;
    if (record.isEmpty()) {
        return toLoad;
    }
    // Listed means exactly these bytes.
    for (const QByteArray& path : record.split(kPathSeparator)) {
        // Files that are gone, already in the list or repeated within the record are skipped.
        if (PathExists(path) && !listed.contains(path) && !toLoad.contains(path)) {
            toLoad.append(path);
        }
    }
    return toLoad;
}

bool PathExists(const QByteArray& path) {
    // A path exists when its state can be read at all, whether it is a file or a folder.
    return StateOfPath(NativePath(path)).has_value();
}

}  // namespace veilmark
