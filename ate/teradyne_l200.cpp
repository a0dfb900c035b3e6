// Teradyne L200/300: each vector a block that declares the pins whose level changed and the SDO
// expectation, then fires the test; the pin memory carries over splits.
#include "ate/internal/teradyne_l200.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "ate/internal/decimal_count.h"
#include "ate/internal/rewriting_format.h"
#include "ate/internal/vector_line.h"
#include "ate/internal/vector_word.h"

namespace torvex::ate {

namespace {

// The four pins in the order a block declares them, each with its name as a list writes it.
struct Pin {
    std::size_t column;
    std::string_view name;
};
constexpr std::array<Pin, 4> kOrder{
    {{kSclkColumn, " SCLK "}, {kSdiColumn, " SDI "}, {kModeColumn, " MODE "}, {kIspenColumn, " ISPEN "}}};

// An "MH " or "ML " line for each set of pins (bit k: kOrder[k]), kept in a fixed width so that it is
// copied whole; the lists start with one blank of their own before the first pin's.
struct PinLine {
    static constexpr std::size_t kWidth = 32;
    std::array<char, kWidth> text{};
    std::size_t size = 0;
};
constexpr std::array<PinLine, 16> pin_lines(std::string_view lead) {
    std::array<PinLine, 16> lines{};
    for (std::size_t set = 1; set < lines.size(); ++set) {
        PinLine& line = lines[set];
        const auto add = [&line](std::string_view text) {
            for (const char c : text) line.text[line.size++] = c;
        };
        add(lead);
        for (std::size_t k = 0; k < kOrder.size(); ++k)
            if ((set >> k & 1u) != 0) add(kOrder[k].name);
        add("\n");
    }
    return lines;
}
constexpr std::array<PinLine, 16> kHighLines = pin_lines("MH  ");
constexpr std::array<PinLine, 16> kLowLines = pin_lines("ML  ");

template <std::size_t N>
char* put(char* at, const char (&text)[N]) {
    std::memcpy(at, text, N - 1);
    return at + (N - 1);
}
char* put(char* at, const PinLine& line) {
    std::memcpy(at, line.text.data(), PinLine::kWidth);
    return at + line.size;
}

class TeradyneL200Format final : public DirectRewriting<TeradyneL200Format> {
public:
    TeradyneL200Format() : DirectRewriting('!') {}
    void write_opener(int file_number, TextOut& out) override {
        const std::string n = std::to_string(file_number + 1);
        out += "%DECLARATION SECTION\n\tGLOBAL PROCEDURE ISPTEST" + n + ";\n%CODE SECTION\nENTRY ISPTEST" + n +
               ";\nLOAD;\n";
    }
    void write_closer(bool, TextOut& out) override { out += "patc stop;\nburst;\nreturn;\n"; }
    void write_one_time_block(TextOut& out) override { out += "IOX SDO\nMH MODE\nML ISPEN SDI SCLK\nFTEST;\n"; }

    struct State {
        Carry carry;
        DecimalCount line_number;
        VectorWord memory = vector_word('0', '1', '0', '0', 0);  // ISPEN, MODE, SCLK, SDI as declared at the start
        char memory_sdo = 'X';
    };
    State state;
    // Three blocks (a vector and the two of its clock return), each at most: its header line, an SDO line,
    // an "MH" and an "ML" line and "FTEST;", scratch included.
    static constexpr std::size_t most_per_vector() {
        return 3 * (12 + DecimalCount::kMostPut + 1 + 8 + 18 + 8 + 2 * PinLine::kWidth + 7);
    }

    [[gnu::always_inline]] static int write_vector_if(State& s, VectorWord v, char*& at, int keep) {
        return keep != 0 ? write_vector(s, v, at) : 0;
    }
    // A block: a comment line with the vector's number and columns, the SDO expectation when it is one or
    // changed, the pins whose level changed (high ones, then low ones), then the test.
    [[gnu::always_inline]] static int write_vector(State& s, VectorWord v, char*& at) {
        char* p = put(at, "!-----------");
        s.line_number.increment();
        p = s.line_number.put(p);
        *p = ':';
        p = put_word(p + 1, v, kVectorColumns);
        p = put(p, "-----------------\n");
        const char sdo = column_of(v, kSdoColumn);
        if (sdo == 'H')
            p = put(p, "OH SDO\n");
        else if (sdo == 'L')
            p = put(p, "OL SDO\n");
        else if (s.memory_sdo != sdo)
            p = put(p, "IOX SDO\n");
        unsigned high = 0, low = 0;
        for (std::size_t k = 0; k < kOrder.size(); ++k) {
            const std::size_t column = kOrder[k].column;
            const char level = column_of(v, column);
            if (level == column_of(s.memory, column)) continue;
            const bool is_high = column == kSclkColumn ? level != '0' : level == '1';
            (is_high ? high : low) |= 1u << k;
        }
        if (high != 0) p = put(p, kHighLines[high]);
        if (low != 0) p = put(p, kLowLines[low]);
        at = put(p, "FTEST;\n");
        s.memory = v & ~column_mask(kSdoColumn);
        s.memory_sdo = sdo;
        return 1;
    }

protected:
    void write_wait(std::string_view line, TextOut& out) override {
        const std::string m = std::to_string(static_cast<int>(std::max(wait_ms(line), 1.0)));
        out += "! Waiting " + m + " ms\nML SCLK patc loop " + m + ";\npatc wait 1000;\npatc endloop;\n";
        state.memory = with_column(state.memory, kSclkColumn, '0');
        out += "!" + std::string(line) + "\n\n";
    }
};

}  // namespace

std::unique_ptr<TesterFormat> make_teradyne_l200_format() {
    return std::make_unique<TeradyneL200Format>();
}

}  // namespace torvex::ate
