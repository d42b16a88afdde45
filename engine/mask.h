#pragma once

#include <string>
#include <string_view>

#include "engine/error_report.h"

namespace veilmark {

enum class MaskMode { FullMask, ShortMask };

// The masked form of an address that passed the address pattern; same length as the address.
// ShortMask: keep the first character and the domain, dots for the rest of the local part.
// FullMask: "x" for the local part and the domain's first label, the rest of the domain kept.
std::string AnonEmail(std::string_view address, MaskMode mode,
                      Reporter& reporter = DiscardReports());

}  // namespace veilmark
