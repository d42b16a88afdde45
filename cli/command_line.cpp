/*
 * Turns the program's arguments into one CommandLine. ParseCommandLine walks the arguments in
 * order: each known option sets a field, and every other word becomes a PATH. Once all are read,
 * it checks the combinations that depend on the chosen action. Any error ends the walk at once
 * through BadUsage. ParseJobs and ParseSize turn option values into numbers and answer 0 for
 * anything unusable, so 0 is the error signal for their callers. UsageText is the fixed text
 * printed for --help and after bad usage.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace veilmark::cli {
namespace {

// Each option that takes a value accepts it two ways: as the next argument, or after '=' in the
// same argument. These names are matched in both forms.
constexpr std::string_view kOutputDir = "--output-dir";
constexpr std::string_view kReport = "--report";
constexpr std::string_view kJobs = "--jobs";
constexpr std::string_view kMemory = "--memory";
// More jobs than this would only hold open files and memory while they wait for a core.
constexpr int kMostJobs = 256;

// A count of jobs from 1 to kMostJobs in decimal digits; 0 for anything else.
int ParseJobs(std::string_view text) {
    // At most three digits keeps the running sum well within int before the range test. '1000' is
    // turned away here, and '257' at the end.
    if (text.empty() || text.size() > 3) {
        return 0;
    }
    int jobs = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return 0;
        }
        jobs = jobs * 10 + (c - '0');
    }
    // Zero is both an out-of-range count and the failure result, so '0' and '000' are refused just
    // like '300'.
    return jobs <= kMostJobs ? jobs : 0;
}

// Every other field keeps its default, so callers must look only at action and error.
CommandLine BadUsage(std::string error) {
    CommandLine line;
    line.action = Action::BadUsage;
    line.error = std::move(error);
    return line;
}

}  // namespace

// A trailing K, M or G is removed before the digits are read and is applied as a left shift at the
// end. A text that is only a suffix, such as 'K', is left empty and yields 0.
std::size_t ParseSize(std::string_view text) {
    int shift = 0;
    if (!text.empty()) {
        switch (text.back()) {
            case 'K':
            case 'k':
                shift = 10;
                break;
            case 'M':
            case 'm':
                shift = 20;
                break;
            case 'G':
            case 'g':
                shift = 30;
                break;
            default:
                break;
        }
    }
    if (shift != 0) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return 0;
    }
    // most is the largest count that still fits after the shift. With 'G' on a 64-bit size_t it is
    // 2^34 - 1, so the final shift cannot lose high bits.
    const std::size_t most = ~std::size_t{0} >> shift;
    std::size_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return 0;
        }
        const auto digit = static_cast<std::size_t>(c - '0');
        // Tests value*10+digit <= most without overflowing. With most = 99 and digit 5, value 9
        // passes (giving 95), while value 10 fails ((99-5)/10 is 9, and 105 would exceed most).
        if (value > (most - digit) / 10) {
            return 0;
        }
        value = value * 10 + digit;
    }
    // '0' and '0K' also give 0, the same result as a malformed size, so the caller refuses a zero
    // memory budget.
    return value << shift;
}

// A --help or --version anywhere wins over everything read before it. An error in an earlier
// argument, though, returns first.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool standardInput = false;
    // After '--', every argument is a PATH, even '-' or one that starts with '-'. The '--' itself
    // is dropped, and a later '-' does not set standardInput.
    bool optionsEnded = false;
    bool check = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.empty()) {
            // Most often a script's unset variable: no sound path can be made of it.
            return BadUsage("a PATH cannot be empty");
        }
        if (optionsEnded || argument[0] != '-') {
            line.paths.push_back(argument);
        } else if (argument == "-") {
            // '-' is kept in paths so that a check still sees it in its place. The masking branch
            // below takes it out again.
            standardInput = true;
            line.paths.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            line.action = Action::ShowHelp;
            return line;
        } else if (argument == "--version") {
            line.action = Action::ShowVersion;
            return line;
        } else if (argument == "--short") {
            line.mask = MaskMode::ShortMask;
        } else if (argument == "--quiet") {
            line.quiet = true;
        } else if (argument == "--check") {
            check = true;
        } else if (argument == "--list") {
            line.list = true;
        } else if (argument == "--extended") {
            line.extended = true;
        } else if (argument == kReport) {
            // An empty next argument is refused for --report but not for --output-dir, which
            // stores an empty value as given.
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
                return BadUsage("option '--report' needs a file");
            }
            line.report = arguments[++i];
        } else if (argument.starts_with(std::string(kReport) + "=")) {
            line.report = argument.substr(kReport.size() + 1);
            if (line.report->empty()) {
                return BadUsage("option '--report' needs a file");
            }
        } else if (argument == kOutputDir) {
            if (i + 1 == arguments.size()) {
                return BadUsage("option '--output-dir' needs a folder");
            }
            line.outputDir = arguments[++i];
        } else if (argument.starts_with(std::string(kOutputDir) + "=")) {
            line.outputDir = argument.substr(kOutputDir.size() + 1);
        } else if (argument == kJobs || argument.starts_with(std::string(kJobs) + "=")) {
            std::string_view count;
            if (argument == kJobs) {
                if (i + 1 == arguments.size()) {
                    return BadUsage("option '--jobs' needs a number");
                }
                count = arguments[++i];
            } else {
                count = std::string_view(argument).substr(kJobs.size() + 1);
            }
            line.jobs = ParseJobs(count);
            if (line.jobs == 0) {
                return BadUsage("option '--jobs' needs a number from 1 to " +
                                std::to_string(kMostJobs) + ", not '" + std::string(count) + "'");
            }
        } else if (argument == kMemory || argument.starts_with(std::string(kMemory) + "=")) {
            std::string_view size;
            if (argument == kMemory) {
                if (i + 1 == arguments.size()) {
                    return BadUsage("option '--memory' needs a size");
                }
                size = arguments[++i];
            } else {
                size = std::string_view(argument).substr(kMemory.size() + 1);
            }
            line.memory = ParseSize(size);
            if (line.memory == 0) {
                return BadUsage(
                    "option '--memory' needs a size in bytes, with K, M or G for KiB, MiB or "
                    "GiB, not '" +
                    std::string(size) + "'");
            }
        } else {
            // Any other word that starts with '-' ends parsing here, including short forms other
            // than '-h'.
            return BadUsage("unknown option '" + argument + "'");
        }
    }
    line.standardInput = standardInput;
    // These combination rules run only after every argument is read, so option order does not
    // matter: '--list --check' is as valid as '--check --list'.
    if (line.list && !check) {
        return BadUsage("'--list' goes with '--check'");
    }
    // A check returns here with its paths untouched, '-' included. --short, --quiet, --report,
    // --jobs and --memory are kept as parsed.
    if (check) {
        if (line.outputDir) {
            return BadUsage("'--check' writes nothing; '--output-dir' does not apply");
        }
        if (line.extended) {
            return BadUsage(
                "'--check' always looks with the extended recogniser; "
                "'--extended' does not apply");
        }
        if (line.paths.empty()) {
            return BadUsage("No files added.");
        }
        line.action = Action::CheckFiles;
        return line;
    }
    if (standardInput) {
        // find cannot come back empty here, because standardInput is set only together with a
        // pushed '-'. Only the first '-' is erased, so 'veilmark-cli - -' leaves one behind and is
        // refused as a combination.
        line.paths.erase(std::find(line.paths.begin(), line.paths.end(), "-"));
        if (!line.paths.empty()) {
            return BadUsage("'-' cannot be combined with other paths");
        }
        if (line.outputDir) {
            return BadUsage("'-' writes to standard output; '--output-dir' does not apply");
        }
        if (line.report) {
            return BadUsage("'-' writes to standard output; '--report' does not apply");
        }
        // Among the masking cases, only this branch changes the action; a run over files keeps the
        // default MaskFiles.
        line.action = Action::MaskStandardInput;
    } else if (line.paths.empty()) {
        return BadUsage("No files added.");
    }
    return line;
}

// A single string literal, so the pointer stays valid for the whole process.
const char* UsageText() {
    return "Usage: veilmark-cli [--short] [--output-dir DIR] [--jobs N] [--quiet] PATH...\n"
           "       veilmark-cli [--short] -\n"
           "       veilmark-cli [--extended] [--report FILE] [OPTION]... PATH...\n"
           "       veilmark-cli --check [--short] [--list] [--report FILE] [--quiet] PATH...\n"
           "       veilmark-cli --help | --version\n"
           "\n"
           "Masks the e-mail addresses in text files. The masked copy of each PATH is\n"
           "written beside it, or into DIR, as NAME_Anonymized.EXT; the input is never\n"
           "changed. A folder PATH adds every file of its tree except the earlier results\n"
           "in it; with DIR, each file's result keeps its place in the tree below DIR.\n"
           "With '-', standard input is masked to standard output in its own format.\n"
           "\n"
           "  --short            keep the first character and the domain (j...@mails.com)\n"
           "                     instead of the full mask (xxxx@xxxxx.com)\n"
           "  --extended         mask as well addresses that the fixed pattern leaves:\n"
           "                     \"+\" and the other dot-atom characters inside a local\n"
           "                     part, letters beyond ASCII (ann+tag@x.org, josé@exämple.de)\n"
           "  --output-dir DIR   write the masked copies below the existing folder DIR\n"
           "  --check            write nothing; print each file that holds an address not\n"
           "                     in its masked form (full, or short with --short), with\n"
           "                     its unmasked occurrences and distinct addresses; a folder\n"
           "                     PATH adds every file of its tree, results included\n"
           "  --list             with --check: each file's unmasked addresses, one a line\n"
           "  --report FILE      write a JSON Lines record of every entry to FILE\n"
           "  --jobs N           use up to N cores (default: one per core): N files at a\n"
           "                     time, a large file alone cut among them; reports and\n"
           "                     results still come in the order given\n"
           "  --memory SIZE      keep the address tables of all files within SIZE bytes of\n"
           "                     memory (K, M, G: KiB, MiB, GiB; default: a quarter of the\n"
           "                     machine's memory); past it they continue in an unnamed\n"
           "                     temporary file beside the results (with '-', in TMPDIR)\n"
           "  --quiet            leave out the closing summary\n"
           "  --help             show this help and exit\n"
           "  --version          show the version and exit\n"
           "\n"
           "Exit status: 0 when every file was written (with --check: every file is\n"
           "clean), 1 when any file failed (with --check: holds an unmasked address),\n"
           "2 for bad usage (with --check: also a file that could not be read).\n";
}

}  // namespace veilmark::cli
