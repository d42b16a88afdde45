#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/address_table.h"
#include "engine/scanner.h"
#include "engine/streaming_lister.h"
#include "engine/streaming_masker.h"
#include "sample_texts.h"
#include "tests/support/encoded_text.h"
#include "unit_text.h"

namespace veilmark {
namespace {

using Addresses = std::vector<std::string>;

// The sizes a text is cut into: fixed, or random (empty chunks included).
using Chunking = std::function<std::size_t()>;

std::vector<std::pair<const char*, Chunking>> Chunkings(std::mt19937& random) {
    return {{"1", [] { return std::size_t{1}; }},
            {"7", [] { return std::size_t{7}; }},
            {"64", [] { return std::size_t{64}; }},
            {"random",
             [&random] { return std::uniform_int_distribution<std::size_t>(0, 90)(random); }}};
}

// The addresses the lister adds to seen, in order.
template <CodeUnit Unit>
Addresses ListInChunks(const std::basic_string<Unit>& text, const Chunking& next,
                       AddressTable& seen) {
    const std::size_t before = seen.size();
    StreamingLister<Unit> lister(seen);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t size = std::min(next(), text.size() - at);
        lister.Feed(std::basic_string_view<Unit>(text).substr(at, size));
        at += size;
    }
    lister.Finish();
    Addresses found = seen.Addresses();
    found.erase(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(before));
    return found;
}

// What the masker may hold back between calls: the longest listed local part, the longest listed
// domain and one unit.
std::size_t MostHeldBack(const Addresses& listed) {
    std::size_t local = 0;
    std::size_t domain = 0;
    for (const std::string& address : listed) {
        const std::size_t at = address.find('@');
        local = std::max(local, at);
        domain = std::max(domain, address.size() - at - 1);
    }
    return listed.empty() ? 0 : local + domain + 1;
}

template <CodeUnit Unit>
std::basic_string<Unit> MaskInChunks(const std::basic_string<Unit>& text, const Addresses& listed,
                                     MaskMode mode, const Chunking& next,
                                     std::uint64_t* occurrences = nullptr) {
    const AddressTable table(listed);
    StreamingMasker<Unit> masker(table, mode);
    std::basic_string<Unit> out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t size = std::min(next(), text.size() - at);
        out += masker.Feed(std::basic_string_view<Unit>(text).substr(at, size));
        at += size;
        EXPECT_LE(at - out.size(), MostHeldBack(listed)) << "after " << at << " units";
    }
    out += masker.Finish();
    if (occurrences != nullptr) {
        *occurrences = masker.Occurrences();
    }
    return out;
}

// Chunk edges never change what is listed or masked: chunks of any size give what the whole text
// in one chunk gives.
template <CodeUnit Unit>
void CheckStreamingAgainstWholeText(const std::basic_string<Unit>& text, const Chunking& chunking,
                                    MaskMode mode) {
    AddressTable whole;
    const Addresses expected = ExtractEmailToArray<Unit>(text, whole);
    AddressTable seen;
    const Addresses listed = ListInChunks(text, chunking, seen);
    ASSERT_EQ(listed, expected);
    ASSERT_EQ(seen.size(), whole.size());

    std::uint64_t count = 0;
    const std::basic_string<Unit> replaced = samples::MaskWithTable(text, seen, mode, 0, &count);
    std::uint64_t streamed = 0;
    ASSERT_EQ(MaskInChunks(text, listed, mode, chunking, &streamed), replaced);
    ASSERT_EQ(streamed, count);
}

TEST(Streaming, ChunksGiveWhatTheWholeTextGives) {
    std::mt19937 random(5);
    for (const auto& [name, chunking] : Chunkings(random)) {
        SCOPED_TRACE(name);
        for (int i = 0; i < 60; ++i) {
            const std::u32string text = samples::RandomText(random, 25);
            const MaskMode mode = i % 2 == 0 ? MaskMode::FullMask : MaskMode::ShortMask;
            SCOPED_TRACE(test::Encode<char>(text));
            CheckStreamingAgainstWholeText(test::Encode<char>(text), chunking, mode);
            CheckStreamingAgainstWholeText(test::Encode<char16_t>(text), chunking, mode);
            CheckStreamingAgainstWholeText(test::Encode<char32_t>(text), chunking, mode);
        }
    }
}

