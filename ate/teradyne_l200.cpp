// Teradyne L200/300: each vector a block that declares the pins whose level changed and the SDO
// expectation, then fires the test; the pin memory carries over splits.
#include "ate/internal/teradyne_l200.h"

#include <algorithm>
#include <array>
#include <string>

#include "ate/internal/rewriting_format.h"
#include "ate/vector_line.h"

namespace torvex::ate {

namespace {

class TeradyneL200Format : public RewritingFormat {
public:
    TeradyneL200Format() : RewritingFormat('!') {}
    void write_opener(int file_number, std::string& out) override {
        const std::string n = std::to_string(file_number + 1);
        out += "%DECLARATION SECTION\n\tGLOBAL PROCEDURE ISPTEST" + n + ";\n%CODE SECTION\nENTRY ISPTEST" + n +
               ";\nLOAD;\n";
    }
    void write_closer(bool, std::string& out) override { out += "patc stop;\nburst;\nreturn;\n"; }
    void write_one_time_block(std::string& out) override { out += "IOX SDO\nMH MODE\nML ISPEN SDI SCLK\nFTEST;\n"; }

protected:
    int write_vector(std::string_view v, std::string& out) override {
        out += "!-----------" + std::to_string(++line_number_) + ":" + std::string(v) + "-----------------\n";
        const char sdo = v[kSdoColumn];
        if (sdo == 'H')
            out += "OH SDO\n";
        else if (sdo == 'L')
            out += "OL SDO\n";
        else if (memory_sdo_ != sdo)
            out += "IOX SDO\n";
        struct Pin {
            std::size_t column;
            std::string_view name;
        };
        constexpr std::array<Pin, 4> kOrder{
            {{kSclkColumn, " SCLK "}, {kSdiColumn, " SDI "}, {kModeColumn, " MODE "}, {kIspenColumn, " ISPEN "}}};
        std::string high = " ", low = " ";
        for (const Pin& pin : kOrder) {
            const char level = v[pin.column];
            if (level == memory_[pin.column]) continue;
            const bool is_high = pin.column == kSclkColumn ? level != '0' : level == '1';
            (is_high ? high : low) += pin.name;
            memory_[pin.column] = level;
        }
        if (high.size() > 1) out += "MH " + high + "\n";
        if (low.size() > 1) out += "ML " + low + "\n";
        out += "FTEST;\n";
        memory_sdo_ = sdo;
        count_vector(out);
        return 1;
    }
    void write_wait(std::string_view line, std::string& out) override {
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
