#pragma once

#include <QString>

#include "engine/mask.h"

namespace veilmark {

// The address the mask options show as their example.
inline constexpr char kExampleAddress[] = "john@mails.com";

// "<example> becomes <its mask>" for the option of the given mask.
QString MaskOptionCaption(MaskMode mode);

}  // namespace veilmark
