// Drawing at most once a frame: which shown screens are drawn at once, which are held, and that a held
// screen is drawn before a wait (and only once).
#include "readme/present/frame_pacing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvex::readme {
namespace {

using std::chrono::microseconds;

struct Event {
    int at_us;   // from the first event
    bool wait;   // before a wait for a key; else a screen shown
    bool drawn;  // what is drawn then
};

struct PacingCase {
    const char* name;
    std::vector<Event> events;
};

class FramePacingTest : public ::testing::TestWithParam<PacingCase> {};

TEST_P(FramePacingTest, DrawsAtMostOnceAFrame) {
    FramePacing pacing;
    const FramePacing::Clock::time_point start{};
    for (std::size_t k = 0; k < GetParam().events.size(); ++k) {
        const Event& e = GetParam().events[k];
        const auto now = start + microseconds(e.at_us);
        EXPECT_EQ(e.wait ? pacing.draw_held(now) : pacing.draw_now(now), e.drawn) << "event " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FramePacingTest,
    ::testing::Values(
        // The first screen is drawn at once; nothing is held, so a wait draws nothing.
        PacingCase{"FirstScreenAtOnce", {{0, false, true}, {5, true, false}}},
        // The loading counter: many screens within a frame are held, the newest drawn before the wait.
        PacingCase{"BurstHeldThenDrawnBeforeTheWait",
                   {{0, false, true}, {100, false, false}, {200, false, false}, {300, true, true}, {400, true, false}}},
        // A screen a whole frame after the last drawn one is drawn at once.
        PacingCase{"AFrameLaterDrawnAtOnce", {{0, false, true}, {16'667, false, true}, {16'700, true, false}}},
        PacingCase{"JustInsideTheFrameHeld", {{0, false, true}, {16'666, false, false}, {16'666, true, true}}},
        // The frame counts from the last screen drawn, a held one drawn before a wait included.
        PacingCase{"FrameCountsFromTheHeldScreenDrawn",
                   {{0, false, true},
                    {10'000, false, false},
                    {12'000, true, true},
                    {20'000, false, false},
                    {28'700, false, true}}},
        // Showing slower than the frame rate: every screen drawn.
        PacingCase{"SlowShowsAllDrawn", {{0, false, true}, {20'000, false, true}, {40'000, false, true}}}),
    [](const ::testing::TestParamInfo<PacingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvex::readme
