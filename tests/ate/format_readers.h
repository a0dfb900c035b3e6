// Small readers of the tester files, written from the formats' layout alone: each checks the file's
// parts in order (header copy, opener, one-time block, body statements, closer) and gives back what a
// tester would do: the ISPEN, MODE and SDI levels at every rising SCLK edge, the SDO expectations in
// order, and the waits.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace torvex::ate::test {

// Turns the lines of generated tester files back into a list of clock edges, SDO expectations and
// waits, so that files in different formats can be compared by what they make the pins do. Each
// reader moves an index through the lines, hands every vector it recognises to the shared clock
// tracker, and reports a wrong line as a non-fatal test failure so that reading goes on. Where a
// reader takes the clock level, line number or pins by reference, that state runs on from one file
// to the next, so the files of one run must be read in order with the same variables.
struct Played {
    std::vector<std::string> edges;  // ISPEN, MODE, SDI at each rising edge
    std::string expects;             // 'H' / 'L' in order
    long wait_count = 0;
    long wait_ms = 0;  // Teradyne: the delay pulses in milliseconds
    // A 'C' is a whole pulse: it records an edge whatever the level was and leaves the level low,
    // since only '1' sets it. A held '1' counts once, so SCLK values 0, 1, 1, 0, 1 give two edges.
    void clock(bool& level, char sclk, char ispen, char mode, char sdi) {
        const bool high = sclk != '0';
        if (sclk == 'C' || (high && !level)) edges.push_back({ispen, mode, sdi});
        level = sclk == '1';
    }
};

// Tells a reader where its file stands in the run: the number selects the unit or procedure name
// and the one-time block, and header_lines is how many copied lines to skip before the opener.
struct FileShape {
    int number = 0;  // 0 for the first file
    bool last = true;
    std::size_t header_lines = 0;
};

// The line or a failure naming it.
inline bool take(const std::vector<std::string>& f, std::size_t& k, const std::string& want) {
    // The index moves only on a match. After a missing line the next call therefore compares the
    // same text again, and one absent line costs one failure instead of one for each line that
    // follows.
    if (k < f.size() && f[k] == want) return ++k, true;
    ADD_FAILURE() << "line " << k + 1 << ": want '" << want << "', have '" << (k < f.size() ? f[k] : "<end>") << "'";
    return false;
}

// Checks no layout, it only picks out vectors and waits. A line starting with 0 or 1 must have all
// five columns, as they are indexed directly, in the order ISPEN, MODE, SCLK, SDI, SDO. The clock
// level starts low at each call.
inline void read_zanpattern(const std::vector<std::string>& f, Played& p) {
    bool level = false;
    for (const std::string& l : f) {
        if (!l.empty() && (l[0] == '0' || l[0] == '1')) {
            p.clock(level, l[2], l[0], l[1], l[3]);
            if (l[4] != 'X') p.expects += l[4];
        } else if (l.starts_with("N$ wait ")) {
            ++p.wait_count;
        }
    }
}

inline void read_hp(const std::vector<std::string>& f, const FileShape& s, bool hp3065, Played& p, bool& level) {
    std::size_t k = s.header_lines;
    take(f, k, "unit \"u" + std::to_string(s.number) + "\"");
    take(f, k, "pcf ");
    // SCLK takes only 0 or 1 here, so a pulse needs separate lines and a 'C' ends in the failure
    // branch below.
    static const std::regex vector("\"([01])([01])([01])([01])([XHL])\"");
    static const std::regex repeat("repeat [0-9]+ times");
    std::smatch m;
    while (k < f.size()) {
        const std::string& l = f[k];
        if (std::regex_match(l, m, vector)) {
            p.clock(level, m[3].str()[0], m[1].str()[0], m[2].str()[0], m[4].str()[0]);
            if (m[5] != "X") p.expects += m[5].str();
            ++k;
        } else if (l.starts_with("!")) {
            // "end pcf" closes the file only when "end unit" follows. This has to be tested before
            // the two wait branches, which begin with the same line.
            ++k;
        } else if (l == "end pcf" && k + 1 < f.size() && f[k + 1] == "end unit") {
            k += 2;
            break;
        } else if (l == "end pcf" && !hp3065) {
            ++k;
            EXPECT_TRUE(k < f.size() && f[k].starts_with("wait ")) << "line " << k + 1;
            ++k, ++p.wait_count;
            take(f, k, "pcf");
        } else if (l == "end pcf") {
            // On the hp3065 a wait is a repeat loop around hold_vec, standing between two pcf
            // blocks. Only the number of waits is kept, not the repeat count.
            ++k;
            EXPECT_TRUE(k < f.size() && std::regex_match(f[k], repeat)) << "line " << k + 1;
            ++k, ++p.wait_count;
            take(f, k, "execute hold_vec");
            take(f, k, "end repeat");
            take(f, k, "pcf");
        } else {
            ADD_FAILURE() << "line " << k + 1 << ": '" << l << "'";
            // Stepping past an unknown line keeps the loop from standing still on it.
            ++k;
        }
    }
    EXPECT_EQ(k, f.size()) << "text after end unit";
}

