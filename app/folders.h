#pragma once

#include <QString>

namespace veilmark {

// The folder that holds the data files (cursors, skin, samples), without a trailing separator:
// DataFolderFor the folder of the running executable.
QString AppFolder();

// The executable's own folder when any data file stands in it (a build runs in place), otherwise
// "../share/veilmark" from it when that is a folder (an installed program), otherwise the
// executable's folder all the same, since every data file is optional.
QString DataFolderFor(const QString& executableFolder);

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
