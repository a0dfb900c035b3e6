// The files of one generation run: one open at a time, written beside its final name and put in place
// when it is closed whole; every generated line goes through emit_line and the tester's rewriter.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "ate/generator.h"
#include "ate/internal/chunk_writer.h"
#include "ate/internal/tester_format.h"
#include "ate/internal/vector_line.h"
#include "ate/internal/vector_word.h"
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
            emit_vector(vector_word(line));
        else
            emit_other_line(line);
    }
    // A vector, column by column. Vectors gather in a batch that the tester rewrites in one go; anything
    // else written, and the counts, take the batch first.
    void emit_vector(VectorWord v) {
        if (batched_ == kBatch) drain();
        batch_[batched_++] = v;
    }
    // `n` vectors in order, as emit_vector takes them one by one.
    void emit_vectors(const VectorWord* vectors, std::size_t n) {
        while (n > 0) {
            if (batched_ == kBatch) drain();
            const std::size_t count = std::min(n, kBatch - batched_);
            std::memcpy(batch_.data() + batched_, vectors, count * sizeof(VectorWord));
            batched_ += count, vectors += count, n -= count;
        }
    }
    void emit_vector(char ispen, char mode, char sclk, char sdi, char sdo) {
        emit_vector(vector_word(ispen, mode, sclk, sdi, sdo));
    }
    // Text written to the file as it is (header copies, tester blocks).
    void write_raw(std::string_view text);
    TextOut& buffer() {
        drain();
        return pending_;
    }

    std::int32_t per_file_count() {
        drain();
        return per_file_;
    }
    std::int64_t total_vectors() const { return total_ + static_cast<std::int64_t>(batched_); }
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
    void drain() {
        if (batched_ == 0) return;
        total_ += static_cast<std::int64_t>(batched_);
        per_file_ += format_.rewrite_vectors(batch_.data(), batched_, pending_);
        batched_ = 0;
        flush_if_large();
    }
    void emit_other_line(std::string_view line);
    static constexpr std::size_t kBatch = 256;
    std::array<VectorWord, kBatch> batch_{};
    std::size_t batched_ = 0;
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
