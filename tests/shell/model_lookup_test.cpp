// Device-name lookup, operation tokens and the device list file, as tables of cases.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "shell/model/device_list.h"
#include "shell/model/device_list_file.h"
#include "shell/model/operation_code.h"

namespace torvex::shell {
namespace {

// Checks the lookups that turn text into model values: device names into list indexes, operation
// tokens into codes, and scrambled file bytes into a device list. The tests run tables of cases
// through one loop and print the case's text or name on failure, so a new rule usually needs just
// another row. This helper offers the full set of known names, while tests about a limited list
// build their own. Written forms are also read back, which ties the writers to the parsers.
DeviceList full_list() {
    return DeviceList(std::vector<std::string>(kKnownDeviceNames.begin(), kKnownDeviceNames.end()));
}

struct NameCase {
    const char* text;
    const char* expected;  // nullptr: no entry
};

// Letter case is ignored, but the prefix must suit the family: ZANKMR goes with 4210, ZAN with
// WXS07, and TRV or ZANTRV with 26M08. The whole text has to match, so a trailing space, an extra
// digit or a prefix alone finds nothing.
TEST(FindDeviceName, AcceptsTheNamesAndTheirPrefixes) {
    const DeviceList list = full_list();
    const NameCase cases[] = {
        {"4210", "4210"},         {"zankmr4210", "4210"}, {"ZANKMR4210", "4210"},
        {"ZanKmr4240k", "4240K"}, {"5110qn", "5110QN"},   {"WXS07", "WXS07"},
        {"zanWXS07", "WXS07"},    {"zanwxs11", "WXS11"},  {"ZANKMRWXS07", nullptr},
        {"26M08", "26M08"},       {"trv26m08", "26M08"},  {"ZANTRV26M08", "26M08"},
        {"ZANKMR26M08", nullptr}, {"ZAN4210", nullptr},   {"TRV4210", nullptr},
        {"4210X ", nullptr},      {"", nullptr},          {"ZANKMR", nullptr},
        {"zankmr4210x", "4210X"}, {"42100", nullptr},     {"6320X", "6320X"},
    };
    for (const NameCase& c : cases) {
        const int index = find_device_name(list, c.text);
        if (c.expected == nullptr) {
            EXPECT_EQ(index, -1) << c.text;
        } else {
            // Stops the test on -1, which must not be used as an index in the next check.
            ASSERT_GE(index, 0) << c.text;
            EXPECT_EQ(list.name(index), c.expected) << c.text;
        }
    }
}

TEST(FindDeviceName, OnlyNamesInTheListMatchAndFirstWins) {
    const DeviceList list(std::vector<std::string>{"WXS09", "4240K"});
    // The result is the position in the list given, not in the table of known names: WXS09 is 0
    // here because it stands first.
    EXPECT_EQ(find_device_name(list, "zanwxs09"), 0);
    EXPECT_EQ(find_device_name(list, "4240k"), 1);
    EXPECT_EQ(find_device_name(list, "4210"), -1);  // a known model, but not offered by this list
}

struct TokenCase {
    const char* token;
    int code;
    bool sets_j;
};

// A leading J keeps the code of the plain token and sets the flag: JPV gives 0 like PV, plus true.
// J is accepted with PV, V and NOP; JC and JE give -1 and leave the flag alone.
TEST(ParseOperationToken, TokensAndJTokens) {
    const TokenCase cases[] = {
        {"PV", 0, false},  {"pv", 0, false},  {"V", 1, false},   {"c", 2, false},    {"RS", 3, false},
        {"rS", 3, false},  {"E", 4, false},   {"NOP", 5, false}, {"nop", 5, false},  {"JPV", 0, true},
        {"jv", 1, true},   {"JNOP", 5, true}, {"", -1, false},   {"XYZ", -1, false}, {"PVX", -1, false},
        {"JC", -1, false}, {"P", -1, false},  {"J", -1, false},  {"JE", -1, false},
    };
    for (const TokenCase& c : cases) {
        // Must start false for each case, because the parser sets the flag but does not clear it.
        bool j_flag = false;
        EXPECT_EQ(parse_operation_token(c.token, j_flag), c.code) << c.token;
        EXPECT_EQ(j_flag, c.sets_j) << c.token;
    }
    bool j_flag = true;  // a plain token never clears the flag
    EXPECT_EQ(parse_operation_token("PV", j_flag), 0);
    EXPECT_TRUE(j_flag);
}

TEST(OperationCode, TokensAndGridTextsInCodeOrder) {
    const char* tokens[] = {"PV", "V", "C", "RS", "E", "NOP"};
    const char* texts[] = {"Program & Verify", "Verify", "Checksum", "Read & Save", "Erase", "No Operation"};
    for (int code = 0; code < kOperationCodeCount; ++code) {
        // The array position is the numeric code, so reordering the enumeration breaks this test
        // as well as the codes expected above.
        EXPECT_EQ(file_token(static_cast<OperationCode>(code)), tokens[code]);
        EXPECT_EQ(grid_text(static_cast<OperationCode>(code)), texts[code]);
        bool j_flag = false;
        EXPECT_EQ(parse_operation_token(tokens[code], j_flag), code);  // what is written reads back
    }
}

// Scrambles by hand (each non-white byte + 128), independently of the encoder.
std::string scrambled(std::string_view text) {
    std::string out;
    for (char c : text) {
        const bool white = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        // For example '4' is 52 and becomes 180, or 0xB4. The cast to unsigned char matters where
        // char is signed: it keeps the value within 0 to 255 before the addition.
        out.push_back(white ? c : static_cast<char>((static_cast<unsigned char>(c) + 128) % 256));
    }
    return out;
}

struct ListCase {
    const char* name;
    std::string content;
    std::vector<std::string> expected;  // empty: invalid
};

TEST(ReadDeviceList, FileCases) {
    // Validity depends on words as well as names. A lone 4210 is refused, while 4210 twice is
    // accepted though one name remains; two words that yield no known name are refused too. Plain
    // text fails because unscrambling shifts it away from the known names.
    const ListCase cases[] = {
        {"duplicates dropped", scrambled("4210\r\n4240K\r\n4210\r\n"), {"4210", "4240K"}},
        {"single word", scrambled("4210"), {}},
        {"lower case dropped", scrambled("4210 wxs07 WXS07"), {"4210", "WXS07"}},
        {"only lower case", scrambled("wxs07 4240k"), {}},
        {"unscrambled dropped", "4210 5110 " + scrambled("5120"), {"5120"}},
        {"only unscrambled", "4210\r\n5110\r\n", {}},
        {"tabs and spaces", scrambled("\t26M08  WXS11\t6320X"), {"26M08", "WXS11", "6320X"}},
        {"ends at a zero byte", scrambled("4210 5110") + std::string(1, '\0') + scrambled(" 5120"), {"4210", "5110"}},
        {"unknown words ignored", scrambled("4210 9999 ZANKMR4220 4220"), {"4210", "4220"}},
        {"two copies of one name", scrambled("4210 4210"), {"4210"}},
        {"empty", "", {}},
        // White space stored scrambled (0xA0 space, 0x89 tab, 0x8D CR, 0x8A LF) separates once unscrambled.
        {"scrambled white space separates",
         scrambled("4210") + "\xA0" + scrambled("4220") + "\x89" + scrambled("5110") + "\x8D\x8A" + scrambled("WXS07"),
         {"4210", "4220", "5110", "WXS07"}},
    };
    for (const ListCase& c : cases) {
        // The stream is built from a std::string, so the zero byte in one case reaches the reader
        // instead of ending the content early.
        std::istringstream in(c.content);
        const auto list = read_device_list(in);
        if (c.expected.empty()) {
            EXPECT_FALSE(list.has_value()) << c.name;
        } else {
            ASSERT_TRUE(list.has_value()) << c.name;
            EXPECT_EQ(list->names(), c.expected) << c.name;
        }
    }
}

TEST(ReadDeviceList, EncoderOutputReadsBackAsTheNamesGiven) {
    const std::vector<std::string> all(kKnownDeviceNames.begin(), kKnownDeviceNames.end());
    const std::string bytes = encode_device_list(all);
    // The first known name, 4210, becomes B4 B2 B1 B0, while the CR LF after it stays unscrambled.
    EXPECT_EQ(bytes.substr(0, 6), std::string("\xB4\xB2\xB1\xB0\r\n"));
    std::istringstream in(bytes);
    const auto list = read_device_list(in);
    ASSERT_TRUE(list.has_value());
    // The reader drops duplicates, so this equality also requires the table of known names to have
    // no repeated entry.
    EXPECT_EQ(list->names(), all);
}

}  // namespace
}  // namespace torvex::shell
