#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <climits>
#include <utility>
#include <vector>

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

// A file made and removed by the bytes of its path, which need not be valid UTF-8: Qt's own
// file calls would go through text and miss it.
class ByteNamedFile {
public:
    explicit ByteNamedFile(QByteArray path, const QByteArray& content = "mail a@example.com\n")
        : path_(std::move(path)) {
        const int fd = ::open(path_.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            created_ = ::write(fd, content.constData(), static_cast<size_t>(content.size())) ==
                       content.size();
            ::close(fd);
        }
    }
    ~ByteNamedFile() { ::unlink(path_.constData()); }
    ByteNamedFile(const ByteNamedFile&) = delete;
    ByteNamedFile& operator=(const ByteNamedFile&) = delete;

    bool IsValid() const { return created_; }
    const QByteArray& Path() const { return path_; }

private:
    QByteArray path_;
    bool created_ = false;
};

// Folders nested deeper than the system's path limit below top, made and removed relative to
// open folders because their full paths cannot be used.
class TooDeepChain {
public:
    explicit TooDeepChain(const QByteArray& top) {
        const QByteArray name(200, 'd');
        int fd = ::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        qsizetype length = top.size();
        while (fd >= 0 && length < PATH_MAX) {
            if (::mkdirat(fd, name.constData(), 0700) != 0) {
                break;
            }
            fds_.push_back(fd);
            fd = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            length += 1 + name.size();
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    ~TooDeepChain() {
        const QByteArray name(200, 'd');
        for (auto it = fds_.rbegin(); it != fds_.rend(); ++it) {
            ::unlinkat(*it, name.constData(), AT_REMOVEDIR);
            ::close(*it);
        }
    }
    TooDeepChain(const TooDeepChain&) = delete;
    TooDeepChain& operator=(const TooDeepChain&) = delete;

private:
    std::vector<int> fds_;
};

}  // namespace veilmark::test
