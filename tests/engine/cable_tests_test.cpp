// Port selection and the cable and power tests, pinned by their writes, their reads and their waits.
#include "engine/cable_tests.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "port/recording_port.h"

namespace torvex {
namespace {

// Pins port selection and the cable and power tests against a recording port that logs writes with
// their times, counts reads and advances a simulated clock. Status bytes come from a script, a
// constant or a responder that sees the last value written, which is how a looped cable is
// imitated. The first tests drive the single routines through Signals; the later ones go through
// Engine, which combines them to probe one port or search LPT1 to LPT3, and also check the context
// and the messages.
constexpr std::uint16_t kData = 0x378;
constexpr std::uint16_t kStatus = 0x379;

// Each pair is a value and the millisecond at which it is written; the address is the LPT1 data
// port throughout.
std::vector<PortWrite> writes_at(std::initializer_list<std::pair<std::uint8_t, std::uint64_t>> values) {
    std::vector<PortWrite> out;
    for (auto [v, t] : values) out.push_back({kData, v, t});
    return out;
}

// A cable on LPT1 that loops data bit 6 to status bit 5, with board power.
std::uint8_t looped_cable(std::uint16_t address, std::uint8_t last) {
    if (address != kStatus) return 0;
    // With 0x40 last written this gives 0x20 | 0x08 = 0x28, and with 0x00 it gives 0x08.
    return static_cast<std::uint8_t>(((last & kDataCableDrive) ? kStatusCableSense : 0) | kStatusPower);
}

TEST(SelectLptPort, TableAndNone) {
    struct Case {
        int n;
        std::int16_t number;
        std::uint16_t data, status;
    };
    // The status port is the data port plus one even when nothing is selected, which is why a
    // number outside 1 to 3 gives 0 and 1.
    for (const Case c : {Case{1, 1, 0x378, 0x379}, Case{2, 2, 0x278, 0x279}, Case{3, 3, 0x3BC, 0x3BD}, Case{4, 0, 0, 1},
                         Case{0, 0, 0, 1}, Case{-1, 0, 0, 1}}) {
        EngineContext context;
        // Starting from 2 shows that a bad number clears the selection and does not leave the old
        // one in place.
        context.lpt_number = 2;
        const LptPort p = select_lpt_port(context, c.n);
        EXPECT_EQ(context.lpt_number, c.number) << c.n;
        EXPECT_EQ(context.data_port, c.data) << c.n;
        EXPECT_EQ(context.status_port, c.status) << c.n;
        EXPECT_EQ(p.data_port, c.data);
    }
}

TEST(CheckCable, DrivesHighThenLowTenMillisecondsApart) {
    RecordingPort port;
    port.set_responder(looped_cable);
    Signals s(port, port, kData, kStatus);
    EXPECT_TRUE(check_cable(s));
    // The second write comes after 10 ms and another 10 ms pass after it, which makes up the 20 ms
    // checked below.
    EXPECT_EQ(port.writes(), writes_at({{0x40, 0}, {0x00, 10}}));
    EXPECT_EQ(port.reads(), 2u);
    EXPECT_EQ(port.time_ms(), 20u);
}

TEST(CheckCable, OnlyAChangeOfTheSenseBitCounts) {
    struct Case {
        const char* name;
        std::uint8_t driven, released;
        bool cable;
    };
    // Either direction of change proves a cable, so an inverted loop passes. In the last row 0xDF
    // has every bit but 0x20 set, and 0x08 lacks it as well, so the sense bit stays 0 while others
    // change.
    for (const Case c :
         {Case{"looped", 0x20, 0x00, true}, Case{"inverted", 0x00, 0x20, true}, Case{"stuck high", 0x20, 0x20, false},
          Case{"stuck low", 0x00, 0x00, false}, Case{"other bits change", 0xDF, 0x00 | 0x08, false}}) {
        RecordingPort port;
        port.script({c.driven, c.released});
        Signals s(port, port, kData, kStatus);
        EXPECT_EQ(check_cable(s), c.cable) << c.name;
    }
}

TEST(CheckPower, TwoSamplesFiveMillisecondsApartBothHigh) {
    struct Case {
        std::uint8_t first, second;
        bool power;
    };
    // The value 0xF7 has every bit except the power bit 0x08, so the other status lines must not
    // pass for power.
    for (const Case c : {Case{0x08, 0x08, true}, Case{0x08, 0x00, false}, Case{0x00, 0x08, false},
                         Case{0x00, 0x00, false}, Case{0xF7, 0xF7, false}}) {
        RecordingPort port;
        port.script({c.first, c.second});
        Signals s(port, port, kData, kStatus);
        EXPECT_EQ(check_power(s), c.power) << int(c.first) << "," << int(c.second);
        EXPECT_EQ(port.writes(), writes_at({{0x00, 0}}));
        // Both samples are taken even when the first is already low, so the routine takes the same
        // time for every row.
        EXPECT_EQ(port.reads(), 2u);
        EXPECT_EQ(port.time_ms(), 10u);
    }
}

TEST(CablePresentQuick, NoWaits) {
    RecordingPort port;
    port.set_responder(looped_cable);
    Signals s(port, port, kData, kStatus);
    EXPECT_TRUE(cable_present_quick(s));
    // A write of 0x05 and 0x00 comes before the drive bit is raised and dropped. With two reads
    // and no waiting, the test is cheap enough to run on each port in a search.
    EXPECT_EQ(port.values_at(kData), (std::vector<std::uint8_t>{0x05, 0x00, 0x40, 0x00}));
    EXPECT_EQ(port.reads(), 2u);
    EXPECT_EQ(port.time_ms(), 0u);

    RecordingPort stuck;
    // The value 0x28 holds the sense and power bits high whatever is written; without a change
    // there is no cable, power or not.
    stuck.set_idle_read(0x28);
    Signals t(stuck, stuck, kData, kStatus);
    EXPECT_FALSE(cable_present_quick(t));
}

// Keeps its own copy of every text, so the pieces can be compared after the call that passed the
// views has returned.
struct CollectedMessages : MessageSink {
    std::vector<std::string> texts;
    void show_message(std::string_view text) override { texts.emplace_back(text); }
};

// A port with a cable (and power or not) on some of LPT1..3; the others read a constant.
struct Ports {
    // With 0 no status address of LPT1 to LPT3 matches, so all three ports read the constant.
    int cable_on = 0;
    bool power = true;
    std::uint8_t operator()(std::uint16_t address, std::uint8_t last) const {
        const LptPort p = lpt_port(cable_on);
        // The constant 0x7F has both the sense and the power bit set. A port without a cable
        // therefore looks powered, and it is the unchanging sense bit that must rule it out.
        if (address != p.status_port) return 0x7F;
        return static_cast<std::uint8_t>(((last & kDataCableDrive) ? kStatusCableSense : 0) |
                                         (power ? kStatusPower : 0));
    }
};

TEST(ProbeLptPort, CableWithoutPowerIsReported) {
    RecordingPort port;
    port.set_responder(Ports{2, false});
    Engine engine(port, port);
    CollectedMessages messages;
    engine.set_message_sink(&messages);

    EXPECT_FALSE(engine.probe_lpt_port(1));
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(engine.context().lpt_number, 1);
    // LPT1: the quick test alone.
    EXPECT_EQ(port.values_at(0x378), (std::vector<std::uint8_t>{0x05, 0x00, 0x40, 0x00}));

    // Clearing the log separates the two probes, so the checks that follow see the second one
    // alone.
    port.clear_record();
    EXPECT_FALSE(engine.probe_lpt_port(2));
    // The fifth value, 0x00, is the power test's write; it follows the quick test's four because a
    // cable was found here.
    EXPECT_EQ(port.values_at(0x278), (std::vector<std::uint8_t>{0x05, 0x00, 0x40, 0x00, 0x00}));
    // One notice arrives as three separate messages, with the port name as the middle one.
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"\r\n\tThe zanTETHER Cable is detected on ", "LPT2",
                                                        ",\r\n\tbut the power is not ON.\r\n\r\n"}));
}

