// Value Change Dump export and import, on their own and through sigrok-cli.
#include "quor/model/vcd.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace torvex::quor {
namespace {

AnalyserState patterned_state() {
    AnalyserState st;
    for (int s = 0; s < kSampleCount; ++s)
        for (int c = 1; c <= kChannelCount; ++c) st.samples.set_level(c, s, ((s >> (c % 9)) ^ c) & 1);
    st.channels[0].label.assign("CLK");
    st.channels[1].label.assign("CLK");  // a repeated label gets a name of its own
    st.channels[2].label.assign("RD WR");
    st.settings.clock_select = 3;
    return st;
}

void expect_same_samples(const AnalyserState& a, const AnalyserState& b) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(a.samples.buffer(k), b.samples.buffer(k)) << "buffer " << k;
}

TEST(Vcd, ExportHeaderNamesAndTriggerTime) {
    const AnalyserState st = patterned_state();
    std::ostringstream out;
    ASSERT_TRUE(write_vcd(out, st));
    const std::string text = out.str();
    EXPECT_NE(text.find("$timescale 100 ns $end"), std::string::npos);  // the coarsest unit 200 ns is made of
    EXPECT_NE(text.find("$timezero -32768 $end"), std::string::npos);   // 16 384 samples of 200 ns
    EXPECT_NE(text.find("$var wire 1 ! CLK $end"), std::string::npos);
    EXPECT_NE(text.find("$var wire 1 \" CH2 $end"), std::string::npos);
    EXPECT_NE(text.find("$var wire 1 # RD_WR $end"), std::string::npos);
    EXPECT_NE(text.find("$var wire 1 @ CH32 $end"), std::string::npos);
    EXPECT_NE(text.find("\n#65536\n"), std::string::npos);  // the end of the last sample
}

