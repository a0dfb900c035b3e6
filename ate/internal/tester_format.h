// How one tester writes the generator's lines: the rewriter every line goes through, the text that opens
// and closes each file, and the block written once at the start of the first file.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "ate/generator.h"
#include "ate/internal/text_out.h"

namespace torvex::ate {

// One vector's five columns: ISPEN, MODE, SCLK, SDI, SDO.
using Vector = std::array<char, 5>;

class TesterFormat {
public:
    virtual ~TesterFormat() = default;
    // Appends the tester's statements for one generator line (without its newline) to `out`; returns
    // the vectors written, which count towards the file's maximum.
    virtual int rewrite_line(std::string_view line, TextOut& out) = 0;
    // The same for a line known to be a vector of five characters (the walk's own vectors).
    virtual int rewrite_vector(std::string_view vector, TextOut& out) { return rewrite_line(vector, out); }
    // The same for `n` vectors in order.
    virtual int rewrite_vectors(const Vector* vectors, std::size_t n, TextOut& out) {
        int written = 0;
        for (std::size_t k = 0; k < n; ++k) written += rewrite_vector(std::string_view(vectors[k].data(), 5), out);
        return written;
    }
    // After the header copy of every file; `file_number` counts from 0.
    virtual void write_opener(int /*file_number*/, TextOut& /*out*/) {}
    // Before a file is closed, at a split or at the end of the run.
    virtual void write_closer(bool /*end_of_run*/, TextOut& /*out*/) {}
    // Once, in the first file after its opener.
    virtual void write_one_time_block(TextOut& /*out*/) {}
};

std::unique_ptr<TesterFormat> make_tester_format(const VectorOptions& options);

}  // namespace torvex::ate
