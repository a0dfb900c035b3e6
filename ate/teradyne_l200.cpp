// Teradyne L200/300: each vector a block that declares the pins whose level changed and the SDO
// expectation, then fires the test; the pin memory carries over splits.
#include "ate/internal/teradyne_l200.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>

#include "ate/internal/rewriting_format.h"
#include "ate/internal/vector_line.h"

namespace torvex::ate {

namespace {

char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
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

    int write_vector(std::string_view v, TextOut& out) {
        // The whole block is put together here and appended at once: a run writes millions of them.
        char block[160];
        char* p = block;
        p = put(p, "!-----------");
        p = std::to_chars(p, block + 32, ++line_number_).ptr;
        *p++ = ':';
        p = put(p, v.substr(0, kVectorColumns));
        p = put(p, "-----------------\n");
        const char sdo = v[kSdoColumn];
        if (sdo == 'H')
            p = put(p, "OH SDO\n");
        else if (sdo == 'L')
            p = put(p, "OL SDO\n");
        else if (memory_sdo_ != sdo)
            p = put(p, "IOX SDO\n");
        struct Pin {
            std::size_t column;
            std::string_view name;
        };
        constexpr std::array<Pin, 4> kOrder{
            {{kSclkColumn, " SCLK "}, {kSdiColumn, " SDI "}, {kModeColumn, " MODE "}, {kIspenColumn, " ISPEN "}}};
        char high[32], low[32];
        char* h = high;
        char* l = low;
        for (const Pin& pin : kOrder) {
            const char level = v[pin.column];
            if (level == memory_[pin.column]) continue;
            const bool is_high = pin.column == kSclkColumn ? level != '0' : level == '1';
            if (is_high)
                h = put(h, pin.name);
            else
                l = put(l, pin.name);
            memory_[pin.column] = level;
        }
        // "MH " and "ML " lists start with one blank of their own before the first pin's.
        if (h != high) p = put(put(put(p, "MH  "), std::string_view(high, static_cast<std::size_t>(h - high))), "\n");
        if (l != low) p = put(put(put(p, "ML  "), std::string_view(low, static_cast<std::size_t>(l - low))), "\n");
        p = put(p, "FTEST;\n");
        out.append(block, static_cast<std::size_t>(p - block));
        memory_sdo_ = sdo;
        count_vector(out);
        return 1;
    }
    void write_wait(std::string_view line, TextOut& out) override {
        const std::string m = std::to_string(static_cast<int>(std::max(wait_ms(line), 1.0)));
        out += "! Waiting " + m + " ms\nML SCLK patc loop " + m + ";\npatc wait 1000;\npatc endloop;\n";
        memory_[kSclkColumn] = '0';
        out += "!" + std::string(line) + "\n\n";
    }

private:
    long line_number_ = 0;
    std::array<char, 4> memory_{'0', '1', '0', '0'};  // ISPEN, MODE, SCLK, SDI as declared at the start
    char memory_sdo_ = 'X';
};

}  // namespace

std::unique_ptr<TesterFormat> make_teradyne_l200_format() {
    return std::make_unique<TeradyneL200Format>();
}

}  // namespace torvex::ate