// The export's time unit: the coarsest a VCD can declare that the sample period is a whole number of.
TEST(Vcd, CoarsestTimescale) {
    const struct {
        std::int64_t fs;
        const char* text;
    } cases[] = {{25'000'000, "1 ns"},           {200'000'000, "100 ns"}, {5'000'000'000, "1 us"},
                 {100'000'000'000, "100 us"},    {1'500'000, "100 ps"},   {7, "1 fs"},
                 {100'000'000'000'000, "100 ms"}};
    for (const auto& c : cases) EXPECT_EQ(coarsest_timescale(c.fs).text, c.text) << c.fs;
}

TEST(Vcd, ImportsWhatItExported) {
    const AnalyserState st = patterned_state();
    std::stringstream io;
    ASSERT_TRUE(write_vcd(io, st));
    const auto back = read_vcd(io);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->signals, 32);
    EXPECT_TRUE(back->dropped.empty());
    EXPECT_EQ(back->dropped_samples, 0);
    EXPECT_EQ(back->state.settings.clock_select, 3);
    EXPECT_EQ(back->state.channels[0].label.text(), "CLK");
    EXPECT_EQ(back->state.channels[2].label.text(), "RD_WR");
    expect_same_samples(st, back->state);
}

// A vector's bits become channels (bit 0 first) while channels remain; the signals past the 32nd and the
// samples past the memory are dropped and counted.
TEST(Vcd, ImportSplitsVectorsAndDropsWhatDoesNotFit) {
    std::string text = "$timescale 10 us $end\n$scope module top $end\n$var wire 8 % bus $end\n";
    for (int i = 0; i < 34; ++i) text += "$var wire 1 s" + std::to_string(i) + " sig" + std::to_string(i) + " $end\n";
    text += "$upscope $end\n$enddefinitions $end\n$dumpvars\nb1010 % 1s0 0s33 $end\n#0\n1s1\n#10\n0s0 b1 %\n";
    text += "#20\n1s0\n#" + std::to_string(10 * (kSampleCount + 5)) + "\n";
    std::istringstream in(text);
    const auto r = read_vcd(in, VcdWindow{.from = VcdTime{0, 0}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->signals, 32);
    std::vector<DroppedSignal> past;
    for (int i = 24; i < 34; ++i) past.push_back({"top", "sig" + std::to_string(i), std::nullopt});
    EXPECT_EQ(r->dropped, past);
    EXPECT_EQ(r->dropped_samples, 5);
    EXPECT_EQ(r->state.settings.clock_select, 6);  // 100 microseconds a sample
    EXPECT_EQ(r->state.channels[0].label.text(), "bus[0]");
    EXPECT_EQ(r->state.channels[7].label.text(), "bus[7]");
    EXPECT_EQ(r->state.channels[8].label.text(), "sig0");
    // b1010 at the start, b1 from #10: bus[1] and bus[3] high, then bus[0] alone.
    for (int bit = 0; bit < 8; ++bit) {
        EXPECT_EQ(r->state.samples.level(bit + 1, 0), bit == 1 || bit == 3) << bit;
        EXPECT_EQ(r->state.samples.level(bit + 1, 1), bit == 0) << bit;
    }
    EXPECT_TRUE(r->state.samples.level(9, 0));  // sig0
    EXPECT_FALSE(r->state.samples.level(9, 1));
    EXPECT_TRUE(r->state.samples.level(9, 2));
    EXPECT_TRUE(r->state.samples.level(9, kSampleCount - 1));
    EXPECT_TRUE(r->state.samples.level(10, 1));  // sig1
    EXPECT_TRUE(r->state.channels[31].used);
}

// A vector with its range, past the channels that remain: the bits that fit are taken, low end first.
TEST(Vcd, VectorBitsTakeTheChannelsThatRemain) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "$var wire 1 s" + std::to_string(i) + " a" + std::to_string(i) + " $end\n";
    text += "$var reg 4 % count [7:4] $end $enddefinitions $end\n#0 b0 %\n#1 b11 %\n#2 b0111 %\n#3\n";
    const auto r = read_vcd(text, VcdWindow{.from = VcdTime{0, 0}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->signals, 32);
    EXPECT_EQ(r->state.channels[30].label.text(), "count[4]");
    EXPECT_EQ(r->state.channels[31].label.text(), "count[5]");
    EXPECT_EQ(r->dropped, (std::vector<DroppedSignal>{{"", "count", 6}, {"", "count", 7}}));
    EXPECT_FALSE(r->state.samples.level(31, 0));
    EXPECT_TRUE(r->state.samples.level(31, 1));
    EXPECT_TRUE(r->state.samples.level(32, 1));
    EXPECT_TRUE(r->state.samples.level(32, 2));
}

// A capture of 44 bits in nested scopes: what is left out is said by scope and bit, once each however many
// scopes name it again (the same identifier code), and a signal's name in another scope is another signal.
TEST(Vcd, DroppedSignalsKeepTheirScopesAndAreNamedOnce) {
    std::ifstream in(std::string(QUOR_CAPTURES) + "/wide_soc.vcd");
    ASSERT_TRUE(in) << QUOR_CAPTURES;
    const auto r = read_vcd(in);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->signals, 32);
    // top.bus.addr, its two low bits taken (labelled apart from top.cpu.addr's).
    EXPECT_EQ(r->state.channels[30].label.text(), "addr[0~2");
    EXPECT_EQ(r->state.channels[31].label.text(), "addr[1~2");
    std::vector<DroppedSignal> want;
    for (int bit = 2; bit < 8; ++bit) want.push_back({"top.bus", "addr", bit});
    want.push_back({"top.bus", "irq", std::nullopt});
    want.push_back({"top.bus", "ack", 3});
    for (int bit = 0; bit < 4; ++bit) want.push_back({"top.dma", "addr", bit});
    EXPECT_EQ(r->dropped, want);
    EXPECT_EQ(dropped_signals_text(r->dropped),
              "12 bits past the 32 channels: top.bus.addr[2..7], top.bus.irq, top.bus.ack[3], top.dma.addr[0..3]");
    // The kept channels still follow their signals: top.bus.addr is b11 from 50 ns (sample 2).
    EXPECT_FALSE(r->state.samples.level(31, 1));
    EXPECT_TRUE(r->state.samples.level(31, 2));
    EXPECT_TRUE(r->state.samples.level(32, 2));
}

// The account of what is left out: neighbouring bits as one range, a gap or another signal starting a new
// one, the list cut at the width with how many more there are, and one lone bit said as one.
TEST(Vcd, DroppedSignalsText) {
    const auto bits = [](const char* scope, const char* name, int from, int to) {
        std::vector<DroppedSignal> v;
        for (int b = from; b <= to; ++b) v.push_back({scope, name, b});
        return v;
    };
    const auto joined = [](std::initializer_list<std::vector<DroppedSignal>> parts) {
        std::vector<DroppedSignal> v;
        for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
        return v;
    };
    std::vector<DroppedSignal> many;
    for (int k = 0; k < 100; ++k) many.push_back({"top.wide_block_" + std::to_string(k), "strobe", std::nullopt});
    const struct {
        const char* name;
        std::vector<DroppedSignal> dropped;
        std::size_t width;
        std::string text;
    } cases[] = {
        {"one bit", {{"", "irq", std::nullopt}}, 240, "1 bit past the 32 channels: irq"},
        {"a range", bits("top.cpu", "data", 8, 31), 240, "24 bits past the 32 channels: top.cpu.data[8..31]"},
        {"a gap splits", joined({bits("t", "d", 0, 1), bits("t", "d", 3, 3)}), 240,
         "3 bits past the 32 channels: t.d[0..1], t.d[3]"},
        {"same name, other scope", joined({bits("a", "x", 0, 1), bits("b", "x", 2, 3)}), 240,
         "4 bits past the 32 channels: a.x[0..1], b.x[2..3]"},
        {"clipped", many, 120,
         "100 bits past the 32 channels: top.wide_block_0.strobe, top.wide_block_1.strobe, top.wide_block_2.strobe "
         "and 97 more"},
    };
    for (const auto& c : cases) EXPECT_EQ(dropped_signals_text(c.dropped, c.width), c.text) << c.name;
}

// A long capture (200 000 time steps) flat until late: the default window starts 25 samples before the
// first change and the view opens there; --from and --samples place and size it.
TEST(Vcd, LongCaptureWindowStartsAtItsActivity) {
    std::string text = "$timescale 1 us $end $var wire 1 ! clk $end $var wire 1 \" en $end $enddefinitions $end\n";
    text += "#0 0! 0\"\n";
    for (int t = 150000; t < 200000; ++t) text += "#" + std::to_string(t) + (t % 2 ? " 0!" : " 1!") + "\n";
    text += "#200000\n";
    const auto late = read_vcd(text);
    ASSERT_TRUE(late) << late.error();
    EXPECT_EQ(late->start, VcdImport::Start::first_change);
    EXPECT_EQ(late->start_fs, std::int64_t{149975} * 1'000'000'000);
    EXPECT_EQ(late->first_change_fs, std::int64_t{150000} * 1'000'000'000);
    EXPECT_EQ(late->state.settings.view_position, 0);
    EXPECT_FALSE(late->state.samples.level(1, 24));
    EXPECT_TRUE(late->state.samples.level(1, 25));
    EXPECT_FALSE(late->state.samples.level(1, 26));
    EXPECT_EQ(late->state.settings.clock_select, 4);  // 1 us a sample

    const auto from = read_vcd(text, VcdWindow{.from = parse_vcd_time("160001us"), .samples = 100});
    ASSERT_TRUE(from) << from.error();
    EXPECT_EQ(from->start, VcdImport::Start::from);
    EXPECT_FALSE(from->state.samples.level(1, 0));  // odd times are low
    EXPECT_TRUE(from->state.samples.level(1, 1));
    EXPECT_TRUE(from->state.samples.level(1, 99));
    for (int s = 100; s < kSampleCount; s += 1000) EXPECT_FALSE(from->state.samples.level(1, s)) << s;
    EXPECT_EQ(from->dropped_samples, 160001 + (200000 - 160001 - 100));
}

// Signal names longer than the cell keep their start and their number or index, and stay distinct.
TEST(Vcd, ShortLabelsStayDistinct) {
    std::vector<std::string> channels;
    for (int i = 0; i < 16; ++i) channels.push_back("Channel_" + std::to_string(i));
    const auto labels = short_labels(channels);
    EXPECT_EQ(labels[0], "Channel0");
    EXPECT_EQ(labels[15], "Channe15");
    EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size());
    for (const auto& l : labels) EXPECT_LE(l.size(), 8u) << l;
    EXPECT_EQ(short_labels({"counter_value[3]", "counter_value[12]", "clk", "address_bus", "address_bux"}),
              (std::vector<std::string>{"count[3]", "coun[12]", "clk", "address_", "addres~2"}));
}

// A sample period that is none of the clock rates (5 us: 200 kHz) is imported as the external clock, with
// a warning that names it.
TEST(Vcd, PeriodOfNoClockRateIsWarnedAndNamed) {
    const auto r = read_vcd("$timescale 1 us $end $var wire 1 ! a $end $enddefinitions $end #0 0! #5 1! #10 0! #15");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->state.settings.clock_select, 7);
    EXPECT_EQ(r->period_fs, std::int64_t{5'000'000'000});
    ASSERT_TRUE(r->warning);
    EXPECT_NE(r->warning->find("5 us"), std::string::npos) << *r->warning;
    EXPECT_FALSE(read_vcd("$timescale 1 us $end $var wire 1 ! a $end $enddefinitions $end #0 0! #1 1!")->warning);
}

TEST(Vcd, TimesWithUnits) {
    EXPECT_EQ(parse_vcd_time("1200")->unit_fs, 0);
    EXPECT_EQ(parse_vcd_time("250us")->unit_fs, 1'000'000'000);
    EXPECT_EQ(parse_vcd_time("3 ms")->value, 3);
    for (const char* bad : {"", "us", "-5", "5 parsecs", "5usx", "99999999999999999999"})
        EXPECT_FALSE(parse_vcd_time(bad)) << bad;
    EXPECT_EQ(vcd_time_text(5'000'000'000), "5 us");
    EXPECT_EQ(vcd_time_text(1'500'000), "1500 ps");
}

TEST(Vcd, RefusesBrokenFiles) {
    for (const char* text :
         {"", "$var wire 1 ! a $end", "$enddefinitions $end #0", "$var wire 1 ! a $end $enddefinitions $end #5 #3 1!",
          "$var wire 1 ! a $end $enddefinitions $end #-1 1!",
          "$timescale 3 ns $end $var wire 1 ! a $end $enddefinitions $end #0",
          "$var wire 1 ! a $end $enddefinitions $end 1!", "$var wire 1 ! a $end $enddefinitions $end #0 1! #1x",
          "$var wire 1 ! a $end $enddefinitions $end #0 #1234567890123456789"}) {
        std::istringstream in(text);
        EXPECT_FALSE(read_vcd(in)) << text;
    }
}

// Times are femtoseconds in 64 bits (about 2.5 hours): a time stamp later than that in the file's unit is
// refused with its line, and the windows placed from the times that remain stay in range.
TEST(Vcd, TimesBeyondTheFemtosecondRange) {
    const std::string seconds = "$timescale 1 s $end $var wire 1 ! a $end $enddefinitions $end\n#0 1!\n";
    const auto far = read_vcd(seconds + "#18152330 0!\n");
    ASSERT_FALSE(far);
    EXPECT_NE(far.error().find("line 3: time '#18152330' is later than the 4611 s"), std::string::npos) << far.error();
    EXPECT_FALSE(read_vcd(seconds + "#4612 0!\n"));
    const auto latest = read_vcd(seconds + "#4611 0!\n");  // 4611 * 10^15 fs: the latest that fits
    ASSERT_TRUE(latest) << latest.error();
    EXPECT_EQ(latest->period_fs, std::int64_t{4611} * 1'000'000'000'000'000);

    // 16 384 sample periods of 4 000 s before the trigger: sample 0 has no time in range.
    const auto trigger =
        read_vcd("$timescale 100 s $end $timezero 0 $end $var wire 1 ! a $end $enddefinitions $end #0 1! #40 0!");
    ASSERT_FALSE(trigger);
    EXPECT_NE(trigger.error().find("$timezero"), std::string::npos) << trigger.error();
    EXPECT_FALSE(read_vcd("$timescale 100 s $end $timezero -47 $end $var wire 1 ! a $end $enddefinitions $end #0"));

    // A window asked for past the last time the unit allows starts at that time.
    const std::string hundreds = "$timescale 100 s $end $var wire 1 ! a $end $enddefinitions $end #0 1! #1 0! #2";
    const auto window = read_vcd(hundreds, VcdWindow{.from = VcdTime{.value = INT64_MAX}});
    ASSERT_TRUE(window) << window.error();
    EXPECT_EQ(window->start_fs, std::int64_t{46} * 100'000'000'000'000'000);

    // A first change one huge period after the first time stamp: no room for the lead samples before it.
    const auto lead = read_vcd("$timescale 1 fs $end $var wire 1 ! a $end $enddefinitions $end #0 0! #" +
                               std::to_string(std::int64_t{1} << 60) + " 1!");
    ASSERT_TRUE(lead) << lead.error();
    EXPECT_EQ(lead->start_fs, 0);
    EXPECT_EQ(lead->first_change_fs, std::int64_t{1} << 60);
}

TEST(Vcd, SkipsTextThatIsNoValueChange) {
    std::istringstream in("$var wire 1 ! a $end $enddefinitions $end\n#0 1!\nA1: 3.0902 V DC\n#2 0!\n#4\n");
    const auto r = read_vcd(in);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->skipped_tokens, 4);
    EXPECT_TRUE(r->state.samples.level(1, 0));
    EXPECT_FALSE(r->state.samples.level(1, 1));
}

// Levels a dump gives before its first time stamp ($dumpvars) are the levels of the first sample, whatever
// that time stamp is.
TEST(Vcd, LevelsBeforeTheFirstTimeStampStartTheData) {
    std::istringstream in(
        "$var wire 1 ! a $end $var wire 1 % b $end $enddefinitions $end\n"
        "$dumpvars 1! 1% $end\n#100\n#200\n0!\n#300\n");
    const auto r = read_vcd(in);
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->state.samples.level(1, 0));
    EXPECT_TRUE(r->state.samples.level(2, 0));
    EXPECT_FALSE(r->state.samples.level(1, 1));
    EXPECT_TRUE(r->state.samples.level(2, 1));
}

// Identifier codes of more than one character beside one-character codes, tabs and CR LF line ends.
TEST(Vcd, LongIdentifierCodesAndAnyWhitespace) {
    std::istringstream in(
        "$var wire 1 ab x $end\r\n$var wire 1 a y $end\t$enddefinitions $end\r\n"
        "#0\r\n1ab\t1a\r\n#1\r\n0ab\r\n#2\r\n1abc\r\n#3\r\n");
    const auto r = read_vcd(in);
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->signals, 2);
    EXPECT_EQ(r->state.channels[0].label.text(), "x");
    EXPECT_TRUE(r->state.samples.level(1, 0));
    EXPECT_TRUE(r->state.samples.level(2, 0));
    EXPECT_FALSE(r->state.samples.level(1, 1));
    EXPECT_TRUE(r->state.samples.level(2, 1));
    EXPECT_FALSE(r->state.samples.level(1, 2));  // "abc" is no signal of the file
}

// Level changes in every form a dump may hold them: runs of five and more on a line, a code changing twice
// on one line (the last change holds), a dropped code, the last change at the very end of the text, and
// text that only looks like a change.
struct ChangeCase {
    const char* changes;   // after "#0", up to "#1"
    unsigned levels;       // channels 1..3 at sample 0, bit c - 1 for channel c
    std::int64_t skipped;  // tokens that are no value change
};

TEST(Vcd, LevelChangesInEveryForm) {
    const ChangeCase cases[] = {
        {" 1! 1\" 1# 0! 0\" 1! 1\"\n", 0b111, 0},  // a run of seven, codes changing twice
        {" 1! 0! 1! 0! 1! 0!\n", 0b000, 0},
        {" 1! 1% 1\" 1% 1% 1#\n", 0b111, 0},  // % is a wide signal, dropped
        {" 1 ! 1#\n", 0b100, 2},              // "1" and "!" alone
        {"\t1!\t\t1\"\r\n", 0b011, 0},
        {" 1!1\" 1#\n", 0b100, 0},  // a change of the code "!1\"", which no signal has
        {" x! 1\" z\" X# 1#\n", 0b100, 0},
    };
    for (const ChangeCase& c : cases) {
        const std::string head =
            "$var wire 1 ! a $end $var wire 1 \" b $end $var wire 1 # c $end $var wire 4 % w $end\n"
            "$enddefinitions $end\n#0";
        std::istringstream in(head + c.changes + "#1\n1! 1\" 1#\n#2");
        const auto r = read_vcd(in);
        ASSERT_TRUE(r) << r.error();
        for (int ch = 1; ch <= 3; ++ch) {
            EXPECT_EQ(r->state.samples.level(ch, 0), ((c.levels >> (ch - 1)) & 1u) != 0) << c.changes << ch;
            EXPECT_TRUE(r->state.samples.level(ch, 1)) << c.changes << ch;
        }
        EXPECT_EQ(r->skipped_tokens, c.skipped) << c.changes;
    }
    // The last change of the text, with nothing after it, still counts (the next time stamp never comes).
    std::istringstream at_end("$var wire 1 ! a $end $enddefinitions $end #0 #1 1!");
    const auto r = read_vcd(at_end);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->skipped_tokens, 0);
}

// The reader takes the forms that fill a dense dump (blocks of level changes of one-character codes after
// blanks, plain time stamps of up to eight digits) by short cuts; every other form token by token. A dump
// read as it is and the same dump with every blank and line end made a tab and every time stamp given
// twelve digits (which no short cut takes) must import to the same capture, byte for byte.
std::string dense_dump(int toggling) {
    AnalyserState st;
    for (int s = 0; s < kSampleCount; ++s)
        for (int c = 1; c <= toggling; ++c) st.samples.set_level(c, s, ((s + c) & 1) != 0);
    st.settings.clock_select = 2;
    std::ostringstream out;
    write_vcd(out, st);
    return out.str();
}

std::string patterned_dump() {
    std::ostringstream out;
    write_vcd(out, patterned_state());
    return out.str();
}

// Lines of sixteen and more changes with a code twice (at both levels and at one), codes no signal has,
// x and z levels, codes past '~', CR LF ends, and a last block that ends the text.
std::string awkward_dump() {
    std::string text = "$timescale 1 ns $end\n";
    for (int c = 0; c < 20; ++c)
        text += "$var wire 1 " + std::string(1, static_cast<char>('!' + c)) + " s" + std::to_string(c) + " $end\n";
    text += "$var wire 1 \x7f del $end\n$enddefinitions $end\n";
    const char* lines[] = {
        " 1! 1\" 1# 1$ 1% 1& 1' 1( 1) 1* 1+ 1, 1- 1. 1/ 10\n",
        " 0! 1\" 0# 1$ 0% 1& 0' 1( 0) 1* 0+ 1, 0- 1. 0/ 1!\n",        // ! to both levels in one block
        " 1! 1\" 0# 1$ 0% 1& 0' 1( 0) 1* 0+ 1, 0- 1. 0/ 0!\n",        // and back to the first level
        " 1! 1! 1# 1$ 1% 1& 1' 1( 1) 1* 1+ 1, 1- 1. 1/ 1! 0\" 1#\n",  // ! three times at one level
        " 1a 0b 1c 0d 1e 0f 1g 0h 1i 0j 1k 0l 1m 0n 1o 0p\r\n",       // codes no signal has, CR LF
        " x! z\" X# Z$ 1% 0& 1' 0( 1) 0* 1+ 0, 1- 0. 1/ 00\n",
        " 1\x7f 0! 1\" 0# 1$ 0% 1& 0' 1( 0) 1* 0+ 1, 0- 1. 0/\n",
        " 1! 0\" 1# 0$ 1% 0& 1' 0( 1) 0* 1+ 0, 1- 0. 1/ 00 1@ 0A 1B 0C 1D 0E 1F 0G 1H 0I 1J 0K 1L 0M 1N 0O\n",
    };
    std::int64_t time = 0;
    for (int round = 0; round < 40; ++round)
        for (const char* line : lines) text += "#" + std::to_string(time += 1 + round % 3) + line;
    return text + "#" + std::to_string(time + 5) + " 1! 0\" 1# 0$ 1% 0& 1' 0( 1) 0* 1+ 0, 1- 0. 1/ 00";
}

std::string read_fixture(const char* name) {
    return torvex::test::read_whole(std::filesystem::path(TORVEX_SOURCE_DIR) / "fuzz/quor/corpus-vcd" / name);
}

// The same dump with no form a short cut takes.
std::string token_by_token(const std::string& text) {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (c == ' ' || c == '\n') {
            out += '\t';
        } else if (c == '#' && k + 1 < text.size() && text[k + 1] >= '0' && text[k + 1] <= '9') {
            std::size_t end = k + 1;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
            out +=
                '#' + std::string(12 - std::min<std::size_t>(12, end - k - 1), '0') + text.substr(k + 1, end - k - 1);
            k = end - 1;
        } else {
            out += c;
        }
    }
    return out;
}

struct FixtureCase {
    const char* name;
    std::string (*text)();
};

class VcdShortCuts : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(VcdShortCuts, ImportTheSameAsTokenByToken) {
    const std::string text = GetParam().text();
    ASSERT_FALSE(text.empty());
    const auto fast = read_vcd(std::string_view(text));
    const auto slow = read_vcd(std::string_view(token_by_token(text)));
    ASSERT_TRUE(fast) << fast.error();
    ASSERT_TRUE(slow) << slow.error();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(fast->state.samples.buffer(k), slow->state.samples.buffer(k)) << "buffer " << k;
    for (std::size_t c = 0; c < fast->state.channels.size(); ++c) {
        EXPECT_EQ(fast->state.channels[c].used, slow->state.channels[c].used) << c;
        EXPECT_EQ(fast->state.channels[c].label, slow->state.channels[c].label) << c;
    }
    EXPECT_EQ(fast->signals, slow->signals);
    EXPECT_EQ(fast->dropped, slow->dropped);
    EXPECT_EQ(fast->dropped_samples, slow->dropped_samples);
    EXPECT_EQ(fast->skipped_tokens, slow->skipped_tokens);
    EXPECT_EQ(fast->start, slow->start);
    EXPECT_EQ(fast->start_fs, slow->start_fs);
    EXPECT_EQ(fast->first_change_fs, slow->first_change_fs);
    EXPECT_EQ(fast->period_fs, slow->period_fs);
    EXPECT_EQ(fast->warning, slow->warning);
    EXPECT_EQ(fast->state.settings.clock_select, slow->state.settings.clock_select);
    EXPECT_EQ(fast->state.settings.view_position, slow->state.settings.view_position);
}

INSTANTIATE_TEST_SUITE_P(Dumps, VcdShortCuts,
                         ::testing::Values(FixtureCase{"Dense16", [] { return dense_dump(16); }},
                                           FixtureCase{"Dense32", [] { return dense_dump(32); }},
                                           FixtureCase{"Dense5", [] { return dense_dump(5); }},
                                           FixtureCase{"Patterned", patterned_dump},
                                           FixtureCase{"Awkward", awkward_dump},
                                           FixtureCase{"SigrokCorpus", [] { return read_fixture("sigrok.vcd"); }},
                                           FixtureCase{"SmallCorpus", [] { return read_fixture("small.vcd"); }}),
                         [](const ::testing::TestParamInfo<FixtureCase>& info) {
                             return std::string(info.param.name);
                         });

// sigrok-cli reads our export and writes its own dump of it, which must import to the same samples.
TEST(Vcd, RoundTripThroughSigrok) {
    if (std::system("sigrok-cli --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "sigrok-cli not installed";
    namespace fs = std::filesystem;
    const torvex::test::TempDir temp("quor-vcd");
    const fs::path& dir = temp.path();
    AnalyserState st = patterned_state();
    st.settings.clock_select = 2;  // 100 ns keeps sigrok's one-nanosecond sample stream short
    {
        std::ofstream out(dir / "ours.vcd");
        ASSERT_TRUE(write_vcd(out, st));
    }
    const std::string cmd = "sigrok-cli -I vcd -i '" + (dir / "ours.vcd").string() + "' -O vcd -o '" +
                            (dir / "theirs.vcd").string() + "' 2>'" + (dir / "err").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dir / "theirs.vcd");
    const auto back = read_vcd(in);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->signals, 32);
    EXPECT_EQ(back->state.settings.clock_select, 2);
    EXPECT_EQ(back->state.channels[0].label.text(), "CLK");
    expect_same_samples(st, back->state);
}

}  // namespace
}  // namespace torvex::quor
