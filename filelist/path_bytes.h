#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <string>

namespace veilmark {

// A path is kept as the bytes the file system gave it: a name need not be valid UTF-8, and text
// cannot carry such a name back to its file. Every way into the list and the run go through the
// conversions below, so that they agree.
using PathList = QList<QByteArray>;

// The form a path shows in the window: its UTF-8 text, with a replacement character for each
// byte that is not valid UTF-8, as Qt's own dialogs show such names.
QString ReadablePath(const QByteArray& path);

// The bytes of a path given as text (typed, stored in the settings or built from such parts).
QByteArray PathFromText(const QString& text);

std::string NativePath(const QByteArray& path);
QByteArray PathFromNative(const std::string& path);

// The local files of a text/uri-list, in order, each decoded byte for byte from its
// percent-encoding. Comments, blank lines and other schemes are left out; a file URI naming a
// host other than this one gives "//host/path".
PathList PathsFromUriList(const QByteArray& uriList);

// The real path of a file that Qt handed back as text, in which every byte it could not decode
// was already replaced. Each part of the path that holds a replacement character is looked up
// in its folder among the names that read the same; a path without one is taken as it is.
// Throws std::system_error (no such file or directory) when no name or several names match.
QByteArray RecoverPathFromText(const QString& text);

}  // namespace veilmark
