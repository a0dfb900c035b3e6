// Text pages: header, timing rendering in code page 437 box characters, listing.
#include "quor/model/text_page.h"

#include <gtest/gtest.h>

#include <sstream>

namespace torvex::quor {
namespace {

// Only the fields the page header prints are filled in. tm_mon counts from 0 and tm_year from
// 1900, and the weekday is set by hand, not worked out from the date.
std::tm tuesday_evening() {
    std::tm t{};
    t.tm_wday = 2;
    t.tm_mon = 1;  // printed "Feburary" as the program always has
    t.tm_mday = 3;
    t.tm_year = 1994 - 1900;
    t.tm_hour = 9;
    t.tm_min = 5;
    return t;
}

TEST(TextPage, HeaderLines) {
    AnalyserState st;
    // These settings are codes, not quantities: delay 3 prints as 8 cycles and clock select 6 as
    // 10KHz.
    st.settings.trigger_source = 0;
    st.settings.trigger_polarity = 0;
    st.settings.trigger_delay = 3;
    st.settings.clock_select = 6;
    st.settings.clock_polarity = 1;
    const TextPage page = build_timing_page(st, tuesday_evening());
    // Hour and minute are printed without padding, so 09:05 reads 9:5.
    EXPECT_EQ(page[0], "QUOR Timing Diagram : Tuesday  Feburary 3,1994    9:5");
    EXPECT_EQ(page[1], "Trigger : Internal, Negative, 8 cycle delay");
    EXPECT_EQ(page[2], "Clock : 10KHz, Positive");
}

TEST(TextPage, TimingRenderingUsesBoxCharacters) {
    AnalyserState st;
    // With the other channels off, channel 3 takes the first pair of trace lines, 6 and 7.
    for (auto& ch : st.channels) ch.used = false;
    auto& ch3 = st.channels[2];
    ch3.used = true;
    ch3.dont_care = false;
    ch3.trigger_level = true;
    ch3.type = 34;
    ch3.label.assign("STB");
    // Starting two samples early gives location -2 and puts the T mark over the third trace
    // column.
    st.settings.view_position = kTriggerSample - 2;
    // Channel 3 from the view start: high, high, low, low, high, then low to the end.
    for (int i : {0, 1, 4}) st.samples.set_level(3, st.settings.view_position + i, true);
    const TextPage page = build_timing_page(st, tuesday_evening());

    EXPECT_EQ(page[3], "Start location : -2");
    EXPECT_EQ(page[4], "CH\xB3T\xB3TYP\xB3 LABEL  \xB3  T" + std::string(57, ' '));
    // 18 columns of channel fields, then 6 groups of 10 samples, make the 78 columns checked
    // below.
    std::string ruler = "\xC4\xC4\xC5\xC4\xC5\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5";
    for (int g = 0; g < 6; ++g) ruler += std::string(9, '\xC2') + (g == 5 ? '\xB4' : '\xC5');
    EXPECT_EQ(page[5], ruler);
    EXPECT_EQ(page[5].size(), 78u);
    // An edge is drawn in the column of the first sample at the new level: sample 2 falls, 4
    // rises, 5 falls.
    EXPECT_EQ(page[6], "  \xB3 \xB3   \xB3        \xB3\xC4\xC4\xBF \xDA\xBF" + std::string(54, ' '));
    // The literal is split because a hex escape would swallow the 1 or A that follows it.
    EXPECT_EQ(page[7],
              " 3\xB3"
              "1\xB3"
              "A1 \xB3STB     \xB3  \xC0\xC4\xD9\xC0" +
                  std::string(54, '\xC4'));
    EXPECT_TRUE(page[8].empty());  // only used channels get lines
}

TEST(TextPage, EveryChannelFitsAndNoneReadsPastTheLastSample) {
    AnalyserState st;
    st.settings.view_position = 32757;  // End at ten samples per screen: 60 page samples would pass 32 767
    st.samples.set_level(1, 32767, true);
    const TextPage page = build_timing_page(st, tuesday_evening());
    EXPECT_EQ(page[69].substr(0, 3), "32\xB3");
    // Eleven samples are in memory; the rest of the trace stays blank.
    EXPECT_EQ(page[7].substr(18), std::string(10, '\xC4') + "\xD9" + std::string(49, ' '));
}

TEST(TextPage, ListingLinesAndTheEndOfMemory) {
    AnalyserState st;
    // Types 1 and 2 are data bits 0 and 1, and type 33 is address bit 0, hence data 3 and address
    // 1 below.
    st.channels[0].type = 1;
    st.channels[1].type = 2;
    st.channels[2].type = 33;
    st.settings.view_position = kTriggerSample;
    for (int c : {1, 2, 3}) st.samples.set_level(c, kTriggerSample, true);
    TextPage page = build_listing_page(st, tuesday_evening());
    EXPECT_EQ(page[3], "  OFFSET      ADDRESS      HEX DATA      DEC DATA  ASCII");
    EXPECT_TRUE(page[4].empty());
    EXPECT_EQ(page[5], "         0    00000001    00000003              3      ");
    EXPECT_EQ(page[6], "         1    00000000    00000000              0      ");
    EXPECT_EQ(page[54].substr(0, 10), "        49");

    st.settings.view_position = 32728;
    page = build_listing_page(st, tuesday_evening());
    EXPECT_EQ(page[44].substr(0, 10), "     16383");  // sample 32 767, the last one
    EXPECT_TRUE(page[45].empty());
}

TEST(TextPage, WrittenWholeWithLineEnds) {
    TextPage page;
    page[0] = "a";
    page[69] = "z";
    std::ostringstream out;
    ASSERT_TRUE(write_text_page(out, page));
    EXPECT_EQ(
        out.str(), "a\r\n" + std::string() + [] {
            // The 68 empty lines between a and z must each still get their line end.
            std::string mid;
            for (int i = 0; i < 68; ++i) mid += "\r\n";
            return mid;
        }() + "z\r\n");
}

}  // namespace
}  // namespace torvex::quor
