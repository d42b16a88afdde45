// Speed of the engine's two passes on in-memory texts, one core, through the streaming lister and
// masker that runs use, in chunks as a run reads them. Every figure is bytes of input per second;
// memcpy of the same buffer gives the scale of the machine.
//
// --text_mib=N sets the size of the generated texts (default 64).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench_texts.h"
#include "engine/address_table.h"
#include "engine/streaming_lister.h"
#include "engine/streaming_masker.h"

namespace veilmark::bench {
namespace {

// Size in bytes of each generated prose text and the base size of most hostile samples. main sets
// it from --text_mib before any benchmark runs. It must be set by then, because the caches below
// build each text only once, at the first call.
std::size_t g_textBytes = std::size_t{64} << 20;
// Counted in code units, so a 16-bit chunk covers 2 MiB; a 64 MiB 8-bit text is fed as 64 chunks.
constexpr std::size_t kChunkUnits = std::size_t{1} << 20;  // what the run reads at a time
constexpr double kMinSeconds = 0.3;  // per benchmark: the whole run takes well under a minute

// Builds each profile's text on first use and keeps it for the rest of the process, with one cache
// per unit width. The call is an argument to the runner, so it is evaluated before the runner's
// timed loop and the generation is never timed.
template <CodeUnit Unit>
const std::basic_string<Unit>& Prose(Profile profile) {
    static std::map<Profile, std::basic_string<Unit>> cache;
    auto found = cache.find(profile);
    if (found == cache.end()) {
        found = cache.emplace(profile, ProseText<Unit>(profile, g_textBytes)).first;
    }
    return found->second;
}

// Same caching as Prose, for the hostile samples, which are always 8-bit.
const std::string& HostileSample(Hostile kind) {
    static std::map<Hostile, std::string> cache;
    auto found = cache.find(kind);
    if (found == cache.end()) {
        // The sizes the hostile cases are known by: a 100 MB token, 10 MB of "@".
        std::size_t bytes = g_textBytes;
        // The glued token is at least 100 MiB even when --text_mib asks for less, and the "@" text
        // is 10 MiB whatever the flag says.
        if (kind == Hostile::kGluedToken) {
            bytes = std::max(bytes, std::size_t{100} << 20);
        } else if (kind == Hostile::kAtSigns) {
            bytes = std::size_t{10} << 20;
        }
        found = cache.emplace(kind, HostileText(kind, bytes)).first;
    }
    return found->second;
}

template <CodeUnit Unit>
void SetBytes(benchmark::State& state, const std::basic_string<Unit>& text) {
    // Bytes are iterations times the text's size in bytes, so 16-bit figures count two bytes per
    // unit and stay comparable with memcpy of the same buffer.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size() * sizeof(Unit)));
}

template <CodeUnit Unit>
void RunMemcpy(benchmark::State& state, const std::basic_string<Unit>& text) {
    // The destination is allocated once outside the timed loop, so only the copy is measured;
    // ClobberMemory keeps the compiler from dropping the copy.
    std::basic_string<Unit> copy(text.size(), Unit{});
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size() * sizeof(Unit));
        benchmark::ClobberMemory();
    }
    SetBytes(state, text);
}

template <CodeUnit Unit>
void ListInChunks(std::basic_string_view<Unit> text, AddressTable& table) {
    StreamingLister<Unit> lister(table);
    // substr clamps at the end of the view, so the last chunk may be shorter than kChunkUnits;
    // Finish comes after the last Feed, closing the stream as a run does.
    for (std::size_t at = 0; at < text.size(); at += kChunkUnits) {
        lister.Feed(text.substr(at, kChunkUnits));
    }
    lister.Finish();
}

template <CodeUnit Unit>
std::uint64_t MaskInChunks(std::basic_string_view<Unit> text, const AddressTable& table) {
    StreamingMasker<Unit> masker(table, MaskMode::FullMask);
    std::size_t written = 0;
    for (std::size_t at = 0; at < text.size(); at += kChunkUnits) {
        // The output sizes are summed only so that DoNotOptimize depends on every chunk's output,
        // including what Finish returns.
        written += masker.Feed(text.substr(at, kChunkUnits)).size();
    }
    written += masker.Finish().size();
    benchmark::DoNotOptimize(written);
    return masker.Occurrences();
}