TEST(Streaming, AnAddressCutAtEveryUnit) {
    const std::string text = "To: alice.bob@Mail.X.com. Cc: bob@x.com";
    const Addresses listed = {"alice.bob@Mail.X.com", "bob@x.com"};
    const std::string masked = "To: xxxxxxxxx@xxxx.X.com. Cc: xxx@x.com";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        bool first = true;
        const Chunking twoPieces = [&] {
            const std::size_t size = first ? cut : text.size();
            first = false;
            return size;
        };
        AddressTable seen;
        EXPECT_EQ(ListInChunks(text, twoPieces, seen), listed) << cut;
        first = true;
        EXPECT_EQ(MaskInChunks(text, listed, MaskMode::FullMask, twoPieces), masked) << cut;
    }
}

TEST(Streaming, ListerLeavesOutWhatTheSeenSetHolds) {
    AddressTable seen;
    seen.Insert("BOB@x.com");
    const Chunking three = [] { return std::size_t{3}; };
    EXPECT_EQ(ListInChunks(std::string("bob@x.com ann@x.com bob@x.com"), three, seen),
              Addresses{"ann@x.com"});
}

TEST(Streaming, LongTokensAcrossManyChunks) {
    const std::string local(10000, 'a');
    const std::string text = "x " + local + "@x.com " + local + "+" + local + "@x.com " +
                             std::string(5000, '@') + " ." + local + "@x.com";
    const Chunking chunk = [] { return std::size_t{64}; };
    CheckStreamingAgainstWholeText(text, chunk, MaskMode::FullMask);
    AddressTable seen;
    EXPECT_EQ(ListInChunks(text, chunk, seen), Addresses{local + "@x.com"});
}

// Hundreds of distinct addresses, repeated in other letter cases, cut at edges of every size: the
// list keeps its order and each occurrence is masked as in the whole text.
TEST(Streaming, ManyAddressesPerChunk) {
    std::mt19937 random(11);
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        const int n = std::uniform_int_distribution<int>(0, 400)(random);
        text += (i % 7 == 0 ? "U" : "u") + std::to_string(n) + "@d" + std::to_string(n % 13) +
                (i % 5 == 0 ? ".COM" : ".com") + (i % 11 == 0 ? ". " : " ");
        if (i % 17 == 0) {
            text += "x@@y a@b @z.com ";
        }
    }
    const std::vector<std::pair<const char*, Chunking>> chunkings = {
        {"whole", [&] { return text.size(); }},
        {"4096", [] { return std::size_t{4096}; }},
        {"97", [] { return std::size_t{97}; }},
        {"random",
         [&random] { return std::uniform_int_distribution<std::size_t>(0, 3000)(random); }}};
    for (const auto& [name, chunking] : chunkings) {
        SCOPED_TRACE(name);
        CheckStreamingAgainstWholeText(text, chunking, MaskMode::FullMask);
        CheckStreamingAgainstWholeText(
            test::Encode<char16_t>(std::u32string(text.begin(), text.end())), chunking,
            MaskMode::ShortMask);
    }
}

TEST(Streaming, MaskerGivesWhatOneChunkGivesForAnyList) {
    // Addresses that overlap, nest, carry brackets, and stand among many "@"s.
    const Addresses listed = {"ab@c.de", "de.f@g.hi", "b@c.de.fg", "xy@[10.0.0.1]", "a@a.aa"};
    const AddressTable table(listed);
    const std::string text =
        "ab@c.de.f@g.hi ab@c.de.fg @@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@ "
        "a@a@a@a@a@a@a@a@a@a.aa xy@[10.0.0.1] xy@[10.0.0.1]] " +
        std::string(40, '@') + "b@c.de.fgab@c.de";
    const std::string replaced = samples::MaskWithTable(text, table, MaskMode::FullMask);
    EXPECT_EQ(replaced,
              "xx@x.de.f@g.hi xx@x.de.fg @@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@ "
              "a@a@a@a@a@a@a@a@x@x.aa xx@xxx.0.0.1] xx@xxx.0.0.1]] " +
                  std::string(40, '@') + "x@x.de.fgxx@x.de");
    std::mt19937 random(8);
    for (const auto& [name, chunking] : Chunkings(random)) {
        EXPECT_EQ(MaskInChunks(text, listed, MaskMode::FullMask, chunking), replaced) << name;
    }
}

TEST(Streaming, NothingListedPassesTextThrough) {
    const Chunking chunk = [] { return std::size_t{5}; };
    const std::u16string text = u"a@b.cd \u00e9 nothing listed";
    EXPECT_EQ(MaskInChunks(text, {}, MaskMode::FullMask, chunk), text);
}

