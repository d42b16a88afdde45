#pragma once

#include <QByteArray>
#include <QString>

namespace veilmark {

// The bytes of a small data file (a cursor, the skin). Throws std::system_error with the
// system's wording when it cannot be read.
QByteArray ReadWholeFile(const QString& path);

}  // namespace veilmark
