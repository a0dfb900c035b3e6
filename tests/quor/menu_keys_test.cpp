// Key rules of the main menu: which key opens what, and how each setting steps.
#include "quor/model/menu_keys.h"

#include <gtest/gtest.h>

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

TEST(MenuKeys, SettingsStepAndWrapAround) {
    AnalyserSettings st;
    st.trigger_source = 1;
    st.trigger_delay = 3;
    st.clock_select = 7;
    st.port_address = 0x3BC;
    st.printer_port = 3;
    const AnalyserSettings before = st;

    ASSERT_TRUE(apply_menu_setting(MenuAction::TriggerSource, st));
    EXPECT_EQ(st.trigger_source, 0);
    ASSERT_TRUE(apply_menu_setting(MenuAction::TriggerPolarity, st));
    EXPECT_EQ(st.trigger_polarity, 0);
    ASSERT_TRUE(apply_menu_setting(MenuAction::TriggerDelay, st));
    EXPECT_EQ(st.trigger_delay, 0);
    ASSERT_TRUE(apply_menu_setting(MenuAction::ClockSelect, st));
    EXPECT_EQ(st.clock_select, 0);
    ASSERT_TRUE(apply_menu_setting(MenuAction::ClockPolarity, st));
    EXPECT_EQ(st.clock_polarity, 1);
    ASSERT_TRUE(apply_menu_setting(MenuAction::PortAddress, st));
    EXPECT_EQ(st.port_address, 0x378);
    ASSERT_TRUE(apply_menu_setting(MenuAction::PrinterPort, st));
    EXPECT_EQ(st.printer_port, 1);
    EXPECT_EQ(st.samples_per_screen, before.samples_per_screen);
    EXPECT_EQ(st.view_position, before.view_position);

    for (const MenuAction other :
         {MenuAction::Nothing, MenuAction::TimingDiagram, MenuAction::Listing, MenuAction::EditChannels,
          MenuAction::LoadData, MenuAction::SaveData, MenuAction::Quit}) {
        const AnalyserSettings kept = st;
        EXPECT_FALSE(apply_menu_setting(other, st));
        EXPECT_EQ(st, kept);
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
