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
    int rewrite_vector(std::string_view v, TextOut& out) override {
        char* at = out.extend(kVectorColumns + 1);
        for (std::size_t c = 0; c < kVectorColumns; ++c) at[c] = v[c];
        at[kVectorColumns] = '\n';
        return 1;
    }
    int rewrite_vectors(const Vector* vectors, std::size_t n, TextOut& out) override {
        char* at = out.extend(n * (kVectorColumns + 1));
        for (std::size_t k = 0; k < n; ++k, at += kVectorColumns + 1) {
            for (std::size_t c = 0; c < kVectorColumns; ++c) at[c] = vectors[k][c];
            at[kVectorColumns] = '\n';
        }
        return static_cast<int>(n);
    }
    int rewrite_line(std::string_view line, TextOut& out) override {
        if (line.size() == kVectorColumns && line_class(line) == LineClass::vector) return rewrite_vector(line, out);
        out.append(line);
        out += '\n';
        return line_class(line) == LineClass::vector ? 1 : 0;
    }
};

// A clock vector as its low and high halves: the low half carries the expectation of the clock before.
// `table` translates each character (the identity, or Teradyne 1800's pin levels).
template <class Format>
class ClockSplittingFormat : public DirectRewriting<Format> {
public:
    using Table = std::array<char, 256>;
    ClockSplittingFormat(char comment, const Table& table) : DirectRewriting<Format>(comment), table_(table) {}
    int write_vector(std::string_view v, TextOut& out) {
        Format& f = *static_cast<Format*>(this);
        const char t[5] = {tr(v[0]), tr(v[1]), tr(v[2]), tr(v[3]), tr(v[4])};
        if (v[0] != 'C' && v[1] != 'C' && v[2] != 'C' && v[3] != 'C' && v[4] != 'C') {
            f.write_one(t, out);
            return 1;
        }
        const char low[5] = {t[0], t[1], tr('0'), t[3], this->pending_ ? this->pending_sdo_ : 'X'};
        const char high[5] = {t[0], t[1], tr('1'), t[3], 'X'};
        f.write_one(low, out);
        f.write_one(high, out);
        this->pending_ = t[kSdoColumn] != 'X';
        this->pending_sdo_ = t[kSdoColumn];
        return 2;
    }

private:
    char tr(char c) const { return table_[static_cast<unsigned char>(c)]; }
    const Table& table_;
};

constexpr std::array<char, 256> identity_table() {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = static_cast<char>(c);
    return t;
}
constexpr std::array<char, 256> kSame = identity_table();

// Teradyne 1800 levels: "0" L, "1" H, expected high U, expected low D; "C" and "X" stay.
constexpr std::array<char, 256> teradyne_table() {
    std::array<char, 256> t = identity_table();
    t['0'] = 'L', t['1'] = 'H', t['H'] = 'U', t['L'] = 'D';
    return t;
}
constexpr std::array<char, 256> kTeradyneLevels = teradyne_table();

class HpFormat final : public ClockSplittingFormat<HpFormat> {
public:
    HpFormat(bool hp3065, double cycle_us) : ClockSplittingFormat('!', kSame), hp3065_(hp3065), cycle_us_(cycle_us) {}
    void write_opener(int, TextOut& out) override { out += "unit \"u" + std::to_string(unit_++) + "\"\npcf \n"; }
    void write_closer(bool, TextOut& out) override { out += "end pcf\nend unit\n"; }
    // One tester vector from five translated characters.
    void write_one(const char (&v)[5], TextOut& out) {
        char* at = out.extend(8);
        at[0] = '"';
        for (std::size_t c = 0; c < kVectorColumns; ++c) at[1 + c] = v[c];
        at[6] = '"', at[7] = '\n';
        count_vector(out);
    }

protected:
    std::string_view numbering_prefix() const override { return "!"; }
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

class GenRadFormat final : public DirectRewriting<GenRadFormat> {
public:
    GenRadFormat() : DirectRewriting('+') {}
    void write_closer(bool, TextOut& out) override { out += "+end unit\n"; }

    int write_vector(std::string_view v, TextOut& out) {
        const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        char* at = out.extend(kVectorColumns + 1);
        for (std::size_t c = 0; c < kVectorColumns; ++c) at[c] = upper(v[c]);
        at[kVectorColumns] = '\n';
        count_vector(out);
        return 1;
    }
    void write_wait(std::string_view line, TextOut& out) override {
        out += '+';
        out += line.substr(std::min<std::size_t>(3, line.size()));
        out += '\n';
    }
};

class Teradyne1800Format final : public ClockSplittingFormat<Teradyne1800Format> {
public:
    Teradyne1800Format() : ClockSplittingFormat('\'', kTeradyneLevels) {}
    void write_opener(int, TextOut& out) override { out += "Vector;\nBegin Set;\n"; }
    void write_closer(bool end_of_run, TextOut& out) override {
        out += end_of_run ? "end set;\nend vector;\n" : "End set;\nEnd Vector;\n";
    }
    void write_one(const char (&v)[5], TextOut& out) {
        char* at = out.extend(9);
        at[0] = 'L', at[1] = 'L';  // the delay one-shot pins held low
        for (std::size_t c = 0; c < kVectorColumns; ++c) at[2 + c] = v[c];
        at[7] = ';', at[8] = '\n';
        count_vector(out);
    }

protected:
    std::string_view numbering_prefix() const override { return "'"; }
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
    std::unique_ptr<TesterFormat> format = make_tester_format(options);
    TextOut out;
    for (const std::string& line : lines) format->rewrite_line(line, out);
    return std::string(out.view());
}

}  // namespace torvex::ate
