// The Production Line dialog's fields: each that cannot be used named as the dialog labels it, the rest
// taken as torvex-cli's options would take them, and the settings shown again as the fields they came from.
#include <gtest/gtest.h>

#include "production/line_settings.h"

namespace torvex::production {
namespace {

// Feeds the dialog's text fields to check_line_fields and checks the outcome without opening a
// dialog. Each table entry must either be refused with a message that starts with the field's
// label, or be taken and survive a round trip: the settings turned back into fields by line_fields
// and checked again give equal settings. A separate test covers the two text identities.
struct FieldCase {
    const char* name;
    LineFields fields;
    const char* refused;  // the start of the refusal, or nullptr when the fields are taken
};

class LineFieldsTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(LineFieldsTest, RefusedWithTheFieldNamedOrTaken) {
    const FieldCase& c = GetParam();
    const auto checked = check_line_fields(c.fields);
    if (c.refused) {
        ASSERT_FALSE(checked) << c.name;
        // rfind from position 0 can match only at the start, so this is a prefix check: the label
        // must come first, whatever the rest of the message says.
        EXPECT_EQ(checked.error().rfind(c.refused, 0), 0u) << checked.error();
        return;
    }
    ASSERT_TRUE(checked) << checked.error();
    EXPECT_EQ(checked->serial.has_value(), c.fields.serials);
    // Shown again, the settings give the same settings.
    const auto again = check_line_fields(line_fields(*checked));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->board_id, checked->board_id);
    EXPECT_EQ(again->operator_name, checked->operator_name);
    // Without serials there is nothing more to compare, and reading through the empty optional
    // below would be undefined.
    if (!checked->serial) return;
    EXPECT_EQ(again->serial->start, checked->serial->start);
    EXPECT_EQ(again->serial->step, checked->serial->step);
    EXPECT_EQ(again->serial->end, checked->serial->end);
    EXPECT_EQ(again->serial->row, checked->serial->row);
    EXPECT_EQ(again->serial->new_serial, checked->serial->new_serial);
}

// Fields an entry leaves out keep the defaults of LineFields. Spaces round a number are allowed ("
// 1000" is taken), letters are not ("10a"), and twenty nines is past every 64-bit integer. The
// entry names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Fields, LineFieldsTest,
    ::testing::Values(
        FieldCase{"off_ignores_bad_numbers", {.serials = false, .start = "x", .board_id = " PCB-7 "}, nullptr},
        FieldCase{"on_with_everything",
                  {.serials = true,
                   .start = " 1000",
                   .step = "2",
                   .end = "1998 ",
                   .row = "3",
                   .new_serial = true,
                   .board_id = "PCB-7",
                   .operator_name = "ana"},
                  nullptr},
        FieldCase{"on_without_end_or_row", {.serials = true, .start = "1", .step = "1"}, nullptr},
        FieldCase{"start_zero", {.serials = true, .start = "0"}, "First serial"},
        FieldCase{"start_not_a_number", {.serials = true, .start = "10a"}, "First serial"},
        FieldCase{"start_too_long", {.serials = true, .start = "99999999999999999999"}, "First serial"},
        FieldCase{"step_empty", {.serials = true, .start = "5", .step = ""}, "Step"},
        FieldCase{"end_below_start", {.serials = true, .start = "1000", .end = "999"}, "Last serial"},
        FieldCase{"row_past_the_chain", {.serials = true, .start = "1", .row = "61"}, "Row"},
        FieldCase{"row_negative", {.serials = true, .start = "1", .row = "-1"}, "Row"}),
    [](const auto& info) { return std::string(info.param.name); });

// An id of two spaces counts as none, and spaces at the ends are cut, while the space inside
// "night shift" stays.
TEST(LineFields, BlankIdentitiesAreNone) {
    const auto checked = check_line_fields({.board_id = "  ", .operator_name = ""});
    ASSERT_TRUE(checked);
    EXPECT_FALSE(checked->board_id);
    EXPECT_FALSE(checked->operator_name);
    const auto kept = check_line_fields({.board_id = " PCB-7 ", .operator_name = "night shift"});
    EXPECT_EQ(kept->board_id, "PCB-7");
    EXPECT_EQ(kept->operator_name, "night shift");
}

}  // namespace
}  // namespace torvex::production