inline void read_genrad(const std::vector<std::string>& f, const FileShape& s, bool config, Played& p, bool& level) {
    std::size_t k = s.header_lines;
    // Only the first file carries the copy of the configuration file, and its length is not known,
    // so every "! " line is skipped up to "+begin program".
    if (s.number == 0 && config) {
        EXPECT_TRUE(k < f.size() && f[k].starts_with("! Contents of configuration file ")) << "line " << k + 1;
        for (++k; k < f.size() && f[k].starts_with("! "); ++k) {}
        take(f, k, "+begin program");
    }
    static const std::regex vector("([01])([01])([01C])([01])([XHL])");
    std::smatch m;
    // Stops one line early, so that the last line is left for the "+end unit" check and nothing
    // can stand after it.
    for (; k + 1 < f.size(); ++k) {
        const std::string& l = f[k];
        if (std::regex_match(l, m, vector)) {
            p.clock(level, m[3].str()[0], m[1].str()[0], m[2].str()[0], m[4].str()[0]);
            if (m[5] != "X") p.expects += m[5].str();
        } else if (l.starts_with("+wait ")) {
            ++p.wait_count;
        } else {
            EXPECT_TRUE(l.starts_with("+N")) << "line " << k + 1 << ": '" << l << "'";
        }
    }
    take(f, k, "+end unit");
}

// Brings the drive letters to the digits that clock() compares; other characters pass through
// unchanged.
inline char level_of(char tera) {
    return tera == 'H' ? '1' : tera == 'L' ? '0' : tera;
}

inline void read_tera1800(const std::vector<std::string>& f, const FileShape& s, Played& p, bool& level) {
    std::size_t k = s.header_lines;
    take(f, k, "Vector;");
    take(f, k, "Begin Set;");
    static const std::regex vector("LL([LH])([LH])([LH])([LH])([XUD]);");
    static const std::regex repeat("Begin REPEAT ([0-9]+);");
    std::smatch m;
    // The closers of the last file are in lower case, those of the files before it start with a
    // capital.
    const std::string close_a = s.last ? "end set;" : "End set;";
    const std::string close_b = s.last ? "end vector;" : "End Vector;";
    while (k < f.size() && f[k] != close_a) {
        const std::string& l = f[k];
        if (std::regex_match(l, m, vector)) {
            p.clock(level, level_of(m[3].str()[0]), level_of(m[1].str()[0]), level_of(m[2].str()[0]),
                    level_of(m[4].str()[0]));
            if (m[5] != "X") p.expects += m[5] == "U" ? "H" : "L";
            ++k;
        } else if (std::regex_match(l, m, repeat)) {
            const long n = std::stol(m[1]);
            ++k;
            // The first vector of the loop tells the length of a pass: HL counts 10 ms, LH counts
            // 1 ms. "Begin REPEAT 22;" with HL therefore adds 220 ms.
            const bool ten = k < f.size() && f[k] == "HL----X;";
            EXPECT_TRUE(ten || (k < f.size() && f[k] == "LH----X;")) << "line " << k + 1;
            ++k;
            take(f, k, "LL----X;");
            take(f, k, "End REPEAT;");
            p.wait_ms += n * (ten ? 10 : 1);
        } else {
            EXPECT_TRUE(l.starts_with("'") || l.starts_with(" '")) << "line " << k + 1 << ": '" << l << "'";
            ++k;
        }
    }
    take(f, k, close_a);
    take(f, k, close_b);
    EXPECT_EQ(k, f.size());
}

