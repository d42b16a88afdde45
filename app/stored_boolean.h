#pragma once

#include <QString>

namespace veilmark {

// A Boolean setting as it is stored: "True" or "False".
QString BooleanText(bool value);

// Reads a stored Boolean: "True" or "False" in any letter case, or a number (zero is false, any
// other number true). Throws std::invalid_argument naming the key for any other text.
bool ParseStoredBoolean(const QString& key, const QString& text);

}  // namespace veilmark