TEST(FindCablePort, SelectsTheFirstPortWithCableAndPower) {
    struct Case {
        Ports board;
        std::int16_t selected;
        std::size_t messages;
    };
    // In the third row the cable on LPT2 has no power: the notice's three pieces are shown, the
    // port is not accepted, and the search ends with nothing selected.
    for (const Case c : {Case{{1, true}, 1, 0}, Case{{3, true}, 3, 0}, Case{{2, false}, 0, 3}, Case{{0, true}, 0, 0}}) {
        RecordingPort port;
        port.set_responder(c.board);
        Engine engine(port, port);
        CollectedMessages messages;
        engine.set_message_sink(&messages);
        // LPT2 is selected beforehand, so the rows that expect 0 show that a failed search drops
        // the earlier choice.
        engine.select_lpt_port(2);
        engine.find_cable_port();
        EXPECT_EQ(engine.context().lpt_number, c.selected) << c.board.cable_on;
        EXPECT_EQ(engine.context().data_port, lpt_port(c.selected).data_port);
        EXPECT_EQ(engine.context().status_port, lpt_port(c.selected).status_port);
        EXPECT_EQ(messages.texts.size(), c.messages);
    }
    // The whole search for a cable on LPT2: the quick test on LPT1, the quick and the power test on LPT2,
    // and nothing on LPT3.
    RecordingPort port;
    port.set_responder(Ports{2, true});
    Engine engine(port, port);
    engine.find_cable_port();
    const std::vector<PortWrite> expected{
        {0x378, 0x05, 0}, {0x378, 0x00, 0}, {0x378, 0x40, 0}, {0x378, 0x00, 0}, {0x278, 0x05, 0},
        {0x278, 0x00, 0}, {0x278, 0x40, 0}, {0x278, 0x00, 0}, {0x278, 0x00, 0},
    };
    EXPECT_EQ(port.writes(), expected);
    // The 10 ms belong to the single power test on LPT2; the two quick tests add nothing.
    EXPECT_EQ(port.time_ms(), 10u);
    EXPECT_EQ(engine.context().lpt_number, 2);
}

TEST(AnyPortHasCable, KeepsTheSelectedPort) {
    for (int cable_on : {0, 1, 2, 3}) {
        RecordingPort port;
        port.set_responder(Ports{cable_on, false});  // power does not matter here
        Engine engine(port, port);
        engine.select_lpt_port(2);  // not the last port probed, so keeping it is the routine's work
        // LPT2 must stay selected whether a cable is found or not, so the row with 0 matters as
        // much as the others.
        EXPECT_EQ(engine.any_port_has_cable(), cable_on != 0);
        EXPECT_EQ(engine.context().lpt_number, 2);
        EXPECT_EQ(engine.context().data_port, 0x278);
        EXPECT_EQ(engine.context().status_port, 0x279);
        // Every port gets the full cable test.
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(port.values_at(lpt_port(n).data_port), (std::vector<std::uint8_t>{0x40, 0x00})) << n;
    }
}

}  // namespace
}  // namespace torvex
