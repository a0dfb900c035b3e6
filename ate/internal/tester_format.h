// How one tester writes the generator's lines: the rewriter every line goes through, the text that opens
// and closes each file, and the block written once at the start of the first file.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ate/generator.h"

namespace torvex::ate {

class TesterFormat {
public:
    virtual ~TesterFormat() = default;
    // Appends the tester's statements for one generator line (without its newline) to `out`; returns
    // the vectors written, which count towards the file's maximum.
    virtual int rewrite_line(std::string_view line, std::string& out) = 0;
    // After the header copy of every file; `file_number` counts from 0.
    virtual void write_opener(int /*file_number*/, std::string& /*out*/) {}
    // Before a file is closed, at a split or at the end of the run.
    virtual void write_closer(bool /*end_of_run*/, std::string& /*out*/) {}
    // Once, in the first file after its opener.
    virtual void write_one_time_block(std::string& /*out*/) {}
};

std::unique_ptr<TesterFormat> make_tester_format(const VectorOptions& options);

}  // namespace torvex::ate
