// The rewriters, openers and closers of the HP3070, HP3065, GenRad and Teradyne 1800 testers, and the
// zanPATTERN pass-through.
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ate/internal/rewriting_format.h"
#include "ate/internal/teradyne_l200.h"
#include "ate/internal/tester_lines.h"
#include "ate/internal/vector_line.h"

namespace torvex::ate {

namespace {

class ZanPatternFormat : public TesterFormat {
public:
    int rewrite_vectors(const VectorWord* vectors, std::size_t n, TextOut& out) override {
        char* at = out.reserve(n * (kVectorColumns + 1) + 2);
        for (std::size_t k = 0; k < n; ++k) at = put_word(at, vectors[k] | at_column(kVectorColumns, '\n'), 6);
        out.commit(at);
        return static_cast<int>(n);
    }
    int rewrite_line(std::string_view line, TextOut& out) override {
        if (line.size() == kVectorColumns && line_class(line) == LineClass::vector) {
            const VectorWord vector = vector_word(line);
            return rewrite_vectors(&vector, 1, out);
        }
        out.append(line);
        out += '\n';
        return line_class(line) == LineClass::vector ? 1 : 0;
    }
};

// A clock vector as its low and high halves: the low half carries the expectation of the clock before.
// `Format::levels` translates each column (HP keeps the characters, Teradyne 1800 gives pin levels) and
// `Format::put` writes one tester vector (at most kMostPut characters, scratch included); every tenth
// is numbered with `Format::kNumbering`.
template <class Format>
class ClockSplittingFormat : public DirectRewriting<Format> {
public:
    using DirectRewriting<Format>::DirectRewriting;
    struct State {
        RewritingFormat::Carry carry;
    };
    State state;
    // Three vectors of the walk (a vector and the two of its clock return), each split in two.
    static constexpr std::size_t most_per_vector() { return 6 * (Format::kMostPut + RewritingFormat::kMostNumbering); }

    // A vector without a clock is written in any case, and the text goes on past it only when `keep`.
    [[gnu::always_inline]] static int write_vector_if(State& s, VectorWord v, char*& at, int keep) {
        if (any_column_is(v, 'C')) return keep != 0 ? write_vector(s, v, at) : 0;
        char* const end = Format::put(at, Format::levels(v));
        at = RewritingFormat::count_vector(s.carry, Format::kNumbering, at + keep * (end - at), keep);
        return keep;
    }
    [[gnu::always_inline]] static int write_vector(State& s, VectorWord v, char*& at) {
        const VectorWord t = Format::levels(v);
        if (!any_column_is(v, 'C')) {
            at = RewritingFormat::count_vector(s.carry, Format::kNumbering, Format::put(at, t));
            return 1;
        }
        const VectorWord sdo = at_column(kSdoColumn, s.carry.pending ? s.carry.pending_sdo : 'X');
        const VectorWord kept = t & ~(column_mask(kSclkColumn) | column_mask(kSdoColumn));
        const VectorWord low = kept | at_column(kSclkColumn, Format::level('0')) | sdo;
        const VectorWord high = kept | at_column(kSclkColumn, Format::level('1')) | at_column(kSdoColumn, 'X');
        at = RewritingFormat::count_vector(s.carry, Format::kNumbering, Format::put(at, low));
        at = RewritingFormat::count_vector(s.carry, Format::kNumbering, Format::put(at, high));
        s.carry.pending = column_of(t, kSdoColumn) != 'X';
        s.carry.pending_sdo = column_of(t, kSdoColumn);
        return 2;
    }
};

// Teradyne 1800 levels: "0" L, "1" H, expected high U, expected low D; "C" and "X" stay.
constexpr std::array<char, 256> teradyne_table() {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = static_cast<char>(c);
    t['0'] = 'L', t['1'] = 'H', t['H'] = 'U', t['L'] = 'D';
    return t;
}
constexpr std::array<char, 256> kTeradyneLevels = teradyne_table();

class HpFormat final : public ClockSplittingFormat<HpFormat> {
public:
    HpFormat(bool hp3065, double cycle_us) : ClockSplittingFormat('!'), hp3065_(hp3065), cycle_us_(cycle_us) {}
    void write_opener(int, TextOut& out) override { out += "unit \"u" + std::to_string(unit_++) + "\"\npcf \n"; }
    void write_closer(bool, TextOut& out) override { out += "end pcf\nend unit\n"; }

    static constexpr char kNumbering = '!';
    static constexpr std::size_t kMostPut = 8;
    static VectorWord levels(VectorWord v) { return v; }
    static constexpr char level(char c) { return c; }
    // "\"" the five columns "\"" and the newline: eight characters, one word.
    static char* put(char* at, VectorWord t) {
        return put_word(at, '"' | t << 8 | std::uint64_t{'"'} << 48 | std::uint64_t{'\n'} << 56, 8);
    }

protected:
    void write_wait(std::string_view line, TextOut& out) override {
        if (!hp3065_) {
            std::string lower(line.substr(std::min<std::size_t>(line.find_first_of("wW"), line.size())));
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            out += "end pcf\n" + lower + "\npcf\n";
            return;
        }
        char delay[96];
        const std::string amount(line.substr(std::min<std::size_t>(8, line.size())));
        std::snprintf(delay, sizeof delay, "! Delay %ss Cycle= %0.3fms\n", amount.c_str(), cycle_us_ * 0.001);
        const double us = static_cast<double>(wait_microseconds(line).value_or(0));
        const long repeats = static_cast<long>(std::floor(us / cycle_us_ + 2));
        out += delay;
        out += "end pcf\nrepeat " + std::to_string(repeats) + " times\nexecute hold_vec\nend repeat\npcf\n";
    }

private:
    bool hp3065_;
    double cycle_us_;
    int unit_ = 0;
};

// The columns upper-cased: a byte from "a" to "z" loses 0x20. Its low seven bits plus 0x80 - "a" reach
// the byte's top bit from "a" on, plus 0x80 - "z" - 1 from past "z" on; a byte with its top bit set is
// no letter.
// The walk's own columns hold no small letter (a byte with bits 6 and 5 both set, 0x60 to 0x7F): those
// words are taken as they are, the test costing far less than the change.
constexpr VectorWord upper_case(VectorWord v) {
    if ((v & (v << 1) & (kEveryByte * 0x40)) == 0) return v;
    const VectorWord low7 = v & (kEveryByte * 0x7F);
    const VectorWord from_a = low7 + kEveryByte * (0x80 - 'a');
    const VectorWord past_z = low7 + kEveryByte * (0x80 - 'z' - 1);
    const VectorWord letters = (from_a ^ past_z) & ~v & (kEveryByte * 0x80);
    return v ^ (letters >> 2);
}

class GenRadFormat final : public DirectRewriting<GenRadFormat> {
public:
    GenRadFormat() : DirectRewriting('+') {}
    void write_closer(bool, TextOut& out) override { out += "+end unit\n"; }