// L200: the pins as the MH / ML statements leave them must be the levels the block's comment names.
inline void read_teral200(const std::vector<std::string>& f, const FileShape& s, Played& p, bool& level, long& line,
                          std::string& pins) {
    std::size_t k = s.header_lines;
    // Procedure names count from 1 while the file number counts from 0, so the first file holds
    // ISPTEST1.
    const std::string n = std::to_string(s.number + 1);
    take(f, k, "%DECLARATION SECTION");
    take(f, k, "\tGLOBAL PROCEDURE ISPTEST" + n + ";");
    take(f, k, "%CODE SECTION");
    take(f, k, "ENTRY ISPTEST" + n + ";");
    take(f, k, "LOAD;");
    if (s.number == 0) {
        for (const char* l : {"IOX SDO", "MH MODE", "ML ISPEN SDI SCLK", "FTEST;"}) take(f, k, l);
        // String order is ISPEN, MODE, SCLK, SDI, as the statements just read leave them. Later
        // files have no such block and go on with the pins the caller passes back in.
        pins = "0100";  // ISPEN MODE SCLK SDI
    }
    static const std::regex block("!-----------([0-9]+):([01])([01])([01C])([01])([XHL])-----------------");
    static const std::regex loop("ML SCLK patc loop ([0-9]+);");
    std::smatch m;
    const auto set = [&](const std::string& names, char value) {
        static const std::vector<std::pair<std::string, int>> kPins = {
            {"ISPEN", 0}, {"MODE", 1}, {"SCLK", 2}, {"SDI", 3}};
        // Names are matched with a space on both sides, which is why the callers append one;
        // without it the last name of a statement would never be found.
        for (const auto& [name, at] : kPins)
            if (names.find(" " + name + " ") != std::string::npos) pins[at] = value;
    };
    while (k < f.size() && f[k] != "patc stop;") {
        if (std::regex_match(f[k], m, block)) {
            // The block number runs on across files, because the counter belongs to the caller.
            EXPECT_EQ(std::stol(m[1]), ++line) << "line " << k + 1;
            const std::string v = m[2].str() + m[3].str() + m[4].str() + m[5].str();
            ++k;
            if (k < f.size() && (f[k] == "OH SDO" || f[k] == "OL SDO"))
                p.expects += f[k][1], ++k;
            else if (k < f.size() && f[k] == "IOX SDO")
                ++k;
            if (k < f.size() && f[k].starts_with("MH  ")) set(f[k].substr(2) + " ", '1'), ++k;
            if (k < f.size() && f[k].starts_with("ML  ")) set(f[k].substr(2) + " ", '0'), ++k;
            take(f, k, "FTEST;");
            // A 'C' block is expected to leave SCLK at 1 in the pins, while clock() still gets the
            // 'C' and counts a full pulse.
            const std::string want = {v[0], v[1], v[2] == 'C' ? '1' : v[2], v[3]};
            EXPECT_EQ(pins, want) << "line " << k;
            p.clock(level, v[2], v[0], v[1], v[3]);
        } else if (f[k].starts_with("! Waiting ")) {
            ++k;
            EXPECT_TRUE(k < f.size() && std::regex_match(f[k], m, loop)) << "line " << k + 1;
            p.wait_ms += std::stol(m[1]);
            // The loop statement itself drives SCLK low with ML, so the tracked pin must follow,
            // or the next block would be compared with an outdated level.
            pins[2] = '0';
            ++k;
            take(f, k, "patc wait 1000;");
            take(f, k, "patc endloop;");
            EXPECT_TRUE(k < f.size() && f[k].starts_with("!N$ wait ")) << "line " << k + 1;
            ++k;
            take(f, k, "");
        } else {
            EXPECT_TRUE(f[k].starts_with("!N")) << "line " << k + 1 << ": '" << f[k] << "'";
            ++k;
        }
    }
    for (const char* l : {"patc stop;", "burst;", "return;"}) take(f, k, l);
    EXPECT_EQ(k, f.size());
}

}  // namespace torvex::ate::test