// Both passes, as a run makes them over a file.
template <CodeUnit Unit>
void RunStreaming(benchmark::State& state, const std::basic_string<Unit>& text) {
    std::size_t addresses = 0;
    std::uint64_t occurrences = 0;
    for (auto _ : state) {
        // A fresh table in each iteration, so every iteration lists from empty; the counters
        // report the last iteration's figures.
        AddressTable table;
        ListInChunks<Unit>(text, table);
        occurrences = MaskInChunks<Unit>(text, table);
        addresses = table.size();
    }
    SetBytes(state, text);
    state.counters["addresses"] = static_cast<double>(addresses);
    state.counters["occurrences"] = static_cast<double>(occurrences);
}

template <CodeUnit Unit>
void RunList(benchmark::State& state, const std::basic_string<Unit>& text) {
    for (auto _ : state) {
        AddressTable table;
        ListInChunks<Unit>(text, table);
        benchmark::DoNotOptimize(table.size());
    }
    SetBytes(state, text);
}

template <CodeUnit Unit>
void RunMask(benchmark::State& state, const std::basic_string<Unit>& text) {
    // The table is listed once before the timed loop, so only the masking pass is timed.
    AddressTable table;
    ListInChunks<Unit>(text, table);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MaskInChunks<Unit>(text, table));
    }
    SetBytes(state, text);
}

const char* ProfileName(Profile profile) {
    switch (profile) {
        case Profile::kSparse:
            return "sparse";
        case Profile::kTypical:
            return "typical";
        default:
            return "dense";
    }
}

const char* HostileName(Hostile kind) {
    switch (kind) {
        case Hostile::kGluedToken:
            return "hostile-glued-token";
        case Hostile::kAtSigns:
            return "hostile-at-signs";
        case Hostile::kLetterAt:
            return "hostile-letter-at";
        case Hostile::kLongLocalPart:
            return "hostile-long-local-part";
        default:
            return "hostile-million-distinct";
    }
}

// The figures to hold against the targets: both passes, memcpy beside them. For 8-bit units
// also each pass on its own.
template <CodeUnit Unit>
void RegisterProse(const char* width) {
    using Runner = void (*)(benchmark::State&, const std::basic_string<Unit>&);
    // Each runner becomes one benchmark per profile, named like "Streaming/typical/16-bit"; List
    // and Mask are registered for 8-bit units only.
    std::vector<std::pair<std::string, Runner>> runners = {{"Memcpy", &RunMemcpy<Unit>},
                                                           {"Streaming", &RunStreaming<Unit>}};
    if constexpr (sizeof(Unit) == 1) {
        runners.insert(runners.end(), {{"List", &RunList<Unit>}, {"Mask", &RunMask<Unit>}});
    }
    for (Profile profile : {Profile::kSparse, Profile::kTypical, Profile::kDense}) {
        for (const auto& [name, runner] : runners) {
            const std::string title = name + "/" + ProfileName(profile) + "/" + width;
            benchmark::RegisterBenchmark(title.c_str(),
                                         [profile, run = runner](benchmark::State& state) {
                                             run(state, Prose<Unit>(profile));
                                         })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(kMinSeconds);
        }
    }
}

void RegisterHostile() {
    for (Hostile kind : {Hostile::kGluedToken, Hostile::kAtSigns, Hostile::kLetterAt,
                         Hostile::kLongLocalPart, Hostile::kMillionDistinct}) {
        const std::string suffix = std::string("/") + HostileName(kind) + "/8-bit";
        const auto memcpyRun = [kind](benchmark::State& state) {
            RunMemcpy<char>(state, HostileSample(kind));
        };
        const auto streamingRun = [kind](benchmark::State& state) {
            RunStreaming<char>(state, HostileSample(kind));
        };
        benchmark::RegisterBenchmark(("Memcpy" + suffix).c_str(), memcpyRun)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(kMinSeconds);
        benchmark::RegisterBenchmark(("Streaming" + suffix).c_str(), streamingRun)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(kMinSeconds);
    }
}

}  // namespace
}  // namespace veilmark::bench

int main(int argc, char** argv) {
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        constexpr std::string_view kSize = "--text_mib=";
        if (std::string_view(argv[i]).substr(0, kSize.size()) == kSize) {
            // Example: --text_mib=16 gives 16 << 20 = 16,777,216 bytes. The flag is kept out of
            // the list handed to benchmark::Initialize, so ReportUnrecognizedArguments does not
            // make main return 1 over it.
            veilmark::bench::g_textBytes = std::strtoull(argv[i] + kSize.size(), nullptr, 10) << 20;
        } else {
            arguments.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(arguments.size());
    // Registration comes before Initialize, but no text is built until a benchmark first runs, and
    // by then g_textBytes holds the flag's value.
    veilmark::bench::RegisterProse<char>("8-bit");
    veilmark::bench::RegisterProse<char16_t>("16-bit");
    veilmark::bench::RegisterHostile();
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
