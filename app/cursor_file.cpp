#include "app/cursor_file.h"

#include <QFileInfo>
#include <QPixmap>
#include <algorithm>
#include <stdexcept>

#include "app/whole_file.h"

namespace veilmark {
namespace {

constexpr qsizetype kHeaderBytes = 6;
constexpr qsizetype kEntryBytes = 16;
constexpr int kCursorType = 2;

int LittleEndian16(const QByteArray& bytes, qsizetype at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

}  // namespace

std::optional<QPoint> CursorFileHotspot(const QByteArray& bytes) {
    if (bytes.size() < kHeaderBytes + kEntryBytes || LittleEndian16(bytes, 0) != 0 ||
        LittleEndian16(bytes, 2) != kCursorType || LittleEndian16(bytes, 4) < 1) {
        return std::nullopt;
    }
    // The first directory entry: width, height, colours, reserved, then the hotspot where an
    // icon keeps its planes and bit count.
    return QPoint(LittleEndian16(bytes, kHeaderBytes + 4), LittleEndian16(bytes, kHeaderBytes + 6));
}

QCursor LoadCursorFile(const QString& path) {
    const QByteArray bytes = ReadWholeFile(path);
    QPixmap image;
    const std::optional<QPoint> hotspot = CursorFileHotspot(bytes);
    if (!image.loadFromData(bytes, hotspot ? "CUR" : nullptr) && !image.loadFromData(bytes)) {
        throw std::runtime_error("Invalid picture: " + path.toStdString());
    }
    if (!hotspot) {
        return QCursor(image);
    }
    // A hotspot outside the picture would leave the pointer pointing at nothing it shows.
    return QCursor(image, std::clamp(hotspot->x(), 0, image.width() - 1),
                   std::clamp(hotspot->y(), 0, image.height() - 1));
}

QCursor CursorFileOr(const QString& path, const QCursor& otherwise) {
    if (!QFileInfo(path).isFile()) {
        return otherwise;
    }
    try {
        return LoadCursorFile(path);
    } catch (const std::exception&) {
        return otherwise;
    }
}

}  // namespace veilmark
