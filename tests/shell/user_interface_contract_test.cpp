// What every UserInterface must do when no one answers: the scripted test interface and the console one
// both take the safe choice (never overwrite, never go on past a save question, no file chosen).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "cli/console_ui.h"
#include "tests/shell/scripted_ui.h"

namespace torvex::shell::test {
namespace {

struct Made {
    std::unique_ptr<UserInterface> ui;
    std::ostringstream out, err;
};

template <typename T>
std::unique_ptr<Made> make();

template <>
std::unique_ptr<Made> make<ScriptedUi>() {
    auto m = std::make_unique<Made>();
    m->ui = std::make_unique<ScriptedUi>();
    return m;
}

template <>
std::unique_ptr<Made> make<cli::ConsoleUi>() {
    auto m = std::make_unique<Made>();
    m->ui = std::make_unique<cli::ConsoleUi>(m->out, m->err, nullptr, std::nullopt, false);
    return m;
}

template <typename T>
class UnansweredInterface : public ::testing::Test {};

using Interfaces = ::testing::Types<ScriptedUi, cli::ConsoleUi>;
TYPED_TEST_SUITE(UnansweredInterface, Interfaces);

TYPED_TEST(UnansweredInterface, TakesTheSafeChoice) {
    auto m = make<TypeParam>();
    UserInterface& ui = *m->ui;
    EXPECT_EQ(ui.message_box("x", "t", BoxIcon::warning, BoxButtons::ok), BoxAnswer::ok);
    EXPECT_EQ(ui.message_box("%s\r\nThis file already exists\r\nOverwrite existing file?", "Overwrite existing file",
                             BoxIcon::warning, BoxButtons::yes_no),
              BoxAnswer::no);
    EXPECT_EQ(ui.message_box("Save current configuration setup?", "Save Configuration Setup", BoxIcon::question,
                             BoxButtons::yes_no_cancel),
              BoxAnswer::cancel);
    EXPECT_FALSE(ui.save_file_dialog({"New File Name", "JED (*.jed)|*.jed", "", false, true}).has_value());
    EXPECT_FALSE(
        ui.open_file_dialog({"Open  .DLD  File", "DLD (*.dld)|*.dld|ALL (*.*)|*.*||", "DLD", true, false}).has_value());
    EXPECT_FALSE(ui.ask_device_count().has_value());
}

}  // namespace
}  // namespace torvex::shell::test
