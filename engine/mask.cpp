/*
 * Splits an address into local part, domain, first label and the rest of the domain, then builds
 * the masked text for the chosen mode. Each split and the build run as numbered steps of one
 * StepProcedure that reports to the reporter, in a fixed order, since each step reads the views
 * the earlier ones set.
 */
#include "engine/mask.h"

#include "engine/engine_origins.h"

namespace veilmark {

std::string AnonEmail(std::string_view address, MaskMode mode, Reporter& reporter) {
    StepProcedure procedure(origin::kMasker, reporter);
    std::string_view local;
    std::string_view domain;
    std::string_view firstLabel;
    std::string restOfDomain;
    std::string masked;

    // Without an "@" the whole address becomes the local part and the domain stays empty.
    procedure.Step(100, [&] { local = address.substr(0, address.find('@')); });
    procedure.Step(102, [&] {
        if (local.size() < address.size()) {
            domain = address.substr(local.size() + 1);
            domain = domain.substr(0, domain.find('@'));
        }
    });
    procedure.Step(104, [&] { firstLabel = domain.substr(0, domain.find('.')); });
    procedure.Step(106, [&] { restOfDomain.clear(); });
    // The second and later labels joined by dots are the domain's text after its first dot.
    procedure.Step(110, [&] {
        if (firstLabel.size() < domain.size()) {
            restOfDomain = domain.substr(firstLabel.size() + 1);
        }
    });
    if (mode == MaskMode::ShortMask) {
        procedure.Step(120, [&] {
            masked = local.substr(0, 1);
            masked.append(local.empty() ? 0 : local.size() - 1, '.');
            masked += '@';
            masked += domain;
        });
    } else {
        procedure.Step(122, [&] {
            masked.assign(local.size(), 'x');
            masked += '@';
            masked.append(firstLabel.size(), 'x');
            masked += '.';
            masked += restOfDomain;
        });
    }
    return masked;
}

}  // namespace veilmark