// A lister that keeps at most limit units of a token and reads longer ones again from the text
// itself; checks that it asks for later places each time and keeps its bound.
template <CodeUnit Unit>
Addresses ListReadingAgain(const std::basic_string<Unit>& text, const Chunking& next,
                           std::size_t limit, int* readsAgain = nullptr) {
    AddressTable table;
    StreamingLister<Unit> lister(table);
    std::uint64_t lastOffset = 0;
    bool first = true;
    int reads = 0;
    lister.CarryAtMost(limit, [&](std::uint64_t offset, Unit* units, std::size_t count) {
        EXPECT_TRUE(first || offset > lastOffset) << offset;
        first = false;
        lastOffset = offset;
        ++reads;
        return text.copy(units, count, static_cast<std::size_t>(offset));
    });
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t size = std::min(next(), text.size() - at);
        lister.Feed(std::basic_string_view<Unit>(text).substr(at, size));
        at += size;
        EXPECT_LE(lister.CarriedUnits(), std::max<std::size_t>(2 * limit, 64 << 10));
    }
    lister.Finish();
    if (readsAgain != nullptr) {
        *readsAgain = reads;
    }
    return table.Addresses();
}

// Tokens longer than the lister keeps: letters without end, addresses with long parts, with a
// sentence's full stop, ones the pattern rejects only at their end or on the way.
TEST(Streaming, LongTokensReadAgainListWhatTheWholeTextLists) {
    const std::string local(5000, 'a');
    const std::string text = "a@b.cd " + std::string(20000, 'q') + " " + local + "@x.com " + local +
                             "@mail.x.com. " + local + "@x.c " + local + "@x..com " + local + "+" +
                             local + "@x.com " + local + "@" + local + ".org " + local +
                             "@x.com@y.com k" + local + "@x.com";
    const Chunking chunk = [] { return std::size_t{64}; };
    AddressTable whole;
    const Addresses expected = ExtractEmailToArray<char>(text, whole);
    ASSERT_EQ(expected.size(), 5u);
    int reads = 0;
    EXPECT_EQ(ListReadingAgain(text, chunk, 100, &reads), expected);
    // Only the tokens that are addresses are read again.
    EXPECT_EQ(reads, 4);
    EXPECT_EQ(ListReadingAgain(samples::Widen<char16_t>(text), chunk, 100), expected);

    // A token that comes back other than it was fed is a failure, not a guess.
    AddressTable table;
    StreamingLister<char> lister(table);
    lister.CarryAtMost(100, [&](std::uint64_t offset, char* units, std::size_t count) {
        std::string token = text.substr(static_cast<std::size_t>(offset), count);
        token[10] = 'b';
        return token.copy(units, count);
    });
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

TEST(Streaming, TokensReadAgainAtAnyLimitListWhatTheWholeTextLists) {
    std::mt19937 random(23);
    for (const auto& [name, chunking] : Chunkings(random)) {
        SCOPED_TRACE(name);
        for (int i = 0; i < 60; ++i) {
            const std::u32string text = samples::RandomText(random, 25);
            const std::size_t limit = std::uniform_int_distribution<std::size_t>(0, 12)(random);
            SCOPED_TRACE(test::Encode<char>(text));
            AddressTable whole;
            const Addresses expected = ExtractEmailToArray<char32_t>(text, whole);
            ASSERT_EQ(ListReadingAgain(test::Encode<char>(text), chunking, limit), expected);
            ASSERT_EQ(ListReadingAgain(test::Encode<char16_t>(text), chunking, limit), expected);
            ASSERT_EQ(ListReadingAgain(std::u32string(text), chunking, limit), expected);
        }
    }
}

// A run lists and masks one file after another with one table, emptied in between; the indexes
// that the full search builds on first need are built again for the next file's addresses.
TEST(Streaming, ATableClearedServesTheNextText) {
    const Chunking chunk = [] { return std::size_t{4}; };
    AddressTable table;
    // "qab@c.de+" is no address; the full search finds "ab@c.de" in it.
    const std::string first = "ab@c.de zzz@c.de qab@c.de+";
    EXPECT_EQ(ListInChunks(first, chunk, table), (Addresses{"ab@c.de", "zzz@c.de"}));
    EXPECT_EQ(samples::MaskWithTable(first, table, MaskMode::FullMask, 4),
              "xx@x.de xxx@x.de qxx@x.de+");
    table.Clear();
    const std::string second = "cd@e.fg zzz@e.fg qcd@e.fg+ qab@c.de+";
    EXPECT_EQ(ListInChunks(second, chunk, table), (Addresses{"cd@e.fg", "zzz@e.fg"}));
    EXPECT_EQ(samples::MaskWithTable(second, table, MaskMode::FullMask, 4),
              "xx@x.fg xxx@x.fg qxx@x.fg+ qab@c.de+");
}

}  // namespace
}  // namespace veilmark
