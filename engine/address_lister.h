#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/error_report.h"
#include "engine/fold_hash.h"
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
    // Addresses wait in a short queue: each one's slot in the seen-set is fetched from memory when
    // it joins and looked up when it leaves, so that the memory waits of several overlap. The
    // queue keeps their order and is empty again on return.
    void ScanTokens(std::basic_string_view<Unit> text) {
        struct Sink {
            AddressLister* lister;
            const Unit* data;
            void Address(std::size_t begin, std::size_t end) {
                lister->Queue(std::basic_string_view<Unit>(data + begin, end - begin));
            }
            void NoAddress(std::size_t, std::size_t, std::size_t) {}
        } sink{this, text.data()};
        ScanAddressTokens(text, sink);
        for (std::size_t i = queued_ > kQueue ? queued_ - kQueue : 0; i < queued_; ++i) {
            Accept(queue_[i % kQueue].address, queue_[i % kQueue].hash);
        }
        queued_ = 0;
    }

    // One whole token that holds an "@".
    void Candidate(std::basic_string_view<Unit> token) {
        if (!token.empty() && Is(token.back(), U'.')) {
            token.remove_suffix(1);
        }
        if (IsValidEmail(token)) {
            Accept(token, FoldedHash(token));
        }
    }

private:
    struct Queued {
        std::basic_string_view<Unit> address;
        std::uint64_t hash;
    };
    static constexpr std::size_t kQueue = 16;

    void Queue(std::basic_string_view<Unit> address) {
        const std::uint64_t hash = FoldedHash(address);
        seen_->Prefetch(hash);
        Queued& place = queue_[queued_ % kQueue];
        if (queued_ >= kQueue) {
            Accept(place.address, place.hash);
        }
        place = {address, hash};
        ++queued_;
    }

    void Accept(std::basic_string_view<Unit> address, std::uint64_t hash) {
        // The seen-set test and adding the key are one look-up; only adding can fail.
        bool added = false;
        procedure_.Step(126, [&] { added = seen_->InsertUnits(address, hash); });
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
    std::array<Queued, kQueue> queue_{};
    std::size_t queued_ = 0;
};

}  // namespace veilmark::detail
