/*
 * Converts between a path's raw bytes and its text forms. Qt's file-name codec handles display and
 * typed text, plain byte copies handle the native string, and percent-decoding handles dropped
 * file URIs. RecoverPathFromText undoes a lossy decode: for each part that holds a replacement
 * character, it lists that part's folder and takes the single name whose readable form matches.
 */
#include "filelist/path_bytes.h"

#include <QFile>
#include <system_error>
#include <vector>

#include "files/folder_entries.h"

namespace veilmark {
namespace {

constexpr char kSeparator = '/';

bool IsLocalHost(const QByteArray& host) {
    return host.isEmpty() || host.compare("localhost", Qt::CaseInsensitive) == 0;
}

// What follows "file:" in a URI: "//host/path", "///path" or "/path".
QByteArray LocalPathOfFileUri(const QByteArray& rest) {
    if (!rest.startsWith("//")) {
        return QByteArray::fromPercentEncoding(rest);
    }
    // For example, rest "//host/a%20b" finds the separator at 6, which gives host "host" and path
    // "/a b". With no separator after the host, the path is empty.
    const qsizetype pathStart = rest.indexOf(kSeparator, 2);
    const QByteArray host = rest.mid(2, pathStart < 0 ? -1 : pathStart - 2);
    const QByteArray path =
        pathStart < 0 ? QByteArray() : QByteArray::fromPercentEncoding(rest.mid(pathStart));
    if (IsLocalHost(host)) {
        return path;
    }
    // A remote host keeps the "//host/path" form, so it is not taken for a local path.
    return "//" + QByteArray::fromPercentEncoding(host) + path;
}

[[noreturn]] void ThrowNoSuchFile(const QString& text) {
    throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory),
                            "cannot find file " + text.toStdString());
}

// The one name in folder that Qt reads as part.
QByteArray NameReadingAs(const QByteArray& folder, const QString& part, const QString& whole) {
    QByteArray match;
    // Counting the matches makes a missing name and an ambiguous one fail alike; two distinct byte
    // names can decode to the same text.
    int matches = 0;
    for (const FolderEntry& entry : ReadFolderEntries(NativePath(folder))) {
        const QByteArray name = PathFromNative(entry.name);
        if (ReadablePath(name) == part) {
            match = name;
            ++matches;
        }
    }
    if (matches != 1) {
        ThrowNoSuchFile(whole);
    }
    return match;
}

}  // namespace

QString ReadablePath(const QByteArray& path) {
    return QFile::decodeName(path);
}

QByteArray PathFromText(const QString& text) {
    return QFile::encodeName(text);
}

std::string NativePath(const QByteArray& path) {
    return path.toStdString();
}

QByteArray PathFromNative(const std::string& path) {
    return QByteArray::fromStdString(path);
}

PathList PathsFromUriList(const QByteArray& uriList) {
    PathList paths;
    for (const QByteArray& line : uriList.split('\n')) {
        const QByteArray uri = line.trimmed();
        // The size check keeps first(5) within short lines.
        if (uri.isEmpty() || uri.startsWith('#') || uri.size() < 5 ||
            uri.first(5).compare("file:", Qt::CaseInsensitive) != 0) {
            continue;
        }
        const QByteArray path = LocalPathOfFileUri(uri.mid(5));
        if (!path.isEmpty()) {
            paths.append(path);
        }
    }
    return paths;
}

QByteArray RecoverPathFromText(const QString& text) {
    // Text without a replacement character was decoded without loss, so encoding it again gives
    // back the same bytes.
    if (!text.contains(QChar::ReplacementCharacter)) {
        return PathFromText(text);
    }
    const QStringList parts = text.split(QLatin1Char(kSeparator));
    QByteArray path;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            path += kSeparator;
        }
        const QString& part = parts[i];
        if (!part.contains(QChar::ReplacementCharacter)) {
            path += PathFromText(part);
            continue;
        }
        // The path so far ends in its separator, which names the folder itself.
        path += NameReadingAs(i == 0 ? QByteArray(".") : path, part, text);
    }
    return path;
}

}  // namespace veilmark
