// Every result text, with row 0 and with a configuration row, and the -5 search for the cable.
#include "engine/result_text.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/engine.h"
#include "engine/signals.h"
#include "port/recording_port.h"

namespace torvex {
namespace {

// Checks that a numeric engine result turns into its exact user text and reaches the message sink.
// engine_result_text is driven straight from kCases, with Rows answering the lookup of a
// configuration row; row 0 gives the general wording, and a row number the wording for that row
// where one exists. The show_engine_result tests run an Engine over a RecordingPort and gather its
// output in Collected, so the order of the messages and the port traffic can be checked too.
struct Rows final : ConfigRowLookup {
    std::optional<ConfigRowInfo> row(int n) const override {
        // Device 20 prints as zanKMR5140 in -9 and -10, and -10 also quotes its fuse limit, 39761;
        // -8 and -17 use the file name alone.
        if (n == 3) return ConfigRowInfo{"board\\u3.jed", 20};  // zanKMR5140
        if (n == 4) return ConfigRowInfo{"%s%n.jed", 0x1000};   // a name is never a format
        return std::nullopt;
    }
};

// The strings are compared whole, so uneven line breaks count: -9 opens with a line break for row
// 0 but not for row 3, and -27 ends without one.
struct TextCase {
    EngineResult code;
    const char* row0;
    const char* row3;  // nullptr: the same as row0
};

// clang-format off
const TextCase kCases[] = {
    {0,   "\r\n\tOperation is done. No error.\r\n", nullptr},
    {-4,  "\r\n\tInvalid zanKMR part.\r\n", nullptr},
    {-6,  "\r\n\tThe board power is off.\r\n", nullptr},
    {-7,  "\r\n\tThe zanKMR device is not found.\r\n", nullptr},
    {-8,  "\r\n    File(s) given not found or cannot be opened.\r\n", "\r\n\tFile board\\u3.jed is not found.\r\n"},
    {-9,  "\r\n    File(s) given invalid for the corresponding device.\r\n",
          "\tFile board\\u3.jed is not a valid file for device zanKMR5140.\r\n"},
    {-10, "\r\n    Too many fuses detected in given file(s) for corresponding device(s).\r\n",
          "\r\n\tFile board\\u3.jed has more fuses for device zanKMR5140 than max fuse 39761 allows.\r\n"},
    {-11, "\r\n\tUnsuccessful program verification.\r\n", nullptr},
    {-12, "\r\n\tCannot verify the device; security fuse is set.\r\n", nullptr},
    {-13, "\r\n\tCurrent device is a nKMR device.  Cannot operate on non-ISP devices.\r\n", nullptr},
    {-14, "\r\n\tInternal error: unknown operation.\r\n", nullptr},
    {-15, "\r\n\tInternal error: There are too many chips in the daisy chain.\r\n", nullptr},
    {-16, "\r\n\tDevice is unrecognizable.\r\n", nullptr},
    {-17, "\r\n    File(s) given not recognizable JEDEC file(s).\r\n", "\r\n\tFile board\\u3.jed is not a recognizable JEDEC file.\r\n"},
    {-18, "\r\n    ISP file is not found.\r\n", nullptr},
    {-19, "\r\n\tSource file is not JEDEC.\r\n", nullptr},
    {-20, "\r\n\tProgram is out of memory.\r\n", nullptr},
    {-21, "\r\n\tHeader file is not found.\r\n", nullptr},
    {-22, "\r\n\tConfig file is not found.\r\n", nullptr},
    {-23, "\r\n\tError opening output file.\r\n", nullptr},
    {-24, "\r\n\tCannot perform Checksum; security fuse is set.\r\n", nullptr},
    {-25, "\r\n\tCannot perform Read & Save; security fuse is set.\r\n", nullptr},
    {-26, "\r\n   In row number 0, the operation is not supported in Vozov azizivid.\r\nThe supported operations are: PV, V, and NOP.\r\n\r\n",
          "\r\n   In row number 3, the operation is not supported in Vozov azizivid.\r\nThe supported operations are: PV, V, and NOP.\r\n\r\n"},
    {-27, "\r\n   In row number 0, the device is empty/not given.", "\r\n   In row number 3, the device is empty/not given."},
    {-30, "\r\n\tScan Board: setup failure.\r\n", nullptr},
    {-31, "\r\n\tUES read fail.\r\n", nullptr},
    {-32, "\r\n\tUES read fail. File name given is a directory.\r\n", nullptr},
    {-33, "Simulate ATE: Fail.\r\n", nullptr},
};
// clang-format on

TEST(EngineResultText, EveryCodeWithRowZeroAndWithARow) {
    const Rows rows;
    for (const TextCase& c : kCases) {
        EXPECT_EQ(engine_result_text(c.code, 0, &rows, 1), c.row0) << c.code;
        // A null row3 falls back to row0, which shows that those codes ignore the row: -7 gives
        // the same text for 0 and 3.
        EXPECT_EQ(engine_result_text(c.code, 3, &rows, 1), c.row3 ? c.row3 : c.row0) << c.code;
    }
    // The -5 text follows the last argument, the LPT number, and not the row: 2 gives LPT2, and 3
    // gives LPT3 even with row 3 set.
    EXPECT_EQ(engine_result_text(-5, 0, &rows, 2), "\r\n\tDownload cable is not detected on LPT2.\r\n");
    EXPECT_EQ(engine_result_text(-5, 3, &rows, 3), "\r\n\tDownload cable is not detected on LPT3.\r\n");
}

TEST(EngineResultText, CodesWithoutText) {
    // Gaps in the table, such as -28 and -29, and positive codes give no value at all rather than
    // an empty string. Row 3 comes with a null lookup here, which has to be tolerated.
    for (EngineResult code : {-1, -2, -3, -28, -29, -35, -100, 1, 5})
        for (std::int16_t row : {0, 3}) EXPECT_EQ(engine_result_text(code, row, nullptr, 1), std::nullopt) << code;
}

TEST(EngineResultText, RowNamesAreQuotedNotInterpreted) {
    const Rows rows;
    // The name has to come out letter for letter; used as a printf format, %n would write through
    // an argument that was never passed.
    EXPECT_EQ(engine_result_text(-9, 4, &rows, 1), "\tFile %s%n.jed is not a valid file for device zanKMR5110QN.\r\n");
    // A row the setup does not have: the texts keep their form with empty names.
    EXPECT_EQ(engine_result_text(-8, 9, &rows, 1), "\r\n\tFile  is not found.\r\n");
    // A null lookup counts as one without the row, so the text keeps its per-row form instead of
    // the general wording of row 0.
    EXPECT_EQ(engine_result_text(-8, 9, nullptr, 1), "\r\n\tFile  is not found.\r\n");
}

struct Collected : MessageSink {
    // One entry per show_message call, so comparing this vector checks how the output is split as
    // well as its wording.
    std::vector<std::string> texts;
    void show_message(std::string_view text) override { texts.emplace_back(text); }
};

TEST(ShowEngineResult, NoCableLooksForTheCableFirst) {
    RecordingPort port;
    // The cable is on LPT2 with no power; the operation ran on LPT1.
    port.set_responder([](std::uint16_t address, std::uint8_t last) -> std::uint8_t {
        // Other addresses answer 0x7F whatever was written, so a probe there sees no change when
        // it drives the cable line.
        if (address != 0x279) return 0x7F;
        // The sense bit follows the drive bit: driven gives kStatusCableSense, otherwise 0. No
        // other status bit is set, which is how this port shows a cable without power.
        return (last & kDataCableDrive) ? kStatusCableSense : 0;
    });
    Engine engine(port, port);
    Collected messages;
    engine.set_message_sink(&messages);
    engine.select_lpt_port(1);
    show_engine_result(engine, result::kNoCable, 0, nullptr);
    // The search reports first, in three calls with the port name as a piece of its own, and the
    // -5 text comes last. It names LPT1, where the operation ran, not LPT2, where the cable
    // answered.
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"\r\n\tThe zanTETHER Cable is detected on ", "LPT2",
                                                        ",\r\n\tbut the power is not ON.\r\n\r\n",
                                                        "\r\n\tDownload cable is not detected on LPT1.\r\n"}));
    EXPECT_EQ(engine.context().lpt_number, 0) << "no port has cable and power";
    EXPECT_FALSE(port.values_at(0x3BC).empty()) << "all three ports were probed";
}

