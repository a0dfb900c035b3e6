// Text as a person is shown it: UTF-8 kept, bytes that are not UTF-8 and control characters escaped.
#include <gtest/gtest.h>

#include <string>

#include "shell/model/printable_text.h"

namespace torvex::shell {
namespace {

// Gives printable_text a string of bytes and a LineBreaks choice and compares the whole result.
// Well-formed UTF-8 passes unchanged, while control characters and ill-formed bytes become \x and
// two upper-case hex digits, one escape for each byte. With LineBreaks::kept, tab, CR and LF pass
// as they are.
struct PrintableCase {
    const char* name;
    std::string bytes;
    LineBreaks breaks;
    std::string shown;
};

TEST(PrintableText, Cases) {
    // The length 4 keeps the NUL inside the string: a, NUL, b, DEL. The C1 control is well-formed
    // UTF-8 and is escaped all the same, because of what it encodes.
    const PrintableCase cases[] = {
        {"plain ASCII", "device 4210", LineBreaks::escaped, "device 4210"},
        {"UTF-8 of two, three and four bytes",
         "Pr\xC3\xBC"
         "fung \xE2\x82\xAC \xF0\x9F\x98\x80",
         LineBreaks::escaped,
         "Pr\xC3\xBC"
         "fung \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a Latin-1 byte",
         "Pr\xFC"
         "fung",
         LineBreaks::escaped,
         "Pr\\xFC"
         "fung"},
        {"NUL and DEL", std::string("a\0b\x7F", 4), LineBreaks::escaped, "a\\x00b\\x7F"},
        {"line breaks of a name", "a\tb\r\n", LineBreaks::escaped, "a\\x09b\\x0D\\x0A"},
        {"line breaks of a message", "a\tb\r\n", LineBreaks::kept, "a\tb\r\n"},
        {"a character cut short at the end", "ok \xE2\x82", LineBreaks::escaped, "ok \\xE2\\x82"},
        {"an overlong form", "\xC0\xAF", LineBreaks::escaped, "\\xC0\\xAF"},
        {"a surrogate", "\xED\xA0\x80", LineBreaks::escaped, "\\xED\\xA0\\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", LineBreaks::escaped, "\\xF4\\x90\\x80\\x80"},
        {"a C1 control", "\xC2\x85", LineBreaks::escaped, "\\xC2\\x85"},
        {"a stray continuation byte", "a\x80z", LineBreaks::escaped, "a\\x80z"},
    };
    for (const PrintableCase& c : cases) EXPECT_EQ(printable_text(c.bytes, c.breaks), c.shown) << c.name;
}

}  // namespace
}  // namespace torvex::shell
