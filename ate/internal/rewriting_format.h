// What the five tester formats share: the line classes, the clock-return insertion before a vector that
// changes MODE or SDI after a clock, and the vector numbering.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "ate/internal/decimal_count.h"
#include "ate/internal/tester_format.h"
#include "ate/internal/vector_line.h"
#include "ate/internal/vector_word.h"

namespace torvex::ate {

class RewritingFormat : public TesterFormat {
public:
    explicit RewritingFormat(char comment) : comment_(comment) {}
    int rewrite_line(std::string_view line, TextOut& out) final;

    // What one vector leaves for the next: the vector itself (for the clock return), the SDO expectation
    // a split clock carries to the next clock vector, and the count of tester vectors.
    struct Carry {
        VectorWord previous = vector_word('1', '0', '0', '0', 'X');
        bool pending = false;
        char pending_sdo = 'X';
        int until_numbering = 10;  // vectors left to the next multiple of 10
        DecimalCount tenths;       // multiples of 10 reached
    };

    // Counts a written tester vector (`kept` 1; 0 counts none); a format that notes every tenth (HP and
    // Teradyne 1800, `prefix` not 0) writes "<prefix> Vector <n>" at `at` then. Returns the end of what it
    // wrote (DecimalCount::put's scratch past it).
    [[gnu::always_inline]] static char* count_vector(Carry& carry, char prefix, char* at, int kept = 1) {
        carry.until_numbering -= kept;
        if (carry.until_numbering != 0) return at;
        carry.until_numbering = 10;
        carry.tenths.increment();
        if (prefix == 0) return at;
        *at = prefix;
        std::memcpy(at + 1, " Vector ", 8);
        at = carry.tenths.put(at + 9);
        at[0] = '0', at[1] = '\n';
        return at + 2;
    }
    // The most count_vector writes, scratch included.
    static constexpr std::size_t kMostNumbering = 9 + DecimalCount::kMostPut + 2;

protected:
    virtual void write_wait(std::string_view line, TextOut& out) = 0;
    virtual void write_comment(std::string_view line, TextOut& out);
    // A wait's length in milliseconds (the number after the eighth character, "u" marking microseconds).
    static double wait_ms(std::string_view line);

    char comment_;
};

// A format whose vectors are written by the static `Format::write_vector(state, vector, at)` (and
// `Format::write_vector_if(state, vector, at, keep)`, which writes the vector only when `keep` is 1, not 0),
// called
// directly (not through a virtual call) on a copy of `Format::state` held in locals for a batch: the
// rewriter runs once for every vector of a run, and stores into the text could alias the members. It
// writes at most `Format::most_per_vector()` characters (scratch included) for a vector of the walk and
// the clock-return vectors before it.
// `value` as the optimizer cannot see through: what is made of it stays arithmetic (a 0 or 1 times a
// length) instead of becoming a branch on the random data it came from.
[[gnu::always_inline]] inline int opaque(int value) {
    asm("" : "+r"(value));
    return value;
}

template <class Format>
class DirectRewriting : public RewritingFormat {
public:
    using RewritingFormat::RewritingFormat;
    int rewrite_vectors(const VectorWord* vectors, std::size_t n, TextOut& out) final {
        Format& format = static_cast<Format&>(*this);
        typename Format::State state = format.state;
        char* at = out.reserve(n * Format::most_per_vector());
        int written = 0;
        for (std::size_t k = 0; k < n; ++k) written += with_clock_return(state, vectors[k], at);
        out.commit(at);
        format.state = state;
        return written;
    }

private:
    // Before `v`, SCLK returns low when MODE or SDI changes after a clock; returns the tester vectors
    // written. Whether SDI changes is as random as the fuse maps, so the two vectors of the return are
    // handed over in any case, with whether to keep them, for the format to write without a branch.
    template <class State>
    [[gnu::always_inline]] static int with_clock_return(State& state, VectorWord v, char*& at) {
        Carry& carry = state.carry;
        const VectorWord p = carry.previous;
        const char sclk = column_of(p, kSclkColumn);
        const bool moved = ((v ^ p) & (column_mask(kModeColumn) | column_mask(kSdiColumn))) != 0;
        const int back = opaque(((sclk == 'C') | (sclk == '1')) & moved);
        const VectorWord compare = with_column(p, kSclkColumn, '0');
        int written = Format::write_vector_if(state, with_column(compare, kSdoColumn, 'X'), at, back);
        written += Format::write_vector_if(state, compare, at, back & (column_of(p, kSdoColumn) != 'X'));
        carry.pending = carry.pending & (back == 0);
        carry.previous = v;
        return written + Format::write_vector(state, v, at);
    }
};

}  // namespace torvex::ate
