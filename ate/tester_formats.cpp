// The rewriters, openers and closers of the HP3070, HP3065, GenRad and Teradyne 1800 testers, and the
// zanPATTERN pass-through.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ate/internal/rewriting_format.h"
#include "ate/internal/teradyne_l200.h"
#include "ate/tester_lines.h"
#include "ate/vector_line.h"

namespace torvex::ate {

namespace {

class ZanPatternFormat : public TesterFormat {
public:
    int rewrite_line(std::string_view line, std::string& out) override {
        out += line;
        out += '\n';
        return line_class(line) == LineClass::vector ? 1 : 0;
    }
};

// A clock vector as its low and high halves: the low half carries the expectation of the clock before.
class ClockSplittingFormat : public RewritingFormat {
protected:
    using RewritingFormat::RewritingFormat;
    int write_vector(std::string_view v, std::string& out) override {
        if (v.find('C') == std::string_view::npos) {
            std::string t(v);
            for (char& c : t) c = translate(c);
            write_one(t, out);
            return 1;
        }
        const char sdo = translate(v[kSdoColumn]);
        const std::string low{translate(v[0]), translate(v[1]), translate('0'), translate(v[3]),
                              pending_ ? pending_sdo_ : 'X'};
        const std::string high{translate(v[0]), translate(v[1]), translate('1'), translate(v[3]), 'X'};
        write_one(low, out);
        write_one(high, out);
        pending_ = sdo != 'X';
        pending_sdo_ = sdo;
        return 2;
    }
    virtual char translate(char c) const { return c; }
    // One tester vector from five translated characters.
    virtual void write_one(const std::string& v, std::string& out) = 0;
};

class HpFormat : public ClockSplittingFormat {
public:
    HpFormat(bool hp3065, double cycle_us) : ClockSplittingFormat('!'), hp3065_(hp3065), cycle_us_(cycle_us) {}
    void write_opener(int, std::string& out) override { out += "unit \"u" + std::to_string(unit_++) + "\"\npcf \n"; }
    void write_closer(bool, std::string& out) override { out += "end pcf\nend unit\n"; }

protected:
    std::string_view numbering_prefix() const override { return "!"; }
    void write_one(const std::string& v, std::string& out) override {
        out += "\"" + v + "\"\n";
        count_vector(out);
    }
    void write_wait(std::string_view line, std::string& out) override {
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

class GenRadFormat : public RewritingFormat {
public:
    GenRadFormat() : RewritingFormat('+') {}
    void write_closer(bool, std::string& out) override { out += "+end unit\n"; }

protected:
    int write_vector(std::string_view v, std::string& out) override {
        for (const char c : v) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out += '\n';
        count_vector(out);
        return 1;
    }
    void write_wait(std::string_view line, std::string& out) override {
        out += '+';
        out += line.substr(std::min<std::size_t>(3, line.size()));
        out += '\n';
    }
};

class Teradyne1800Format : public ClockSplittingFormat {
public:
    Teradyne1800Format() : ClockSplittingFormat('\'') {}
    void write_opener(int, std::string& out) override { out += "Vector;\nBegin Set;\n"; }
    void write_closer(bool end_of_run, std::string& out) override {
        out += end_of_run ? "end set;\nend vector;\n" : "End set;\nEnd Vector;\n";
    }

protected:
    std::string_view numbering_prefix() const override { return "'"; }
    char translate(char c) const override {
        switch (c) {
            case '0': return 'L';
            case '1': return 'H';
            case 'H': return 'U';
            case 'L': return 'D';
            default: return c;
        }
    }
    void write_one(const std::string& v, std::string& out) override {
        out += "LL" + v + ";\n";  // the two delay one-shot pins held low
        count_vector(out);
    }
    void write_wait(std::string_view line, std::string& out) override {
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
    std::string out;
    for (const std::string& line : lines) format->rewrite_line(line, out);
    return out;
}

}  // namespace torvex::ate
