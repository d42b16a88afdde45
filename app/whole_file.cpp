#include "app/whole_file.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

namespace veilmark {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

[[noreturn]] void ThrowFromErrno(const char* what, const QString& path) {
    throw std::system_error(errno, std::generic_category(),
                            std::string(what) + " " + path.toStdString());
}

}  // namespace

QByteArray ReadWholeFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(name.constData(), "rb"));
    if (!file) {
        ThrowFromErrno("cannot open file", path);
    }
    QByteArray bytes;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        bytes.append(buffer, static_cast<qsizetype>(got));
    }
    if (std::ferror(file.get())) {
        ThrowFromErrno("cannot read file", path);
    }
    return bytes;
}

}  // namespace veilmark
