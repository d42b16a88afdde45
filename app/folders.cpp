#include "app/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace veilmark {

QString AppFolder() {
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

QString InAppFolder(const QString& appFolder, const QString& relativePath) {
    return appFolder + QDir::separator() + QDir::toNativeSeparators(relativePath);
}

QString DefaultOutputFolder() {
    return OutputFolderText(QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)));
}

QString OutputFolderText(const QString& pickedFolder) {
    if (pickedFolder.endsWith(QDir::separator())) {
        return pickedFolder;
    }
    return pickedFolder + QDir::separator();
}

}  // namespace veilmark
