// Speed of the engine on in-memory texts, one core. Every figure is bytes of input per second;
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
#include "engine/text_masker.h"

namespace veilmark::bench {
namespace {

std::size_t g_textBytes = std::size_t{64} << 20;
constexpr std::size_t kChunkUnits = std::size_t{1} << 20;  // what the run reads at a time
constexpr double kMinSeconds = 0.3;  // per benchmark: the whole run takes well under a minute

template <CodeUnit Unit>
const std::basic_string<Unit>& Prose(Profile profile) {
    static std::map<Profile, std::basic_string<Unit>> cache;
    auto found = cache.find(profile);
    if (found == cache.end()) {
        found = cache.emplace(profile, ProseText<Unit>(profile, g_textBytes)).first;
    }
    return found->second;
}

const std::string& HostileSample(Hostile kind) {
    static std::map<Hostile, std::string> cache;
    auto found = cache.find(kind);
    if (found == cache.end()) {
        // The sizes the hostile cases are known by: a 100 MB token, 10 MB of "@".
        std::size_t bytes = g_textBytes;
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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size() * sizeof(Unit)));
}

template <CodeUnit Unit>
void RunMemcpy(benchmark::State& state, const std::basic_string<Unit>& text) {
    std::basic_string<Unit> copy(text.size(), Unit{});
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size() * sizeof(Unit));
        benchmark::ClobberMemory();
    }
    SetBytes(state, text);
}

template <CodeUnit Unit>
void RunMaskText(benchmark::State& state, const std::basic_string<Unit>& text) {
    std::basic_string<Unit> work;
    MaskCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        work = text;
        state.ResumeTiming();
        counts = MaskText<Unit>(work, MaskMode::FullMask);
        benchmark::DoNotOptimize(work.data());
    }
    SetBytes(state, text);
    state.counters["addresses"] = static_cast<double>(counts.addresses);
    state.counters["occurrences"] = static_cast<double>(counts.occurrences);
}

template <CodeUnit Unit>
void RunList(benchmark::State& state, const std::basic_string<Unit>& text) {
    for (auto _ : state) {
        SeenAddresses seen;
        benchmark::DoNotOptimize(ExtractEmailToArray<Unit>(text, seen));
    }
    SetBytes(state, text);
}

template <CodeUnit Unit>
void RunReplace(benchmark::State& state, const std::basic_string<Unit>& text) {
    SeenAddresses seen;
    const AddressTable table(ExtractEmailToArray<Unit>(text, seen), MaskMode::FullMask);
    std::basic_string<Unit> work;
    for (auto _ : state) {
        state.PauseTiming();
        work = text;
        state.ResumeTiming();
        benchmark::DoNotOptimize(ReplaceOccurrences<Unit>(work, table));
    }
    SetBytes(state, text);
}

// Both passes in chunks, as a run does them over a file.
template <CodeUnit Unit>
void RunStreaming(benchmark::State& state, const std::basic_string<Unit>& text) {
    const std::basic_string_view<Unit> whole(text);
    for (auto _ : state) {
        SeenAddresses seen;
        std::vector<std::string> found;
        StreamingLister<Unit> lister(seen, found);
        for (std::size_t at = 0; at < whole.size(); at += kChunkUnits) {
            lister.Feed(whole.substr(at, kChunkUnits));
        }
        lister.Finish();
        const AddressTable table(found, MaskMode::FullMask);
        StreamingMasker<Unit> masker(table);
        std::size_t written = 0;
        for (std::size_t at = 0; at < whole.size(); at += kChunkUnits) {
            written += masker.Feed(whole.substr(at, kChunkUnits)).size();
        }
        written += masker.Finish().size();
        benchmark::DoNotOptimize(written);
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

// The figures to hold against the targets: masking a whole text, memcpy beside it. For 8-bit
// units also its two halves and the chunked passes a run makes over a file.
template <CodeUnit Unit>
void RegisterProse(const char* width) {
    using Runner = void (*)(benchmark::State&, const std::basic_string<Unit>&);
    std::vector<std::pair<std::string, Runner>> runners = {{"Memcpy", &RunMemcpy<Unit>},
                                                           {"MaskText", &RunMaskText<Unit>}};
    if constexpr (sizeof(Unit) == 1) {
        runners.insert(runners.end(), {{"List", &RunList<Unit>},
                                       {"Replace", &RunReplace<Unit>},
                                       {"Streaming", &RunStreaming<Unit>}});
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
        const auto maskRun = [kind](benchmark::State& state) {
            RunMaskText<char>(state, HostileSample(kind));
        };
        benchmark::RegisterBenchmark(("Memcpy" + suffix).c_str(), memcpyRun)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(kMinSeconds);
        benchmark::RegisterBenchmark(("MaskText" + suffix).c_str(), maskRun)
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
            veilmark::bench::g_textBytes = std::strtoull(argv[i] + kSize.size(), nullptr, 10) << 20;
        } else {
            arguments.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(arguments.size());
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
