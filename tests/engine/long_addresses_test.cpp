// Addresses too long to keep as text are listed by their place and digest and masked from the
// text read again: the copy, the count of addresses and the count of occurrences must be those of
// the ordinary passes, which keep every address as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/address_table.h"
#include "engine/detail/address_table.h"
#include "engine/streaming_lister.h"
#include "engine/streaming_masker.h"
#include "sample_texts.h"
#include "tests/support/encoded_text.h"

namespace veilmark {
namespace {

using Chunking = std::function<std::size_t()>;

struct Passes {
    std::u32string copy;  // widened back from the unit width masked in
    std::size_t addresses = 0;
    std::uint64_t occurrences = 0;
};

// Both passes over text in chunks; with longBeyond, addresses longer than it are listed by
// their place, tokens longer than carry are read again, and the masker reads the text again too.
// Checks that the masker holds back at most held units when given.
template <CodeUnit Unit>
Passes MaskInChunks(const std::basic_string<Unit>& text, MaskMode mode, const Chunking& next,
                    std::size_t carry = 0, std::size_t longBeyond = 0, std::size_t held = 0) {
    const UnitSource<Unit> source = [&text](std::uint64_t offset, Unit* units, std::size_t count) {
        return offset >= text.size() ? 0
                                     : text.copy(units, count, static_cast<std::size_t>(offset));
    };
    AddressTable table;
    StreamingLister<Unit> lister(table);
    if (longBeyond != 0) {
        lister.CarryAtMost(carry, source);
        lister.KeepByPlaceBeyond(longBeyond);
    }
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t size = std::min(next(), text.size() - at);
        cuts.push_back(size);
        lister.Feed(std::basic_string_view<Unit>(text).substr(at, size));
        at += size;
    }
    lister.Finish();
    StreamingMasker<Unit> masker(table, mode);
    if (longBeyond != 0) {
        masker.ReadAgainFrom(source, 0, held != 0 ? held : longBeyond / 2);
    }
    std::basic_string<Unit> copy;
    std::size_t at = 0;
    for (const std::size_t size : cuts) {
        copy += masker.Feed(std::basic_string_view<Unit>(text).substr(at, size));
        at += size;
        if (held != 0) {
            EXPECT_LE(at - copy.size(), held) << "after " << at << " units";
        }
    }
    copy += masker.Finish();
    Passes passes;
    for (Unit unit : copy) {
        passes.copy.push_back(UnitValue(unit));
    }
    passes.addresses = table.size();
    passes.occurrences = masker.Occurrences();
    return passes;
}

template <class T, std::size_t N>
const T& Pick(std::mt19937& random, const std::array<T, N>& choices) {
    return choices[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

std::u32string Repeat(std::u32string_view piece, std::size_t times) {
    std::u32string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// Long addresses that nest in one another and in the text around them: one a suffix of another's
// local part, one whose domain another's extends, long local parts with short domains and the
// other way round, around short addresses and words, in mixed letter case, glued to their
// neighbours or not.
std::u32string LongAddressText(std::mt19937& random, std::size_t longUnits) {
    const std::size_t n = longUnits;
    const std::u32string local = Repeat(U"ab.c-", n / 5) + U"z";
    const std::u32string domain = Repeat(U"dom-", n / 4) + U".example.org";
    const std::array<std::u32string, 8> pool = {
        local + U"@mail.com",    U"q" + local + U"@mail.com",
        local + U"@mail.com.au", U"k@" + domain,
        U"mk@" + domain,         U"k@x" + domain,
        local + U"@" + domain,   Repeat(U"Q", n) + U"@b.cd",
    };
    const std::array<std::u32string_view, 10> others = {
        U"bob@x.com", U"alice.bob@x.com", U"hello",  U"a@b.cd", U"@",
        U"x",         U"z@mail.com",      U"\u00e9", U"ab.c-",  U"mail.com"};
    const std::array<std::u32string_view, 8> joins = {U" ",  U"\n", U"",   U".",
                                                      U", ", U"x",  U"@b", U" ab.c-"};
    std::u32string text;
    const int pieces = std::uniform_int_distribution<int>(3, 12)(random);
    for (int i = 0; i < pieces; ++i) {
        if (std::bernoulli_distribution(0.6)(random)) {
            std::u32string address = Pick(random, pool);
            for (char32_t& c : address) {
                if (c >= U'a' && c <= U'z' && std::bernoulli_distribution(0.05)(random)) {
                    c -= U'a' - U'A';
                }
            }
            text += address;
        } else {
            text += Pick(random, others);
        }
        text += Pick(random, joins);
    }
    return text;
}

std::vector<std::pair<const char*, Chunking>> Chunkings(std::mt19937& random) {
    return {{"1", [] { return std::size_t{1}; }},
            {"7", [] { return std::size_t{7}; }},
            {"64", [] { return std::size_t{64}; }},
            {"random",
             [&random] { return std::uniform_int_distribution<std::size_t>(0, 90)(random); }}};
}

template <CodeUnit Unit>
void ExpectSamePasses(const std::u32string& text, MaskMode mode, const Chunking& chunking,
                      std::size_t carry, std::size_t longBeyond) {
    const std::basic_string<Unit> units = test::Encode<Unit>(text);
    const Passes ordinary = MaskInChunks(units, mode, chunking);
    const Passes placed = MaskInChunks(units, mode, chunking, carry, longBeyond);
    ASSERT_EQ(placed.copy, ordinary.copy);
    ASSERT_EQ(placed.addresses, ordinary.addresses);
    ASSERT_EQ(placed.occurrences, ordinary.occurrences);
}

TEST(LongAddresses, MaskAsTheOrdinaryPassesDo) {
    std::mt19937 random(31);
    for (const auto& [name, chunking] : Chunkings(random)) {
        SCOPED_TRACE(name);
        for (int i = 0; i < 40; ++i) {
            const std::size_t longUnits =
                std::uniform_int_distribution<std::size_t>(20, 120)(random);
            const std::u32string text = LongAddressText(random, longUnits);
            const std::size_t longBeyond =
                std::uniform_int_distribution<std::size_t>(16, 60)(random);
            const std::size_t carry =
                std::uniform_int_distribution<std::size_t>(0, longBeyond)(random);
            SCOPED_TRACE(test::Encode<char>(text));
            for (const MaskMode mode : {MaskMode::FullMask, MaskMode::ShortMask}) {
                ExpectSamePasses<char>(text, mode, chunking, carry, longBeyond);
                ExpectSamePasses<char16_t>(text, mode, chunking, carry, longBeyond);
                ExpectSamePasses<char32_t>(text, mode, chunking, carry, longBeyond);
            }
        }
    }
}

// The usual generated texts, whose addresses are short, with a limit so low that many of them are
// kept by their place.
TEST(LongAddresses, ShortAddressesKeptByPlaceMaskAsKeptAsText) {
    std::mt19937 random(37);
    for (const auto& [name, chunking] : Chunkings(random)) {
        SCOPED_TRACE(name);
        for (int i = 0; i < 60; ++i) {
            const std::u32string text = samples::RandomText(random, 25);
            const std::size_t longBeyond =
                std::uniform_int_distribution<std::size_t>(1, 12)(random);
            SCOPED_TRACE(test::Encode<char>(text));
            for (const MaskMode mode : {MaskMode::FullMask, MaskMode::ShortMask}) {
                ExpectSamePasses<char>(text, mode, chunking, longBeyond, longBeyond);
                ExpectSamePasses<char16_t>(text, mode, chunking, 0, longBeyond);
            }
        }
    }
}

// However long the address, the masker holds back a bounded number of units, and its first
// spelling gives the copied part of every occurrence's mask.
TEST(LongAddresses, LongAddressIsNotHeldBack) {
    const std::string local(300000, 'b');
    const std::string text = "Mail " + local + "@Example.COM. and " + local + "@example.com\n";
    const Chunking chunk = [] { return std::size_t{4096}; };
    const Passes placed =
        MaskInChunks(text, MaskMode::FullMask, chunk, 1000, 1000, (1 << 16) + 4096);
    const std::u32string masked =
        samples::Widen<char32_t>(std::string(300000, 'x') + "@xxxxxxx.COM");
    EXPECT_EQ(placed.copy, U"Mail " + masked + U". and " + masked + U"\n");
    EXPECT_EQ(placed.addresses, 1u);
    EXPECT_EQ(placed.occurrences, 2u);
    const Passes shortMask =
        MaskInChunks(text, MaskMode::ShortMask, chunk, 1000, 1000, (1 << 16) + 4096);
    const std::u32string shortMasked =
        samples::Widen<char32_t>("b" + std::string(299999, '.') + "@Example.COM");
    EXPECT_EQ(shortMask.copy, U"Mail " + shortMasked + U". and " + shortMasked + U"\n");
}

// A digest alone masks nothing: an occurrence is masked only once its text is that of the
// address's first spelling, read again. The entry here claims the digest of one address and the
// place of another of the same shape, as two texts of equal digest would.
TEST(LongAddresses, DigestAloneMasksNothing) {
    const std::string first = std::string(200, 'a') + "@example.com";
    const std::string second = std::string(199, 'a') + "b@example.com";
    const std::string text = first + " " + second + "\n";
    const UnitSource<char> source = [&text](std::uint64_t offset, char* units, std::size_t count) {
        return offset >= text.size() ? 0 : text.copy(units, count, offset);
    };
    AddressTable listed;
    StreamingLister<char> lister(listed);
    lister.CarryAtMost(100, source);
    lister.KeepByPlaceBeyond(100);
    lister.Feed(text);
    lister.Finish();
    const std::vector<detail::LongAddress>& entries = listed.impl().longAddresses.Entries();
    ASSERT_EQ(entries.size(), 2u);
    detail::LongAddress forged = entries[1];
    forged.place = entries[0].place;
    AddressTable table;
    table.impl().longAddresses.Add(forged);
    StreamingMasker<char> masker(table, MaskMode::FullMask);
    masker.ReadAgainFrom(source);
    std::string copy(masker.Feed(text));
    copy += masker.Finish();
    EXPECT_EQ(copy, text);
    EXPECT_EQ(masker.Occurrences(), 0u);
}

// A text that changed since it was listed is a failure, not a guess.
TEST(LongAddresses, TextReadAgainOtherThanFedFails) {
    const std::string text =
        std::string(500, 'b') + "@example.com " + std::string(500, 'b') + "@example.com";
    AddressTable table;
    StreamingLister<char> lister(table);
    lister.CarryAtMost(100, [&](std::uint64_t offset, char* units, std::size_t count) {
        std::string changed = text;
        changed[3] = 'c';
        return offset >= changed.size() ? 0 : changed.copy(units, count, offset);
    });
    lister.KeepByPlaceBeyond(100);
    const std::string_view view(text);
    EXPECT_THROW(
        {
            for (std::size_t at = 0; at < view.size(); at += 64) {
                lister.Feed(view.substr(at, 64));
            }
            lister.Finish();
        },
        TextChanged);
}

}  // namespace
}  // namespace veilmark
