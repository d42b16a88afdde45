// Throughput of the text reader and writer on a warm file, in the chunk size a run uses.
// Compare with `cp` on the same machine: both should be limited by the page cache, not by us.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/text_stream.h"

namespace veilmark {
namespace {

// Size of each generated input file and of the output written in each write iteration.
constexpr std::size_t kFileBytes = std::size_t{256} << 20;

// One scratch folder for the whole run, with one warm input file per format.
class Scratch {
public:
    // mkdtemp replaces the trailing XXXXXX in place, so the buffer afterwards holds the created
    // folder's name; without a folder no benchmark can run, so the process exits.
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "veilmark-bench-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        folder_ = pattern;
    }
    // The only instance is the function-local static in TheScratch, so this runs at static
    // destruction and removes the inputs and any output left behind.
    ~Scratch() { std::filesystem::remove_all(folder_); }

    // A file of the format's mark and kFileBytes of text lines with addresses in them.
    const std::string& Input(TextFormat format) {
        // The file is written only the first time a format is asked for in this folder; later
        // calls reuse it.
        const std::string path = folder_ + "/input" + std::to_string(static_cast<int>(format));
        if (!std::filesystem::exists(path)) {
            std::ofstream out(path, std::ios::binary);
            out << MarkBytes(format);
            std::string line;
            // Each character gets UnitWidth - 1 zero bytes before it, so with width 2 "W" becomes
            // the bytes 00 57, and with width 1 the line stays as it is.
            for (char c :
                 std::string("Write to jane.doe@example.com or to sales@mail.example.org.\r\n")) {
                line.append(UnitWidth(format) - 1, '\0');
                line += c;
            }
            std::string block;
            // Repeats the line into a block of at least 1 MiB. The file then gets whole blocks
            // until it holds kFileBytes, so it can exceed that size by less than one block.
            while (block.size() < (std::size_t{1} << 20)) {
                block += line;
            }
            for (std::size_t written = 0; written < kFileBytes; written += block.size()) {
                out << block;
            }
        }
        // Stored in the member so that the returned reference outlives the local path.
        inputs_[static_cast<int>(format)] = path;
        return inputs_[static_cast<int>(format)];
    }

    std::string Output() const { return folder_ + "/output"; }

private:
    std::string folder_;
    std::string inputs_[6];
};

Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

template <CodeUnit Unit>
std::size_t ReadAll(const std::string& path) {
    TextReader reader(path);
    std::basic_string<Unit> chunk;
    std::size_t units = 0;
    while (reader.Next(chunk)) {
        units += chunk.size();
        benchmark::DoNotOptimize(chunk.data());
    }
    // Counts bytes of the units read, not of the file, so the mark is not included.
    return units * sizeof(Unit);
}

template <CodeUnit Unit>
std::size_t WriteAll(const std::string& path, TextFormat format) {
    const std::basic_string<Unit> chunk(kDefaultChunkUnits, Unit('a'));
    TextWriter writer(path, format);
    // Writes whole chunks until at least kFileBytes bytes have gone through, and reports
    // kFileBytes as the amount written.
    for (std::size_t written = 0; written < kFileBytes; written += chunk.size() * sizeof(Unit)) {
        writer.Write(std::basic_string_view<Unit>(chunk));
    }
    writer.Close();
    return kFileBytes;
}

// What a run does with each file: read it in chunks and write every chunk to a new file.
template <CodeUnit Unit>
std::size_t CopyAll(const std::string& input, const std::string& output) {
    TextReader reader(input);
    // The writer takes the format the reader found. The reader's trailing bytes are written after
    // the last chunk and before Close.
    TextWriter writer(output, reader.Format());
    std::basic_string<Unit> chunk;
    std::size_t bytes = 0;
    while (reader.Next(chunk)) {
        writer.Write(std::basic_string_view<Unit>(chunk));
        bytes += chunk.size() * sizeof(Unit);
    }
    writer.WriteTrailingBytes(reader.TrailingBytes());
    writer.Close();
    return bytes;
}

std::size_t ReadFile(const std::string& path, TextFormat format) {
    // Only widths 1 and 2 are named; any other width is read as 32-bit units.
    switch (UnitWidth(format)) {
        case 1:
            return ReadAll<char>(path);
        case 2:
            return ReadAll<char16_t>(path);
        default:
            return ReadAll<char32_t>(path);
    }
}

std::size_t WriteFile(const std::string& path, TextFormat format) {
    switch (UnitWidth(format)) {
        case 1:
            return WriteAll<char>(path, format);
        case 2:
            return WriteAll<char16_t>(path, format);
        default:
            return WriteAll<char32_t>(path, format);
    }
}

std::size_t CopyFile(const std::string& input, const std::string& output, TextFormat format) {
    switch (UnitWidth(format)) {
        case 1:
            return CopyAll<char>(input, output);
        case 2:
            return CopyAll<char16_t>(input, output);
        default:
            return CopyAll<char32_t>(input, output);
    }
}

void BM_Read(benchmark::State& state, TextFormat format) {
    const std::string& path = TheScratch().Input(format);
    // One untimed read before the loop, so the timed reads find the file in the page cache; bytes
    // add up over all iterations for SetBytesProcessed.
    ReadFile(path, format);  // warm the page cache
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes += ReadFile(path, format);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_Write(benchmark::State& state, TextFormat format) {
    const std::string output = TheScratch().Output();
    std::size_t bytes = 0;
    for (auto _ : state) {
        ::unlink(output.c_str());
        bytes += WriteFile(output, format);
    }
    ::unlink(output.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_Copy(benchmark::State& state, TextFormat format) {
    const std::string& input = TheScratch().Input(format);
    const std::string output = TheScratch().Output();
    // Untimed warm-up read of the input, as in BM_Read.
    ReadFile(input, format);
    std::size_t bytes = 0;
    for (auto _ : state) {
        ::unlink(output.c_str());
        bytes += CopyFile(input, output, format);
    }
    ::unlink(output.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

// Real time is used because the time spent waiting on the file system is part of what is measured.
BENCHMARK_CAPTURE(BM_Read, ansi, TextFormat::Ansi)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Read, utf16_le, TextFormat::Utf16Le)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Read, utf16_be, TextFormat::Utf16Be)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Read, utf32_be, TextFormat::Utf32Be)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Write, ansi, TextFormat::Ansi)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Write, utf16_be, TextFormat::Utf16Be)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Copy, ansi, TextFormat::Ansi)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Copy, utf16_be, TextFormat::Utf16Be)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace veilmark
