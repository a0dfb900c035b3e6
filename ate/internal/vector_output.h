// The files of one generation run: one open at a time, written beside its final name and put in place
// when it is closed whole; every generated line goes through emit_line and the tester's rewriter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ate/generator.h"
#include "ate/internal/chunk_writer.h"
#include "ate/internal/tester_format.h"
#include "ate/vector_line.h"
#include "files/replace_file.h"

namespace torvex::ate {

class VectorOutput {
public:
    VectorOutput(const VectorOptions& options, const OutputNaming& naming, TesterFormat& format);

    // Opens the next file (numbers count from 0). -23 when it cannot be created.
    EngineResult open_next();
    // The tester's closer, then the file is flushed and renamed into place. -23 when that fails.
    EngineResult close_current(bool end_of_run);
    // A generator line without its newline: rewritten for the tester; a vector counts towards t.
    void emit_line(std::string_view line) {
        if (line.size() == kVectorColumns && (line[0] == '0' || line[0] == '1'))
            emit_vector(line);
        else
            emit_other_line(line);
    }
    // A vector of five characters (the line class is known).
    void emit_vector(std::string_view vector) {
        ++total_;
        per_file_ += format_.rewrite_vector(vector, pending_);
        if (pending_.size() >= kFlushBytes) flush();
    }
    // Text written to the file as it is (header copies, tester blocks).
    void write_raw(std::string_view text);
    TextOut& buffer() { return pending_; }

    std::int32_t per_file_count() const { return per_file_; }
    std::int64_t total_vectors() const { return total_; }
    int files_done() const { return files_done_; }
    int file_number() const { return number_; }
    TesterFormat& format() { return format_; }
    const std::string& problem() const { return problem_; }

private:
    static constexpr std::size_t kFlushBytes = 1u << 18;
    void flush_if_large() {
        if (pending_.size() >= kFlushBytes) flush();
    }
    void flush();
    void emit_other_line(std::string_view line);
    const OutputNaming& naming_;
    TesterFormat& format_;
    std::optional<files::FileReplacement> file_;
    TextOut pending_{2 * kFlushBytes};
    std::string problem_;
    std::int32_t per_file_ = 0;
    std::int64_t total_ = 0;
    int number_ = -1;
    int files_done_ = 0;
    ChunkWriter writer_;  // last: it is done with the file before the members above go
};

}  // namespace torvex::ate
