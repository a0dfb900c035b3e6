// QUOR.CFG and .LA files: byte layout, round trip, and what invalid values become.
#include "quor/model/file_formats.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace torvex::quor {
namespace {

// Writes analyser state to streams in memory, checks single bytes at their offsets, and reads the
// bytes back into fresh state. The configuration holds port, printer and zoom; the data file holds
// samples, channel records, trigger and clock settings, and has a fixed size. The readers repair
// instead of refusing: a bad configuration word keeps the start value, a data value out of range
// is clamped, and a file that ends early supplies what it has.
std::vector<std::uint8_t> bytes_of(const std::string& s) {
    return {s.begin(), s.end()};
}

std::string saved(const AnalyserState& state) {
    std::ostringstream out;
    // EXPECT and not ASSERT, because ASSERT leaves with a plain return and this function must
    // return a string.
    EXPECT_TRUE(write_data_file(out, state));
    return out.str();
}

TEST(ConfigFile, IsSixLittleEndianBytes) {
    AnalyserSettings s;
    s.port_address = 0x3BC;
    s.printer_port = 3;
    s.samples_per_screen = 100;
    std::ostringstream out;
    ASSERT_TRUE(write_config(out, s));
    // Each word has its low byte first, so 0x3BC becomes BC 03.
    EXPECT_EQ(bytes_of(out.str()), (std::vector<std::uint8_t>{0xBC, 0x03, 0x03, 0x00, 100, 0x00}));

    AnalyserSettings back;
    std::istringstream in(out.str());
    read_config(in, back);
    EXPECT_EQ(back.port_address, 0x3BC);
    EXPECT_EQ(back.printer_port, 3);
    EXPECT_EQ(back.samples_per_screen, 100);
}

TEST(ConfigFile, InvalidOrMissingWordsKeepTheStartValues) {
    // Each word is judged alone: in the second row the bad port is dropped while printer 2 and
    // zoom 10 are still taken. In the last row the three bytes give a whole port word, and the
    // half printer word is ignored.
    const struct {
        std::vector<std::uint8_t> bytes;
        std::uint16_t port, printer, zoom;
    } cases[] = {
        {{}, 0x378, 1, 50},
        {{0x79, 0x03, 0x02, 0x00, 0x0A, 0x00}, 0x378, 2, 10},  // 0x379 is a status register, never written
        {{0x78, 0x02, 0x00, 0x00, 0x00, 0x00}, 0x278, 1, 50},  // printer 0, zoom 0 (would divide by zero)
        {{0x78, 0x02, 0x04, 0x00, 0x33, 0x00}, 0x278, 1, 50},  // printer 4, zoom 51
        {{0xBC, 0x03, 0x03}, 0x3BC, 1, 50},                    // cut short inside the second word
    };
    for (const auto& c : cases) {
        // Fresh settings for each row, so that 378h, 1 and 50 are the start values and not left
        // over from the row before.
        AnalyserSettings s;
        std::istringstream in(std::string(c.bytes.begin(), c.bytes.end()));
        read_config(in, s);
        EXPECT_EQ(s.port_address, c.port);
        EXPECT_EQ(s.printer_port, c.printer);
        EXPECT_EQ(s.samples_per_screen, c.zoom);
    }
}

AnalyserState sample_state() {
    AnalyserState st;
    // The pattern repeats every five samples and every five channels, which does not line up with
    // the eight channels in a byte. All four buffers therefore differ, and a swapped buffer or a
    // shifted bit shows up.
    for (int s = 0; s < kSampleCount; ++s)
        for (int c = 1; c <= kChannelCount; ++c) st.samples.set_level(c, s, ((s * 7 + c * 13) % 5) < 2);
    // The flags follow different divisors, so mixing up two flag tables would be noticed. Types
    // reach 62 at most and labels four characters, so clamping changes none of them.
    for (int c = 0; c < kChannelCount; ++c) {
        auto& ch = st.channels[static_cast<std::size_t>(c)];
        ch.used = c % 3 != 0;
        ch.dont_care = c % 2 == 0;
        ch.trigger_level = c % 4 == 1;
        ch.type = static_cast<std::uint16_t>(c * 2);
        ch.label.assign("CH" + std::to_string(c + 1));
    }
    st.settings.trigger_source = 0;
    st.settings.trigger_polarity = 1;
    st.settings.trigger_delay = 2;
    st.settings.clock_select = 5;
    st.settings.clock_polarity = 1;
    return st;
}

TEST(DataFile, PiecesSitAtTheirOffsets) {
    AnalyserState st;
    st.samples.set_level(9, 5, true);       // buffer 1, bit 0
    st.samples.set_level(32, 32767, true);  // buffer 3, bit 7, last byte
    st.channels[1].label.assign("CLK");
    st.channels[2].type = 2;
    st.channels[31].used = false;
    st.channels[4].dont_care = false;
    st.channels[4].trigger_level = true;
    st.settings.clock_select = 6;
    const std::string f = saved(st);
    ASSERT_EQ(f.size(), kDataFileSize);
    const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(f[i]); };
    // The buffers lie one after another, 32768 bytes each, so buffer 1 starts at 32768 and buffer
    // 3 at 98304. Channel 9 is in buffer 1 because (9 - 1) / 8 is 1.
    EXPECT_EQ(at(32768 + 5), 0x01);
    EXPECT_EQ(at(98304 + 32767), 0x80);
    EXPECT_EQ(at(kDontCareOffset + 0), 1);
    EXPECT_EQ(at(kDontCareOffset + 4), 0);
    EXPECT_EQ(at(kTriggerLevelOffset + 4), 1);
    // A label takes ten bytes, a length and nine characters, so the second one starts at offset
    // 10.
    EXPECT_EQ(at(kLabelOffset + 10), 3);  // channel 2's length byte
    EXPECT_EQ(f.substr(kLabelOffset + 11, 3), "CLK");
    EXPECT_EQ(at(kLabelOffset), 8);  // eight blanks
    EXPECT_EQ(f.substr(kLabelOffset + 1, 8), "        ");
    EXPECT_EQ(at(kUsedOffset + 31), 0);
    // Types are two-byte words, low byte first, so index 2 is found at offset 4.
    EXPECT_EQ(at(kTypeOffset + 4), 2);
    EXPECT_EQ(at(kTypeOffset + 5), 0);
    // The length 5 is given because the literal contains zero bytes, and the string would
    // otherwise end at the first one. The third byte is the delay and the fourth the clock select.
    EXPECT_EQ(f.substr(kSettingsOffset), std::string("\x01\x01\x00\x06\x00", 5));
}