    struct State {
        Carry carry;
    };
    State state;
    static constexpr std::size_t most_per_vector() { return 3 * (kVectorColumns + 1) + 2; }

    [[gnu::always_inline]] static int write_vector_if(State&, VectorWord v, char*& at, int keep) {
        at = put_word(at, upper_case(v) | at_column(kVectorColumns, '\n'),
                      static_cast<std::size_t>(keep) * (kVectorColumns + 1));
        return keep;
    }
    [[gnu::always_inline]] static int write_vector(State& s, VectorWord v, char*& at) {
        return write_vector_if(s, v, at, 1);
    }

protected:
    void write_wait(std::string_view line, TextOut& out) override {
        out += '+';
        out += line.substr(std::min<std::size_t>(3, line.size()));
        out += '\n';
    }
};

class Teradyne1800Format final : public ClockSplittingFormat<Teradyne1800Format> {
public:
    Teradyne1800Format() : ClockSplittingFormat('\'') {}
    void write_opener(int, TextOut& out) override { out += "Vector;\nBegin Set;\n"; }
    void write_closer(bool end_of_run, TextOut& out) override {
        out += end_of_run ? "end set;\nend vector;\n" : "End set;\nEnd Vector;\n";
    }

    static constexpr char kNumbering = '\'';
    static constexpr std::size_t kMostPut = 9;
    static constexpr char level(char c) { return kTeradyneLevels[static_cast<unsigned char>(c)]; }
    // Column by column, written out: the compiler keeps a loop over the columns as a loop.
    static constexpr VectorWord levels(VectorWord v) {
        return at_column(0, level(column_of(v, 0))) | at_column(1, level(column_of(v, 1))) |
               at_column(2, level(column_of(v, 2))) | at_column(3, level(column_of(v, 3))) |
               at_column(4, level(column_of(v, 4)));
    }
    // The delay one-shot pins held low ("LL"), the five levels, ";" and the newline.
    static char* put(char* at, VectorWord t) {
        at = put_word(at, 'L' | std::uint64_t{'L'} << 8 | t << 16 | std::uint64_t{';'} << 56, 8);
        *at = '\n';
        return at + 1;
    }

protected:
    void write_wait(std::string_view line, TextOut& out) override {
        const int m = static_cast<int>(std::max(wait_ms(line), 1.0));
        if (m / 10 > 0)
            out += " 'Waiting " + std::to_string(m) + " milliseconds\n 'Pulse the 10ms delay 1shot\nBegin REPEAT " +
                   std::to_string(m / 10) + ";\nHL----X;\nLL----X;\nEnd REPEAT;\n";
        if (m % 10 > 0)
            out += " 'Pulse the 1ms delay 1shot\nBegin REPEAT " + std::to_string(m % 10) +
                   ";\nLH----X;\nLL----X;\nEnd REPEAT;\n";
    }
};

double hp3065_cycle_us(const std::string& text) {
    const double value = std::strtod(text.c_str(), nullptr);
    // 0 (or text that is no number) means one microsecond; so does a negative time, which has no
    // meaning as a cycle and would make the repeat counts negative.
    return std::isfinite(value) && value > 0 ? value : 1.0;
}

}  // namespace

std::unique_ptr<TesterFormat> make_tester_format(const VectorOptions& options) {
    switch (options.tester) {
        // The HP3070 writes its waits without a cycle time, so the 1.0 has no effect.
        case Tester::hp3070: return std::make_unique<HpFormat>(false, 1.0);
        case Tester::hp3065: return std::make_unique<HpFormat>(true, hp3065_cycle_us(options.hp3065_cycle_us));
        case Tester::genrad: return std::make_unique<GenRadFormat>();
        case Tester::tera1800: return std::make_unique<Teradyne1800Format>();
        case Tester::teral200: return make_teradyne_l200_format();
        case Tester::zanpattern: break;
    }
    return std::make_unique<ZanPatternFormat>();
}

}  // namespace torvex::ate

namespace torvex::ate {

std::string rewrite_lines(const VectorOptions& options, std::span<const std::string> lines) {
    // One format serves all the lines, in order, because a pending SDO expectation passes from one
    // line to the next; each call starts with a new one. Openers and closers are not written here.
    std::unique_ptr<TesterFormat> format = make_tester_format(options);
    TextOut out;
    for (const std::string& line : lines) format->rewrite_line(line, out);
    return std::string(out.view());
}

}  // namespace torvex::ate
