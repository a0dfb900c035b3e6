// Key rules of the main menu: which key opens what, and how each setting steps.
#include "quor/model/menu_keys.h"

#include <gtest/gtest.h>

#include <array>

namespace torvex::quor {
namespace {

using namespace torvex::dos;

TEST(MenuKeys, EachKeyItsAction) {
    const struct {
        DosKey key;
        MenuAction action;
    } cases[] = {
        {kKeyF1, MenuAction::TimingDiagram},
        {kKeyF2, MenuAction::Listing},
        {kKeyF3, MenuAction::Nothing},
        {kKeyF4, MenuAction::EditChannels},
        {kKeyF5, MenuAction::TriggerSource},
        {kKeyF6, MenuAction::TriggerPolarity},
        {kKeyF7, MenuAction::TriggerDelay},
        {kKeyF8, MenuAction::ClockSelect},
        {kKeyF9, MenuAction::ClockPolarity},
        {kKeyF10, MenuAction::Nothing},
        {plain_key('a'), MenuAction::PortAddress},
        {plain_key('A'), MenuAction::PortAddress},
        {plain_key('p'), MenuAction::PrinterPort},
        {plain_key('l'), MenuAction::LoadData},
        {plain_key('S'), MenuAction::SaveData},
        {plain_key('q'), MenuAction::Quit},
        {plain_key('Q'), MenuAction::Quit},
        {kKeyEsc, MenuAction::Nothing},
        {kKeyEnter, MenuAction::Nothing},
        {plain_key('x'), MenuAction::Nothing},
        // A character is not a scan code: ';' shares F1's number, and F7's scan code is 'A'.
        {plain_key(59), MenuAction::Nothing},
        {extended_key('A'), MenuAction::TriggerDelay},
        {extended_key('Q'), MenuAction::Nothing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(menu_action_for_key(c.key), c.action) << int{c.key.code} << (c.key.extended ? " extended" : "");
}

// Every setting the menu steps, and the two it never touches.
std::array<int, 9> settings_of(const AnalyserSettings& s) {
    return {s.trigger_source, s.trigger_polarity, s.trigger_delay,      s.clock_select, s.clock_polarity,
            s.port_address,   s.printer_port,     s.samples_per_screen, s.view_position};
}

// From the last value of each setting one step gives the first again, and nothing else moves.
TEST(MenuKeys, SettingsStepAndWrapAround) {
    AnalyserSettings st;
    st.trigger_source = 1;
    st.trigger_polarity = 1;
    st.trigger_delay = 3;
    st.clock_select = 7;
    st.clock_polarity = 0;
    st.port_address = 0x3BC;
    st.printer_port = 3;
    const struct {
        MenuAction action;
        std::size_t setting;  // index in settings_of
        int stepped;
    } cases[] = {
        {MenuAction::TriggerSource, 0, 0}, {MenuAction::TriggerPolarity, 1, 0}, {MenuAction::TriggerDelay, 2, 0},
        {MenuAction::ClockSelect, 3, 0},   {MenuAction::ClockPolarity, 4, 1},   {MenuAction::PortAddress, 5, 0x378},
        {MenuAction::PrinterPort, 6, 1},
    };
    for (const auto& c : cases) {
        AnalyserSettings stepped = st;
        ASSERT_TRUE(apply_menu_setting(c.action, stepped)) << static_cast<int>(c.action);
        auto want = settings_of(st);
        want[c.setting] = c.stepped;
        EXPECT_EQ(settings_of(stepped), want) << static_cast<int>(c.action);
    }
    for (const MenuAction other :
         {MenuAction::Nothing, MenuAction::TimingDiagram, MenuAction::Listing, MenuAction::EditChannels,
          MenuAction::LoadData, MenuAction::SaveData, MenuAction::Quit}) {
        AnalyserSettings kept = st;
        EXPECT_FALSE(apply_menu_setting(other, kept));
        EXPECT_EQ(kept, st);
    }
}

TEST(MenuKeys, PortAddressesCycleThroughTheThreePorts) {
    EXPECT_EQ(next_port_address(0x378), 0x278);
    EXPECT_EQ(next_port_address(0x278), 0x3BC);
    EXPECT_EQ(next_port_address(0x3BC), 0x378);
    EXPECT_EQ(next_port_address(0x1234), 0x378);
}

}  // namespace
}  // namespace torvex::quor
