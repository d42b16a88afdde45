#pragma once

#include <QString>

namespace veilmark {

// The folder that holds the executable, without a trailing separator; the data files (cursors,
// skin, samples) stand in it.
QString AppFolder();

// A file or folder inside appFolder, given with "/" between its parts.
QString InAppFolder(const QString& appFolder, const QString& relativePath);

// The output folder a first start proposes: the user's desktop folder and a separator, or the
// home folder and a separator where the desktop folder does not exist (servers and minimal
// desktops have none), so that a first run works.
QString DefaultOutputFolder();
QString ProposedOutputFolder(const QString& desktopFolder, const QString& homeFolder);

// The output folder text for a folder the picker returned: the folder and a separator, unless it
// already ends in one (a root).
QString OutputFolderText(const QString& pickedFolder);

}  // namespace veilmark
