#pragma once

#include <QByteArray>
#include <QString>

#include "tests/support/temp_folder.h"

namespace veilmark::test {

// The folder's path as Qt's text, or that of an entry below it.
inline QString QtPath(const TempFolder& folder, const QString& relative = {}) {
    return QString::fromStdString(relative.isEmpty() ? folder.Path()
                                                     : folder / relative.toStdString());
}

// Creates (or replaces) the file at relative, and the folders above it, with these bytes.
inline QString WriteQtFile(const TempFolder& folder, const QString& relative,
                           const QByteArray& bytes = "text\n") {
    return QString::fromStdString(folder.WriteFile(relative.toStdString(), bytes.toStdString()));
}

// Creates the folder at relative and the folders above it.
inline QString MakeQtFolder(const TempFolder& folder, const QString& relative) {
    return QString::fromStdString(folder.MakeFolder(relative.toStdString()));
}

}  // namespace veilmark::test
