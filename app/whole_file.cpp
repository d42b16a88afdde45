/*
 * Reads a file whole, in 4096-byte chunks, through a descriptor opened for regular files only.
 */
#include "app/whole_file.h"

#include <QFile>
#include <string>

#include "files/file_descriptor.h"

namespace veilmark {

QByteArray ReadWholeFile(const QString& path) {
    // The open gets the name in the file system's encoding; error messages get the path as text.
    const std::string name = QFile::encodeName(path).toStdString();
    const std::string shown = path.toStdString();
    const FileDescriptor file = OpenRegularFileForReading(name);
    QByteArray bytes;
    char buffer[4096];
    while (const std::size_t got = ReadSome(file.Get(), buffer, sizeof buffer, shown)) {
        bytes.append(buffer, static_cast<qsizetype>(got));
    }
    return bytes;
}

}  // namespace veilmark
