// The file dialogs as the commands describe them: title, filters, default extension, open or save, the
// must-exist and overwrite rules and the current folder; a name longer than allowed is refused and asked
// for again.
#include <QDir>
#include <QFileDialog>

#include "shell/commands/stream_commands.h"
#include "tests/gui/gui_rig.h"

namespace torvex::shell::gui::test {
namespace {

// Checks how the main frame turns a FileDialogSpec into a QFileDialog and what it does with the
// answer. The first test walks a table of specs, inspects the live dialog from a queued handler
// and rejects it, so the call must return no name. The second queues a long name, an OK and a
// short name, and follows the retry to the accepted path.
TEST(FileDialogs, TheDialogFollowsTheCommandsDescription) {
    struct Case {
        FileDialogSpec spec;
        bool save;
        QStringList filters;
        // Expected in lower case: the spec's "DLD" comes out as "dld".
        QString suffix;
        QFileDialog::FileMode mode;
        // Compared for save dialogs only; the value in the open cases is not looked at.
        bool asks_before_overwrite;
    };
    // A filter string alternates names and patterns between bars, and only the names are expected
    // here. Closing bars are optional: "||" at the end and nothing at the end both give two
    // filters.
    const Case cases[] = {
        {kOpenIspFileDialog, false, {"ISP (*.isp)", "ALL (*.*)"}, "isp", QFileDialog::ExistingFile, true},
        {{"Open  .DLD  File", "DLD (*.dld)|*.dld|ALL (*.*)|*.*||", "DLD", true},
         false,
         {"DLD (*.dld)", "ALL (*.*)"},
         "dld",
         QFileDialog::ExistingFile,
         true},
        {{"Save As  .ISP  File", "ISP (*.isp)|*.isp|ALL (*.*)|*.*", "", false, true},
         true,
         {"ISP (*.isp)", "ALL (*.*)"},
         "",
         QFileDialog::AnyFile,
         true},
        {{"New File Name", "JED (*.jed)|*.jed", "", false, false},
         true,
         {"JED (*.jed)"},
         "",
         QFileDialog::AnyFile,
         false},
    };
    for (const Case& c : cases) {
        GuiRig rig(board_text({"4210"}));
        const std::string title(c.spec.title);
        bool seen = false;
        rig.modals.then([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr) << title;
            seen = true;
            EXPECT_EQ(dialog->windowTitle().toStdString(), title);
            EXPECT_EQ(dialog->nameFilters(), c.filters) << title;
            EXPECT_EQ(dialog->defaultSuffix(), c.suffix) << title;
            EXPECT_EQ(dialog->acceptMode(), c.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen) << title;
            EXPECT_EQ(dialog->fileMode(), c.mode) << title;
            if (c.save) {
                // Qt's option is the negative one, hence the negation.
                EXPECT_EQ(!dialog->testOption(QFileDialog::DontConfirmOverwrite), c.asks_before_overwrite) << title;
            }
            // Canonical paths resolve symbolic links, so one folder reached by two spellings still
            // compares equal.
            EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir::current().canonicalPath()) << title;
            dialog->reject();
        });
        const std::optional<std::string> chosen =
            c.save ? rig.frame.save_file_dialog(c.spec) : rig.frame.open_file_dialog(c.spec);
        EXPECT_TRUE(seen) << title;
        EXPECT_FALSE(chosen.has_value()) << title;
    }
}

TEST(FileDialogs, ANameOverTheLimitIsRefusedAndAskedForAgain) {
    GuiRig rig(board_text({"4210"}));
    const std::string too_long = rig.dir.file(std::string(40, 'n') + ".dld");
    const std::string fits = rig.dir.file("s.dld");
    rig.modals.choose_file(too_long);
    rig.modals.press(QMessageBox::Ok);
    rig.modals.choose_file(fits);
    // Taken from the short path, so the length of the temporary folder does not matter: "s.dld" is
    // 10 under the limit, while the 44-character name is 39 longer and so 29 over.
    const int limit = static_cast<int>(fits.size()) + 10;
    const std::optional<std::string> chosen = rig.frame.save_file_dialog(
        {.title = "Save As", .filter = "DLD (*.dld)|*.dld", .confirm_overwrite = true, .max_length = limit});
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, fits);
    // Dialog, refusal, dialog again.
    ASSERT_EQ(rig.modals.shown.size(), 3u);
    EXPECT_EQ(rig.modals.shown[1].text, "The file name is longer than " + std::to_string(limit) + " characters.");
}

}  // namespace
}  // namespace torvex::shell::gui::test
