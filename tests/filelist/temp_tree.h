#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace veilmark::test {

// A folder tree made for one test and removed with it.
class TempTree {
public:
    bool IsValid() const { return dir_.isValid(); }
    QString Root() const { return dir_.path(); }
    QString Path(const QString& relative) const { return dir_.filePath(relative); }

    // Creates the file and any folders above it.
    QString File(const QString& relative, const QByteArray& content = "text\n") const {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(content);
        }
        return path;
    }

    QString Folder(const QString& relative) const {
        const QString path = Path(relative);
        QDir().mkpath(path);
        return path;
    }

private:
    QTemporaryDir dir_;
};

}  // namespace veilmark::test
