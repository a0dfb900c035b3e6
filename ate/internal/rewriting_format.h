// What the five tester formats share: the line classes, the clock-return insertion before a vector that
// changes MODE or SDI after a clock, and the vector numbering.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "ate/internal/tester_format.h"
#include "ate/internal/vector_line.h"

namespace torvex::ate {

class RewritingFormat : public TesterFormat {
public:
    explicit RewritingFormat(char comment) : comment_(comment) {}
    int rewrite_line(std::string_view line, TextOut& out) final;

protected:
    // Before `line` (a vector), SCLK returns low when MODE or SDI changes after a clock; each vector goes
    // to `write` (five characters), which returns the tester vectors it made.
    template <class Write>
    int with_clock_return(std::string_view line, Write&& write) {
        const std::array<char, 5>& p = previous_;
        int written = 0;
        const bool after_clock = p[kSclkColumn] == 'C' || p[kSclkColumn] == '1';
        if (after_clock && (line[kModeColumn] != p[kModeColumn] || line[kSdiColumn] != p[kSdiColumn])) {
            const char low[5] = {p[kIspenColumn], p[kModeColumn], '0', p[kSdiColumn], 'X'};
            written += write(std::string_view(low, 5));
            if (p[kSdoColumn] != 'X') {
                const char compare[5] = {p[kIspenColumn], p[kModeColumn], '0', p[kSdiColumn], p[kSdoColumn]};
                written += write(std::string_view(compare, 5));
            }
            pending_ = false;
        }
        std::memcpy(previous_.data(), line.data(), kVectorColumns);
        return written + write(line.substr(0, kVectorColumns));
    }
    virtual void write_wait(std::string_view line, TextOut& out) = 0;
    virtual void write_comment(std::string_view line, TextOut& out);
    // Counts a written tester vector; HP and Teradyne 1800 note every tenth.
    void count_vector(TextOut& out) {
        ++vector_number_;
        if (--until_numbering_ == 0) {
            until_numbering_ = 10;
            write_numbering(out);
        }
    }
    virtual std::string_view numbering_prefix() const { return {}; }
    // A wait's length in milliseconds (the number after the eighth character, "u" marking microseconds).
    static double wait_ms(std::string_view line);

    char comment_;
    long vector_number_ = 0;
    int until_numbering_ = 10;  // vectors left to the next multiple of 10
    bool pending_ = false;      // an SDO expectation carried to the next clock vector
    char pending_sdo_ = 'X';

private:
    void write_numbering(TextOut& out);
    std::array<char, 5> previous_{'1', '0', '0', '0', 'X'};
};

// A format whose vectors are written by `Format::write_vector`, called directly (not through a virtual
// call): the rewriter runs once for every vector of a run.
template <class Format>
class DirectRewriting : public RewritingFormat {
public:
    using RewritingFormat::RewritingFormat;
    int rewrite_vector(std::string_view v, TextOut& out) final {
        return with_clock_return(v,
                                 [&](std::string_view x) { return static_cast<Format*>(this)->write_vector(x, out); });
    }
    int rewrite_vectors(const Vector* vectors, std::size_t n, TextOut& out) final {
        int written = 0;
        for (std::size_t k = 0; k < n; ++k) written += rewrite_vector(std::string_view(vectors[k].data(), 5), out);
        return written;
    }
};

}  // namespace torvex::ate
