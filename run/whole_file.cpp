#include "run/whole_file.h"

namespace veilmark {
namespace {

// Read and write for all, less the umask, as any new file of the user's.
constexpr unsigned kNewFileMode = 0666;

}  // namespace

WholeFileWriter::WholeFileWriter(std::string path)
    : pending_(path, kNewFileMode),
      writer_(std::make_unique<TextWriter>(
          AdoptedDescriptor{pending_.OpenForWriting().Release(), std::move(path)},
          TextFormat::Ansi)) {}

void WholeFileWriter::Write(std::string_view bytes) {
    writer_->Write(bytes);
}

void WholeFileWriter::Commit() {
    writer_->Close();
    writer_.reset();
    pending_.Place();
}

}  // namespace veilmark
