// Key rules of the timing diagram, the listing, the channel editor and typed lines.
#include "quor/model/view_keys.h"

#include <gtest/gtest.h>

namespace torvex::quor {
namespace {

using namespace torvex::dos;

// Presses DOS keys on the timing view, the listing, the channel editor and a typed line, and
// checks both the command handed back and the state left behind. The handlers change their
// arguments in place, so a test sets up settings, cursors, channel records or text, presses a key
// and then reads the same objects. A TimingCase is one press in the timing view: p and n are the
// view position and samples per screen before it, the want_ fields the state after it. Later tests
// press several keys on one object, so the order of their calls matters.
struct TimingCase {
    const char* what;
    std::int32_t p;
    int n;
    TimingCursors cursors;
    DosKey key;
    std::int32_t want_p;
    int want_n;
    std::int32_t want_c1, want_c2;
};

TEST(TimingKeys, MoveTheViewAndTheCursors) {
    // While off, both cursors rest at kTriggerSample; rows that start from this value expect it
    // back unchanged, except the one where c turns the cursors on.
    const TimingCursors off{};
    const TimingCursors on{100, 200, true};
    // The view position stays between 0 and 32767 - n: with n = 50 the last view starts at 32717,
    // with n = 100 at 32667. Zooming out has to clamp again, because 32757 fits n = 10 but n = 25
    // allows no more than 32742. Centring on the trigger gives 16372 for n = 25, which is 16384
    // less 12, half of 25 rounded down.
    const TimingCase cases[] = {
        {"left", 10, 50, off, kKeyLeft, 9, 50, kTriggerSample, kTriggerSample},
        {"left at 0", 0, 50, off, kKeyLeft, 0, 50, kTriggerSample, kTriggerSample},
        {"right at the end", 32717, 50, off, kKeyRight, 32717, 50, kTriggerSample, kTriggerSample},
        {"right", 32716, 50, off, kKeyRight, 32717, 50, kTriggerSample, kTriggerSample},
        {"end", 5, 100, off, kKeyEnd, 32667, 100, kTriggerSample, kTriggerSample},
        {"home", 500, 10, off, kKeyHome, 0, 10, kTriggerSample, kTriggerSample},
        {"pan left stops at 0", 30, 50, off, plain_key('['), 0, 50, kTriggerSample, kTriggerSample},
        {"pan right stops at the end", 32730, 25, off, plain_key(']'), 32742, 25, kTriggerSample, kTriggerSample},
        {"trigger centred", 0, 25, off, plain_key('T'), 16372, 25, kTriggerSample, kTriggerSample},
        {"zoom in", 100, 100, off, plain_key('z'), 100, 50, kTriggerSample, kTriggerSample},
        {"zoom in from 10", 100, 10, off, plain_key('Z'), 100, 10, kTriggerSample, kTriggerSample},
        {"zoom out clamps the view", 32757, 10, off, plain_key('x'), 32742, 25, kTriggerSample, kTriggerSample},
        {"zoom out to 100 clamps", 32742, 50, off, plain_key('X'), 32667, 100, kTriggerSample, kTriggerSample},
        {"cursor keys need cursors on", 50, 50, off, plain_key('<'), 50, 50, kTriggerSample, kTriggerSample},
        {"cursor 1 left", 50, 50, on, plain_key(','), 50, 50, 99, 200},
        {"cursor 1 left past the edge scrolls", 100, 50, on, plain_key('<'), 99, 50, 99, 200},
        {"cursor 1 right past p + n scrolls", 50, 50, on, plain_key('>'), 51, 50, 101, 200},
        {"cursor 1 right inside the view", 60, 50, on, plain_key('.'), 60, 50, 101, 200},
        {"cursor 2 left", 50, 50, on, plain_key('('), 50, 50, 100, 199},
        {"cursor 2 right scrolls", 100, 100, on, plain_key('0'), 101, 100, 100, 201},
        {"cursor 2 right with 9", 150, 100, on, plain_key('9'), 150, 100, 100, 199},
        {"cursor at 0 stays", 0, 50, {0, 5, true}, plain_key('<'), 0, 50, 0, 5},
        {"cursor at 32767 stays", 32717, 50, {32767, 5, true}, plain_key('>'), 32717, 50, 32767, 5},
        {"cursors on", 1000, 50, off, plain_key('c'), 1000, 50, 1012, 1038},
        {"cursors off", 1000, 50, on, plain_key('C'), 1000, 50, kTriggerSample, kTriggerSample},
    };
    for (const auto& c : cases) {
        AnalyserSettings s;
        s.view_position = c.p;
        s.samples_per_screen = static_cast<std::uint16_t>(c.n);
        // The key moves the cursors in place, so it works on a copy of the const row. A cursor
        // that leaves the span p to p + n, both ends included, pulls the view along: with p = 50
        // and n = 50, going from 100 to 101 passes the edge and p becomes 51, while going to 99
        // leaves p alone. Switching on places the cursors 12 samples inside the ends of the view,
        // at 1012 and 1038 for 1000 to 1050.
        TimingCursors cur = c.cursors;
        // Redraw is expected even when the key had no effect, as with left at position 0 or
        // zooming in from 10.
        EXPECT_EQ(apply_timing_key(s, cur, c.key), TimingCommand::Redraw) << c.what;
        EXPECT_EQ(s.view_position, c.want_p) << c.what;
        EXPECT_EQ(s.samples_per_screen, c.want_n) << c.what;
        EXPECT_EQ(cur.cursor1, c.want_c1) << c.what;
        EXPECT_EQ(cur.cursor2, c.want_c2) << c.what;
    }
}

TEST(TimingKeys, CommandsAndPressingCTwice) {
    AnalyserSettings s;
    TimingCursors cur;
    EXPECT_EQ(apply_timing_key(s, cur, kKeyEsc), TimingCommand::Leave);
    EXPECT_EQ(apply_timing_key(s, cur, plain_key('h')), TimingCommand::KeyList);
    EXPECT_EQ(apply_timing_key(s, cur, plain_key('G')), TimingCommand::GrabPicture);
    EXPECT_EQ(apply_timing_key(s, cur, plain_key('p')), TimingCommand::PrintPage);
    EXPECT_EQ(apply_timing_key(s, cur, plain_key('S')), TimingCommand::SavePage);
    EXPECT_EQ(apply_timing_key(s, cur, plain_key('q')), TimingCommand::Nothing);
    EXPECT_EQ(apply_timing_key(s, cur, kKeyF3), TimingCommand::Nothing);
    // Taken just before the two presses of c, so the comparison at the end shows that switching
    // cursors on and off touches only the TimingCursors, not the settings.
    const AnalyserSettings before = s;
    apply_timing_key(s, cur, plain_key('c'));
    EXPECT_TRUE(cur.on);
    apply_timing_key(s, cur, plain_key('c'));
    EXPECT_FALSE(cur.on);
    EXPECT_EQ(cur.cursor1, kTriggerSample);
    EXPECT_EQ(cur.cursor2, kTriggerSample);
    EXPECT_EQ(s, before);
}

// The last listing position is 32728, and a page is 39 lines: PgUp from 100 gives 61, PgDn gives
// 139. Near the ends the page is cut short, since 20 - 39 would fall below 0 and 32700 + 39 =
// 32739 would pass the limit.
TEST(ListingKeys, ScrollWithinMemory) {
    const struct {
        std::int32_t p;
        DosKey key;
        std::int32_t want;
    } cases[] = {
        {0, kKeyUp, 0},     {5, kKeyUp, 4},      {32727, kKeyDown, 32728},   {32728, kKeyDown, 32728},
        {20, kKeyPgUp, 0},  {100, kKeyPgUp, 61}, {32700, kKeyPgDn, 32728},   {100, kKeyPgDn, 139},
        {999, kKeyHome, 0}, {0, kKeyEnd, 32728}, {0, plain_key('t'), 16364},
    };
    for (const auto& c : cases) {
        AnalyserSettings s;
        s.view_position = c.p;
        EXPECT_EQ(apply_listing_key(s, c.key), ListingCommand::Redraw);
        EXPECT_EQ(s.view_position, c.want) << c.p;
    }
    AnalyserSettings s;
    EXPECT_EQ(apply_listing_key(s, plain_key('g')), ListingCommand::GrabPicture);
    EXPECT_EQ(apply_listing_key(s, kKeyEsc), ListingCommand::Leave);
    // Left scrolls the timing view but has no meaning here, so it must not ask for a redraw.
    EXPECT_EQ(apply_listing_key(s, kKeyLeft), ListingCommand::Nothing);
}

// Rows count from 1 and channels from 0, so row 5 edits ch[4]. Column 2 is the trigger cell.
TEST(EditorKeys, TriggerCellCyclesXThen0Then1) {
    ChannelRecords ch{};
    EditorCursor cur{5, 2};
    std::string seen;
    // dont_care is looked at first; trigger_level only counts once dont_care is false.
    const auto cell = [&] { return ch[4].dont_care ? 'X' : (ch[4].trigger_level ? '1' : '0'); };
    seen += cell();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(apply_editor_key(cur, ch, kKeySpace), EditorCommand::RowChanged);
        seen += cell();
    }
    EXPECT_EQ(seen, "X01X");
    // The neighbouring record must still equal a default one, which would catch a row used as an
    // index without subtracting 1.
    EXPECT_EQ(ch[3], ChannelRecord{});
}

// Rows wrap round, from 1 up to 32 and back down to 1, but columns stop at 1 and 4. The presses
// build on one another: the cursor is left on row 1, so the later checks read ch[0].
TEST(EditorKeys, CursorUsedAndType) {
    ChannelRecords ch{};
    EditorCursor cur;
    apply_editor_key(cur, ch, kKeyUp);
    EXPECT_EQ(cur.row, 32);
    apply_editor_key(cur, ch, kKeyDown);
    EXPECT_EQ(cur.row, 1);
    apply_editor_key(cur, ch, kKeyLeft);
    EXPECT_EQ(cur.column, 1);
    apply_editor_key(cur, ch, kKeySpace);
    EXPECT_FALSE(ch[0].used);
    // From column 1, five steps right would pass column 4; the cursor has to stop there rather
    // than wrap.
    for (int i = 0; i < 5; ++i) apply_editor_key(cur, ch, kKeyRight);
    EXPECT_EQ(cur.column, 4);
    EXPECT_EQ(apply_editor_key(cur, ch, kKeyEnter), EditorCommand::EnterLabel);
    cur.column = 3;
    // At type 0 the minus key changes nothing, yet the row is still reported as changed.
    EXPECT_EQ(apply_editor_key(cur, ch, plain_key('-')), EditorCommand::RowChanged);
    EXPECT_EQ(ch[0].type, 0);
    // Plus and equals do the same thing, so the shift key does not matter. Seventy presses are
    // more than the 64 steps from 0 to the top, which shows that the type stops at 64.
    for (int i = 0; i < 70; ++i) apply_editor_key(cur, ch, plain_key(i % 2 ? '+' : '='));
    EXPECT_EQ(ch[0].type, 64);
    apply_editor_key(cur, ch, plain_key('_'));
    EXPECT_EQ(ch[0].type, 63);
    EXPECT_EQ(apply_editor_key(cur, ch, kKeySpace), EditorCommand::Nothing);
}

TEST(LineKeys, LengthLimitBackspaceAndEnds) {
    std::string text;
    for (char c : std::string("ABCDEFGHI"))
        EXPECT_EQ(apply_line_key(text, 8, plain_key(static_cast<std::uint8_t>(c))), LineEdit::Editing);
    EXPECT_EQ(text, "ABCDEFGH");  // the ninth character is refused
    // Removing the H leaves seven characters and room for one more. The next three keys are
    // therefore refused for what they are, not because the line is full.
    apply_line_key(text, 8, kKeyBackspace);
    apply_line_key(text, 8, plain_key(7));  // control characters are not typed
    apply_line_key(text, 8, plain_key(127));
    apply_line_key(text, 8, kKeyF1);
    EXPECT_EQ(text, "ABCDEFG");
    EXPECT_EQ(apply_line_key(text, 8, kKeyEnter), LineEdit::Accepted);
    EXPECT_EQ(apply_line_key(text, 8, kKeyEsc), LineEdit::Aborted);
}

}  // namespace
}  // namespace torvex::quor