TEST(DataFile, LoadsBackEqualAndSavesTheSameBytes) {
    const AnalyserState original = sample_state();
    const std::string first = saved(original);

    AnalyserState loaded;
    // These three differ from the start values, so a load that reset them would be caught as well
    // as one that overwrote them.
    loaded.settings.port_address = 0x278;
    loaded.settings.printer_port = 2;
    loaded.settings.samples_per_screen = 10;
    std::istringstream in(first);
    ASSERT_TRUE(read_data_file(in, loaded));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(loaded.samples.buffer(k), original.samples.buffer(k));
    EXPECT_EQ(loaded.channels, original.channels);
    EXPECT_EQ(loaded.settings.trigger_source, 0);
    EXPECT_EQ(loaded.settings.trigger_delay, 2);
    EXPECT_EQ(loaded.settings.clock_select, 5);
    EXPECT_EQ(loaded.settings.clock_polarity, 1);
    // Port, printer and zoom are not part of a data file.
    EXPECT_EQ(loaded.settings.port_address, 0x278);
    EXPECT_EQ(loaded.settings.printer_port, 2);
    EXPECT_EQ(loaded.settings.samples_per_screen, 10);
    // Comparing the bytes also covers the trigger polarity, which has no check of its own above.
    EXPECT_EQ(saved(loaded), first);
}

TEST(DataFile, OutOfRangeValuesAreClamped) {
    std::string f = saved(AnalyserState{});
    f[kLabelOffset] = static_cast<char>(200);  // label length past its nine characters
    f[kTypeOffset] = '\xFF';                   // type 0xFFFF
    f[kTypeOffset + 1] = '\xFF';
    f[kTypeOffset + 2] = 65;                          // one past A31
    f[kSettingsOffset + 2] = 9;                       // delay
    f[kSettingsOffset + 3] = static_cast<char>(200);  // clock select
    f[kDontCareOffset] = 7;                           // flags read as set/clear
    AnalyserState st;
    std::istringstream in(f);
    ASSERT_TRUE(read_data_file(in, st));
    EXPECT_EQ(st.channels[0].label.length, 9);
    EXPECT_EQ(st.channels[0].label.text().size(), 9u);
    // Type 64 is A31, the highest valid type, so both 0xFFFF and 65 end there.
    EXPECT_EQ(st.channels[0].type, 64);
    EXPECT_EQ(st.channels[1].type, 64);
    EXPECT_EQ(st.settings.trigger_delay, 3);
    // The byte 200 has to be read as unsigned to clamp to 7; as a signed char it would be -56.
    EXPECT_EQ(st.settings.clock_select, 7);
    EXPECT_TRUE(st.channels[0].dont_care);
}

TEST(DataFile, ShortFileLoadsWhatItHas) {
    const AnalyserState original = sample_state();
    const std::string full = saved(original);
    // Cut inside buffer 1 and inside the label of channel 3.
    for (std::size_t cut : {std::size_t{40000}, kLabelOffset + 25}) {
        AnalyserState st;
        std::istringstream in(full.substr(0, cut));
        ASSERT_TRUE(read_data_file(in, st));
        EXPECT_EQ(st.samples.buffer(0), original.samples.buffer(0));
        // Byte 39999 is the last one before the first cut, which is index 7231 in buffer 1.
        // Everything up to there must be loaded even though the buffer is incomplete.
        EXPECT_EQ(st.samples.level(9, 39999 - 32768), original.samples.level(9, 39999 - 32768));
        if (cut < kDontCareOffset) {
            // Bytes past the cut keep the zeros of a new state.
            EXPECT_EQ(st.samples.buffer(1)[40001 - 32768], 0);
            EXPECT_EQ(st.channels, ChannelRecords{});
        } else {
            // The second cut leaves labels 1 and 2 whole in the first 20 bytes and five of the ten
            // bytes of label 3. A partial label is dropped entirely, not shortened.
            EXPECT_EQ(st.channels[1].label, original.channels[1].label);
            EXPECT_EQ(st.channels[2].label, Label{});  // its record was cut
            EXPECT_EQ(st.channels[2].used, true);
            // The settings lie past the cut, so the clock select stays at 0 and not at the saved
            // 5.
            EXPECT_EQ(st.settings.clock_select, 0);
        }
    }
}

}  // namespace
}  // namespace torvex::quor
