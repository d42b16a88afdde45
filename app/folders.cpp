#include "app/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace veilmark {

QString AppFolder() {
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

QString InAppFolder(const QString& appFolder, const QString& relativePath) {
    return appFolder + QDir::separator() + QDir::toNativeSeparators(relativePath);
}

QString DefaultOutputFolder() {
    return ProposedOutputFolder(
        QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)),
        QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::HomeLocation)));
}

QString ProposedOutputFolder(const QString& desktopFolder, const QString& homeFolder) {
    return OutputFolderText(QFileInfo(desktopFolder).isDir() ? desktopFolder : homeFolder);
}

QString OutputFolderText(const QString& pickedFolder) {
    if (pickedFolder.endsWith(QDir::separator())) {
        return pickedFolder;
    }
    return pickedFolder + QDir::separator();
}

}  // namespace veilmark
