#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/error_report.h"
#include "engine/scanner.h"
#include "engine/token_scan.h"

namespace veilmark::detail {

// The scanner's listing, shared by the whole-text scan and the streaming one.
template <CodeUnit Unit>
class AddressLister {
public:
    AddressLister(SeenAddresses& seen, std::vector<std::string>& found, Reporter& reporter)
        : seen_(&seen), found_(&found), procedure_(origin::kScanner, reporter) {}

    // Lists the addresses of every token of text; the text's last token must be complete.
    void ScanTokens(std::basic_string_view<Unit> text) {
        struct Sink {
            AddressLister* lister;
            const Unit* data;
            void Address(std::size_t begin, std::size_t end) {
                lister->Accept(std::basic_string_view<Unit>(data + begin, end - begin));
            }
            void NoAddress(std::size_t, std::size_t, std::size_t) {}
        } sink{this, text.data()};
        ScanAddressTokens(text, sink);
    }

    // One whole token that holds an "@".
    void Candidate(std::basic_string_view<Unit> token) {
        if (!token.empty() && Is(token.back(), U'.')) {
            token.remove_suffix(1);
        }
        if (IsValidEmail(token)) {
            Accept(token);
        }
    }

private:
    void Accept(std::basic_string_view<Unit> address) {
        // The seen-set test and adding the key are one look-up; only adding can fail.
        bool added = false;
        procedure_.Step(126, [&] { added = seen_->InsertUnits(address); });
        if (!added || !procedure_.Step(128, [&] { found_->emplace_back(); })) {
            return;
        }
        procedure_.Step(130, [&] {
            std::string& spelled = found_->back();
            spelled.resize(address.size());
            for (std::size_t i = 0; i < address.size(); ++i) {
                spelled[i] = static_cast<char>(address[i]);
            }
        });
    }

    SeenAddresses* seen_;
    std::vector<std::string>* found_;
    StepProcedure procedure_;
};

}  // namespace veilmark::detail
