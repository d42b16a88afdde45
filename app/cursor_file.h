#pragma once

#include <QByteArray>
#include <QCursor>
#include <QPoint>
#include <QString>
#include <optional>

namespace veilmark {

// The hotspot a cursor file (.cur) records for its first image; none for an icon file or
// bytes too short to hold one.
std::optional<QPoint> CursorFileHotspot(const QByteArray& bytes);

// A pointer made from a cursor or icon file, with the file's own hotspot (Qt's image reader does
// not pass it on); an icon's hotspot is its centre. Throws when the file cannot be read or holds
// no image.
QCursor LoadCursorFile(const QString& path);

// The pointer in path, or otherwise when the file is missing or holds no picture: every pointer
// file is optional.
QCursor CursorFileOr(const QString& path, const QCursor& otherwise);

}  // namespace veilmark
