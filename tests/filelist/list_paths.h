#pragma once

#include <QString>
#include <QStringList>

#include "filelist/path_bytes.h"
#include "tests/support/qt_temp_folder.h"

namespace veilmark::test {

// The bytes of paths given as text.
inline PathList PathsOf(const QStringList& paths) {
    PathList bytes;
    for (const QString& path : paths) {
        bytes.append(PathFromText(path));
    }
    return bytes;
}

// A temporary tree of files and folders for the list to take in, removed with it.
class ListTree {
public:
    ListTree() {
        for (const char* file :
             {"top/b.txt", "top/a.txt", "top/notes.doc",
              "top/~lock.txt",    // names beginning with "~" stay out of folder adds
              "top/.hidden.txt",  // hidden + archive, exactly: stays out
              "top/one/c.txt", "top/one/deeper/e.txt", "top/two/d.txt", "loose/~dropped.txt",
              "app/Samples/letter.txt", "app/Samples/contacts.csv", "app/Samples/log.log"}) {
            folder_.WriteFile(file, "text\n");
        }
        folder_.MakeFolder("top/empty");
    }

    const TempFolder& Folder() const { return folder_; }
    QString Path(const QString& relative) const { return QtPath(folder_, relative); }
    QStringList Paths(const QStringList& relative) const {
        QStringList paths;
        for (const QString& path : relative) {
            paths.append(Path(path));
        }
        return paths;
    }

private:
    TempFolder folder_;
};

}  // namespace veilmark::test
