/*
 * Writes Boolean settings as the words True and False and reads them back leniently, taking either
 * word or any number.
 */
#include "app/stored_boolean.h"

#include <stdexcept>

namespace veilmark {

QString BooleanText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool ParseStoredBoolean(const QString& key, const QString& text) {
    // Surrounding spaces are ignored, so " true " reads as true.
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    bool isNumber = false;
    const double number = trimmed.toDouble(&isNumber);
    // Only when the whole trimmed text parses: "-1" and "0.5" are true, "0" and "0.0" false, while
    // "1x" falls through to the throw.
    if (isNumber) {
        return number != 0.0;
    }
    throw std::invalid_argument(QStringLiteral("The stored value \"%1\" of \"%2\" is neither True, "
                                               "False nor a number.")
                                    .arg(text, key)
                                    .toStdString());
}

}  // namespace veilmark
