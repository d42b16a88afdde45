/*
 * Finds the data folder, either beside the executable or in its installed share folder, and builds
 * paths inside it. Also proposes the output folder and formats the chosen one as text ending in a
 * native separator.
 */
#include "app/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <array>

namespace veilmark {

namespace {

// What the build copies beside the executables; any one of them marks that folder as the data
// folder.
constexpr std::array kDataEntries = {"Samples", "HAND-M.CUR", "drag.ico", "x/o.cjs"};
constexpr char kInstalledDataFolder[] = "../share/veilmark";

}  // namespace

QString AppFolder() {
    // The executable's folder is made native first, so a folder returned unchanged uses the
    // platform's separators.
    return DataFolderFor(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}

QString DataFolderFor(const QString& executableFolder) {
    const QDir beside(executableFolder);
    for (const char* entry : kDataEntries) {
        if (beside.exists(QString::fromLatin1(entry))) {
            return executableFolder;
        }
    }
    // Example: from /opt/app/bin the path is /opt/app/bin/../share/veilmark, which cleanPath turns
    // into /opt/app/share/veilmark.
    const QString installed =
        QDir::cleanPath(beside.filePath(QString::fromLatin1(kInstalledDataFolder)));
    if (QFileInfo(installed).isDir()) {
        return QDir::toNativeSeparators(installed);
    }
    return executableFolder;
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
    // A root such as "/" already ends in the separator and gets no second one; "/home/u" becomes
    // "/home/u/".
    if (pickedFolder.endsWith(QDir::separator())) {
        return pickedFolder;
    }
    return pickedFolder + QDir::separator();
}

}  // namespace veilmark
