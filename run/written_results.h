#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "files/file_state.h"

namespace veilmark {

// The results this run has written and the inputs it has read, by the file each one is, so that
// no entry's result takes the place of another's result or input: two inputs of one name from two
// folders meet in one output folder, and a listed earlier result is an input like any other.
class WrittenResults {
public:
    void Add(FileIdentity result, FileIdentity input, const std::string& inputPath) {
        results_[result] = Source{input, inputPath};
    }

    // An entry's input, read or not: its place is the user's, whatever became of the entry.
    void AddInput(const std::string& inputPath) {
        if (const std::optional<FileState> state = StateOfPath(inputPath)) {
            inputs_.try_emplace(state->identity, inputPath);
        }
    }

    // Throws when output is a result of this run written from another input, or the input of an
    // earlier entry. The same input listed again writes its result again.
    void EnsureNotClaimed(const std::string& input, const std::string& output) const {
        if (results_.empty() && inputs_.empty()) {
            return;
        }
        const std::optional<FileState> existing = StateOfPath(output);
        if (!existing) {
            return;
        }
        // An input that cannot be looked at fails at reading, with the system's reason.
        const std::optional<FileState> source = StateOfPath(input);
        if (!source) {
            return;
        }
        const auto written = results_.find(existing->identity);
        if (written != results_.end() && source->identity != written->second.input) {
            throw std::runtime_error("cannot write file " + output +
                                     ": the result would replace the one just written from " +
                                     written->second.path);
        }
        const auto read = inputs_.find(existing->identity);
        if (read != inputs_.end() && source->identity != existing->identity) {
            throw std::runtime_error("cannot write file " + output + ": the result would replace " +
                                     read->second + ", an input of this run");
        }
    }

private:
    struct Source {
        FileIdentity input;
        std::string path;
    };
    std::map<FileIdentity, Source> results_;
    std::map<FileIdentity, std::string> inputs_;
};

}  // namespace veilmark