// With no port selected (and no cable anywhere) the text still names a real port, never "LPT0".
TEST(ShowEngineResult, NoCableWithoutASelectedPortNamesLpt1) {
    RecordingPort port;
    port.set_idle_read(0x7F);
    Engine engine(port, port);
    Collected messages;
    engine.set_message_sink(&messages);
    engine.select_lpt_port(0);
    show_engine_result(engine, result::kNoCable, 0, nullptr);
    // The search adds no message when it finds no cable, so the -5 text stands alone.
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"\r\n\tDownload cable is not detected on LPT1.\r\n"}));
    EXPECT_EQ(engine.context().lpt_number, 0);
}

TEST(ShowEngineResult, WritesTheTextOnceAndNothingForSilentCodes) {
    RecordingPort port;
    Engine engine(port, port);
    Collected messages;
    engine.set_message_sink(&messages);
    show_engine_result(engine, -29, 0, nullptr);
    EXPECT_TRUE(messages.texts.empty());
    const Rows rows;
    // The silent code left the sink empty, so the single entry expected below can come from this
    // call alone.
    show_engine_result(engine, -17, 3, &rows);
    EXPECT_EQ(messages.texts,
              (std::vector<std::string>{"\r\n\tFile board\\u3.jed is not a recognizable JEDEC file.\r\n"}));
    EXPECT_TRUE(port.writes().empty()) << "only -5 touches the port";
}

}  // namespace
}  // namespace torvex
