/*
 * Gathers output text in pending_ and passes it to writer_, one numbered file after another.
 * open_next must precede flush and close_current, which use the file it begins; close_current adds
 * the closer and commits. A failed begin or commit leaves its reason in problem_.
 */
#include "ate/internal/vector_output.h"

#include "ate/internal/vector_line.h"

namespace torvex::ate {

VectorOutput::VectorOutput(const VectorOptions& /*options*/, const OutputNaming& naming, TesterFormat& format)
    : naming_(naming), format_(format) {}

EngineResult VectorOutput::open_next() {
    ++number_;
    per_file_ = 0;
    pending_.clear();
    auto begun = files::FileReplacement::begin(naming_(number_));
    if (!begun) {
        problem_ = begun.error();
        return result::kOutputFileError;
    }
    file_.emplace(std::move(*begun));
    return result::kOk;
}

EngineResult VectorOutput::close_current(bool end_of_run) {
    drain();
    format_.write_closer(end_of_run, pending_);
    // Text handed to writer_ earlier must reach the file before the closer is written directly
    // behind it.
    writer_.wait();
    file_->out().write(pending_.view().data(), static_cast<std::streamsize>(pending_.size()));
    pending_.clear();
    auto committed = file_->commit();
    file_.reset();
    if (!committed) {
        problem_ = committed.error();
        return result::kOutputFileError;
    }
    ++files_done_;
    return result::kOk;
}

void VectorOutput::emit_other_line(std::string_view line) {
    drain();
    // total_ counts input vectors across files, while per_file_ adds what rewrite_line returns and
    // restarts with each file.
    if (line_class(line) == LineClass::vector) ++total_;
    per_file_ += format_.rewrite_line(line, pending_);
    flush_if_large();
}

void VectorOutput::write_raw(std::string_view text) {
    drain();
    pending_ += text;
    flush_if_large();
}

void VectorOutput::flush() {
    writer_.write(*file_, pending_);
}

}  // namespace torvex::ate
