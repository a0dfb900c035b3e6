// readme's command line and the terminal key table.
#include <gtest/gtest.h>

#include <curses.h>

#include "readme/command_line.h"
#include "readme/present/curses_keys.h"

namespace torvex::readme {
namespace {

using namespace torvex::dos;

// Checks how readme reads its arguments and how terminal key codes become DOS keys. Parsing yields
// either a filled-in command line or an error text, so the tests settle which one they have before
// reading it. The key tests cover the two routes a key can take: a single curses code, or an ESC
// followed at once by another byte, where separate predicates tell where a longer sequence begins
// and ends.
TEST(CommandLine, OptionsAndTheFile) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string file;
        std::optional<std::string> keys;
        bool dump;
        std::optional<std::string> printer;
    };
    // The first file name wins and README.DOC stands in when there is none. An option's value may
    // follow as the next argument or after an equals sign, and the @ or | in front of it is kept
    // as typed. After a bare -- even --dump is a file name, and so is a single dash.
    const Case cases[] = {
        {{}, "README.DOC", std::nullopt, false, std::nullopt},
        {{"NOTES.TXT"}, "NOTES.TXT", std::nullopt, false, std::nullopt},
        {{"A.DOC", "B.DOC"}, "A.DOC", std::nullopt, false, std::nullopt},
        {{"--keys", "PGDN ESC", "--dump", "X.DOC"}, "X.DOC", "PGDN ESC", true, std::nullopt},
        {{"--keys=@k.txt", "--printer=|lp -d x"}, "README.DOC", "@k.txt", false, "|lp -d x"},
        {{"--printer", "/dev/usb/lp0", "--", "--dump"}, "--dump", std::nullopt, false, "/dev/usb/lp0"},
        {{"-"}, "-", std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        auto line = parse_command_line(c.arguments);
        ASSERT_TRUE(line) << line.error();
        EXPECT_EQ(line->file_name, c.file);
        EXPECT_EQ(line->key_script, c.keys);
        EXPECT_EQ(line->dump, c.dump);
        EXPECT_EQ(line->printer, c.printer);
    }
}

TEST(CommandLine, BadOptionsAreNamed) {
    struct Case {
        std::vector<std::string_view> arguments;
        const char* error;
    };
    // A value is missing when the option is the last argument, even if a file name came before it.
    const Case cases[] = {
        {{"--keys"}, "--keys needs a value"},
        {{"X.DOC", "--printer"}, "--printer needs a value"},
        {{"--colour"}, "unknown option --colour"},
        {{"-x"}, "unknown option -x"},
    };
    for (const Case& c : cases) {
        auto line = parse_command_line(c.arguments);
        ASSERT_FALSE(line) << c.error;
        EXPECT_EQ(line.error(), c.error);
    }
    EXPECT_TRUE(parse_command_line(std::vector<std::string_view>{"--help"})->help);
}

TEST(CursesKeys, TerminalKeysBecomeDosCodes) {
    struct Case {
        int curses_key;
        std::optional<DosKey> dos_key;
    };
    // The function keys run from 59 for F1 to 68 for F10, that is 58 + n, and F11 has no code.
    // KEY_A1 and KEY_C3 are the keypad corners, top left and bottom right, hence Home and PgDn.
    // Terminals differ in what they send for Enter and Backspace, so several codes lead to the
    // same key. A resize or mouse event gives no key.
    const Case cases[] = {
        {KEY_HOME, extended_key(71)},
        {KEY_UP, extended_key(72)},
        {KEY_PPAGE, extended_key(73)},
        {KEY_LEFT, extended_key(75)},
        {KEY_RIGHT, extended_key(77)},
        {KEY_END, extended_key(79)},
        {KEY_DOWN, extended_key(80)},
        {KEY_NPAGE, extended_key(81)},
        {KEY_DC, extended_key(83)},
        {KEY_A1, kKeyHome},
        {KEY_C3, kKeyPgDn},
        {KEY_F(1), extended_key(59)},
        {KEY_F(10), extended_key(68)},
        {KEY_F(11), std::nullopt},
        {27, plain_key(27)},
        {'p', plain_key('p')},
        {'P', plain_key('P')},
        {'\r', kKeyEnter},
        {'\n', kKeyEnter},
        {KEY_ENTER, kKeyEnter},
        {KEY_BACKSPACE, kKeyBackspace},
        {127, kKeyBackspace},
        {KEY_RESIZE, std::nullopt},
        {KEY_MOUSE, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_key_from_curses(c.curses_key), c.dos_key) << c.curses_key;
}

// ESC followed at once by more bytes is a key of its own: the PC's Alt keys for letters and digits, an
// unbound extended key for anything else; never ESC.
TEST(CursesKeys, EscapePrefixedKeysAreTheirOwnKeys) {
    // Case makes no difference with Alt, so x and X share 45. The digits follow the order of the
    // keyboard row, with 1 at 120 and 0 last at 129.
    const std::pair<int, DosKey> cases[] = {
        {'x', extended_key(45)},  {'X', extended_key(45)}, {'q', extended_key(16)},
        {'m', extended_key(50)},  {'p', extended_key(25)}, {'1', extended_key(120)},
        {'0', extended_key(129)}, {'[', extended_key(0)},  {27, extended_key(0)},
    };
    for (const auto& [next, key] : cases) {
        EXPECT_EQ(dos_key_after_escape(next), key) << next;
        EXPECT_NE(dos_key_after_escape(next), kKeyEsc) << next;
    }
    // Alt+Up commonly arrives as ESC [ 1 ; 3 A: the bracket opens the sequence, the digits and
    // semicolon must not end it, and the A does. An x opens nothing, so ESC x is complete after
    // one byte.
    EXPECT_TRUE(starts_escape_sequence('['));
    EXPECT_TRUE(starts_escape_sequence('O'));
    EXPECT_FALSE(starts_escape_sequence('x'));
    EXPECT_TRUE(ends_escape_sequence('A'));
    EXPECT_TRUE(ends_escape_sequence('~'));
    EXPECT_FALSE(ends_escape_sequence(';'));
    EXPECT_FALSE(ends_escape_sequence('3'));
}

}  // namespace
}  // namespace torvex::readme
