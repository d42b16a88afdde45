#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "files/file_state.h"
#include "run/output_check.h"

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
            AddInput(inputPath, state->identity);
        }
    }
    // The same, the file the path leads to known already.
    void AddInput(const std::string& inputPath, FileIdentity identity) {
        inputs_.try_emplace(identity, inputPath);
    }

    // Throws when the output of place is a result of this run written from another input, or the
    // input of an earlier entry. The same input listed again writes its result again. An input
    // that cannot be looked at fails at reading, with the system's reason.
    void EnsureNotClaimed(const OutputPlace& place, const std::string& output) const {
        if (!place.existing || !place.input) {
            return;
        }
        const FileIdentity existing = place.existing->identity;
        const auto written = results_.find(existing);
        if (written != results_.end() && *place.input != written->second.input) {
            throw std::runtime_error("cannot write file " + output +
                                     ": the result would replace the one just written from " +
                                     written->second.path);
        }
        const auto read = inputs_.find(existing);
        if (read != inputs_.end() && *place.input != existing) {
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
