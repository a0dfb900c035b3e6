// Key codes, key scripts and getch()-style reading.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <string>

#include "dos/key_script.h"

namespace torvex::dos {
namespace {

// Pins the three layers that turn script text into keyboard input: names to key codes and back,
// script text or a script file to a list of keys, and a key source read one key or one byte at a
// time. Keys carry a code plus an extended flag, and the getch-style reader splits an extended key
// into two results. Bad scripts and missing files come back as error values whose text is checked
// too.
TEST(DosKeys, NamedKeysCarryTheKeyboardCodes) {
    struct Case {
        const char* name;
        std::uint8_t code;
        bool extended;
    };
    const Case cases[] = {
        {"ESC", 27, false},   {"ENTER", 13, false}, {"BACKSPACE", 8, false}, {"TAB", 9, false},
        {"SPACE", 32, false}, {"F1", 59, true},     {"F10", 68, true},       {"HOME", 71, true},
        {"UP", 72, true},     {"PGUP", 73, true},   {"LEFT", 75, true},      {"RIGHT", 77, true},
        {"END", 79, true},    {"DOWN", 80, true},   {"PGDN", 81, true},      {"DEL", 83, true},
    };
    for (const Case& c : cases) {
        std::optional<DosKey> key = key_from_name(c.name);
        ASSERT_TRUE(key) << c.name;
        EXPECT_EQ(key->code, c.code) << c.name;
        EXPECT_EQ(key->extended, c.extended) << c.name;
        EXPECT_EQ(key_name(*key), c.name);
    }
    // The numbering starts at 1, so function_key(1) is named "F1" and function_key(10) "F10";
    // "F11" must not resolve.
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(key_name(function_key(n)), "F" + std::to_string(n));
    EXPECT_FALSE(key_from_name("F11"));
    EXPECT_FALSE(key_from_name("ESCAPE"));
    // An ordinary character has no key name, and the lookup answers with an empty string.
    EXPECT_TRUE(key_name(plain_key('a')).empty());
}

TEST(DosKeys, GetchGivesZeroThenScanCodeForExtendedKeys) {
    ScriptKeySource source({plain_key('p'), kKeyEnd, kKeyEsc, kKeyF1});
    GetchReader reader(source);
    // An extended key takes two calls: End gives 0 then 79, and F1 gives 0 then 59, while ESC is a
    // plain 27 in one call. Once the script is used up, each further call here gives -1.
    const int expected[] = {'p', 0, 79, 27, 0, 59, -1, -1};
    for (int code : expected) EXPECT_EQ(reader.getch(), code);
}

TEST(KeyScript, TokensBecomeKeys) {
    struct Case {
        const char* script;
        std::vector<DosKey> keys;
    };
    // Key names match in either case ("esc", "PgDn"), but a single character keeps its case, so
    // "p" and "P" differ. Spaces, tabs and line ends in a run separate tokens just once.
    const Case cases[] = {
        {"S T 1 ENTER", {plain_key('S'), plain_key('T'), plain_key('1'), kKeyEnter}},
        {"  esc\tPgDn\n\r end  ", {kKeyEsc, kKeyPgDn, kKeyEnd}},
        {"p P", {plain_key('p'), plain_key('P')}},
        {"", {}},
        {"SPACE TAB BACKSPACE DEL", {kKeySpace, kKeyTab, kKeyBackspace, kKeyDel}},
        {"UP DOWN LEFT RIGHT HOME PGUP F5", {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyHome, kKeyPgUp, kKeyF5}},
        {"@ | \x81", {plain_key('@'), plain_key('|'), plain_key(0x81)}},
    };
    for (const Case& c : cases) {
        auto keys = parse_key_script(std::string_view(c.script));
        ASSERT_TRUE(keys) << c.script << ": " << keys.error();
        EXPECT_EQ(*keys, c.keys) << c.script;
    }
}

TEST(KeyScript, UnknownTokenIsNamedInTheError) {
    // The bytes 1 and 2 are not separators, so the last script is one unknown token and not ESC
    // followed by something.
    for (const char* script : {"UP PAGEDOWN", "F11", "ab", "ESC\x01\x02"}) {
        auto keys = parse_key_script(std::string_view(script));
        ASSERT_FALSE(keys) << script;
        EXPECT_NE(keys.error().find("unknown key"), std::string::npos) << keys.error();
    }
    auto keys = parse_key_script(std::string_view("DOWN PAGEDOWN"));
    EXPECT_NE(keys.error().find("\"PAGEDOWN\""), std::string::npos) << keys.error();
}

TEST(KeyScript, AtFileReadsTheScriptFromTheFile) {
    std::string path = ::testing::TempDir() + "keys_" + std::to_string(::getpid()) + ".txt";
    {
        // The inner block closes the stream, so the text is on disk before the script is loaded.
        std::ofstream out(path);
        out << "DOWN DOWN\nq ESC\n";
    }
    auto keys = load_key_script("@" + path);
    ASSERT_TRUE(keys) << keys.error();
    EXPECT_EQ(*keys, (std::vector<DosKey>{kKeyDown, kKeyDown, plain_key('q'), kKeyEsc}));
    std::remove(path.c_str());

    // The path was just removed, so the same name now serves as the missing file, and the error
    // must mention it.
    auto missing = load_key_script("@" + path);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find(path), std::string::npos);

    // "@" alone and "@ ..." are the @ key, not a file.
    EXPECT_EQ(*load_key_script("@"), std::vector<DosKey>{plain_key('@')});
    EXPECT_EQ(*load_key_script("@ ESC"), (std::vector<DosKey>{plain_key('@'), kKeyEsc}));
    EXPECT_EQ(*load_key_script("HOME"), std::vector<DosKey>{kKeyHome});
}

TEST(KeyScript, SourceEndsWhenTheScriptRunsOut) {
    ScriptKeySource source({kKeyUp});
    EXPECT_TRUE(source.key_waiting());
    EXPECT_EQ(source.read_key(), kKeyUp);
    EXPECT_EQ(source.keys_left(), 0u);
    EXPECT_EQ(source.read_key(), std::nullopt);
    EXPECT_TRUE(source.key_waiting());  // an ended source never blocks
}

}  // namespace
}  // namespace torvex::dos
