#pragma once

#include <QString>

class QWidget;

namespace veilmark {

// The skin file: a Qt style sheet in the folder "x" of the program's folder.
inline constexpr char kSkinFile[] = "x/o.cjs";

// When the skin file exists: gives the window and its option buttons, check boxes, frames and
// labels the button-face colour and applies the style sheet to the window. When it is missing,
// leaves the platform's look and returns false. Throws std::system_error when it cannot be read.
bool ApplySkin(QWidget& window, const QString& appFolder);

}  // namespace veilmark
