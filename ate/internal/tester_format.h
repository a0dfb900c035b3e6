// How one tester writes the generator's lines: the rewriter every line goes through, the text that opens
// and closes each file, and the block written once at the start of the first file.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "ate/generator.h"
#include "ate/internal/text_out.h"
#include "ate/internal/vector_word.h"

namespace torvex::ate {

class TesterFormat {
public:
    virtual ~TesterFormat() = default;
    // Appends the tester's statements for one generator line (without its newline) to `out`; returns
    // the vectors written, which count towards the file's maximum.
    virtual int rewrite_line(std::string_view line, TextOut& out) = 0;
    // The same for `n` vectors in order (the walk's own vectors).
    virtual int rewrite_vectors(const VectorWord* vectors, std::size_t n, TextOut& out) = 0;
    // After the header copy of every file; `file_number` counts from 0.
    virtual void write_opener(int /*file_number*/, TextOut& /*out*/) {}
    // Before a file is closed, at a split or at the end of the run.
    virtual void write_closer(bool /*end_of_run*/, TextOut& /*out*/) {}
    // Once, in the first file after its opener.
    virtual void write_one_time_block(TextOut& /*out*/) {}
};

std::unique_ptr<TesterFormat> make_tester_format(const VectorOptions& options);

}  // namespace torvex::ate
