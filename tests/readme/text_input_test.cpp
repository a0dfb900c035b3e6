// The text as readme shows it: UTF-8 in code page 437 glyphs, other bytes as they are, standard input.
#include "readme/text_input.h"

#include <gtest/gtest.h>

#include <sstream>

#include "dos/key_script.h"
#include "readme/viewer.h"

namespace torvex::readme {
namespace {

struct Case {
    const char* text;
    std::optional<std::string> shown;  // nullopt: shown byte for byte
};

TEST(TextInput, Utf8ShownInCodePage437Glyphs) {
    const Case cases[] = {
        {"caf\xC3\xA9", std::string("caf\x82")},                                // e acute
        {"\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90", std::string("\xDA\xC4\xBF")},  // a box's top
        {"\xCE\xB1\xC2\xB5\xE2\x88\x9E", std::string("\xE0\xE6\xEC")},          // alpha, micro, infinity
        {"\xE2\x98\xBA \xE2\x86\x91", std::string("\x01 \x18")},                // the glyphs of control bytes
        {"\xE2\x82\xAC 5", std::string("\xFE 5")},    // the euro sign: no glyph, the placeholder
        {"\xF0\x9F\x98\x80!", std::string("\xFE!")},  // four bytes, no glyph
        {"tab\there\r\n", std::nullopt},              // plain ASCII: as it is
        {"bad \xFF\xE9", std::nullopt},               // not UTF-8: byte for byte
        {"\xC3", std::nullopt},                       // cut short
        {"\xC0\xAF", std::nullopt},                   // an overlong '/'
        {"\xED\xA0\x80", std::nullopt},               // a surrogate
        {"\xC3\xA9\x82", std::nullopt},               // valid, then a lone continuation byte
    };
    for (const Case& c : cases) EXPECT_EQ(utf8_as_cp437(c.text), c.shown) << c.text;
}

// "-" takes the text from standard input; the viewer shows it on the screen model.
TEST(TextInput, StandardInputOnTheScreen) {
    for (const auto& [bytes, first_row] :
         {std::pair<std::string, std::string>{"caf\xC3\xA9 \xE2\x82\xAC\nnext\n", "caf\x82 \xFE"},
          std::pair<std::string, std::string>{"bad \xFF\xE9\nnext\n", "bad \xFF\xE9"}}) {
        std::istringstream standard_input(bytes);
        const std::unique_ptr<std::istream> text = open_text_input("-", standard_input);
        ASSERT_NE(text, nullptr);
        auto keys = torvex::dos::parse_key_script(std::string_view("ESC"));
        ASSERT_TRUE(keys);
        torvex::dos::ScriptKeySource source(std::move(*keys));
        TextScreen screen;
        ViewerServices services;
        services.keys = &source;
        Viewer viewer(screen, services);
        EXPECT_EQ(viewer.run("-", text.get()), 0);
        EXPECT_EQ(viewer.final_view().row_text(2).substr(0, first_row.size()), first_row);
        EXPECT_EQ(viewer.final_view().row_text(3).substr(0, 4), "next");
    }
}

}  // namespace
}  // namespace torvex::readme
