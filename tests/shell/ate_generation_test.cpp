// Generate ATE Vectors' OK: the needed fields, the texts of success and failure, the options kept.
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/commands/ate_generation.h"
#include "stream/stream_file.h"
#include "tests/shell/scripted_ui.h"
#include "tests/stream/small_stream.h"
#include "tests/support/temp_dir.h"

namespace torvex::shell::test {
namespace {

using torvex::test::TempDir;

// A small stream saved as a file: the header steps and one row group.
std::string saved_stream(const TempDir& dir) {
    const std::string path = dir.file("chain.isp");
    // EXPECT, not ASSERT, because a fatal assertion can only stand in a function returning void;
    // if the save fails, the test is marked failed but goes on with the returned path.
    EXPECT_EQ(stream::save_stream(stream::test::small_stream({.chips = 2}), path), result::kOk);
    return path;
}

TEST(AteGeneration, TestersOtherThanZanPatternNeedEveryBox) {
    ScriptedUi ui;
    AteOptions kept;
    // The tester type, output and source are filled in, so the missing header alone must be enough
    // for a refusal.
    AteOptions fields{.tester_type = 0, .output_base = "out", .source_file = "chain.isp"};  // no header
    EXPECT_FALSE(run_ate_generation(ui, kept, fields).close_dialog);
    EXPECT_EQ(ui.messages, kValuesMissingText);
    // A refused dialog leaves the kept options untouched: "out" was typed, yet the kept output is
    // still empty.
    EXPECT_EQ(kept.output_base, "");
    ui.messages.clear();
    // The header is now given, and a tester type of -1 is refused with the same text.
    fields.tester_type = -1;
    fields.header_file = "h.txt";
    EXPECT_FALSE(run_ate_generation(ui, kept, fields).close_dialog);
    EXPECT_EQ(ui.messages, kValuesMissingText);
}

TEST(AteGeneration, SuccessNamesTheFilesBuilt) {
    TempDir dir;
    const std::string source = saved_stream(dir);
    ScriptedUi ui;
    AteOptions kept;
    // No header file is set here, and for this tester type the run still succeeds. The source is
    // given without its extension, although the file on disk is chain.isp.
    const AteOptions fields{.tester_type = kZanPatternType,
                            .max_vectors = "200",
                            .output_base = dir.file("BOARD12.VEC"),
                            .source_file = dir.file("chain")};
    const AteGenerationResult r = run_ate_generation(ui, kept, fields);
    EXPECT_TRUE(r.close_dialog);
    ASSERT_EQ(r.result, result::kOk) << ui.messages;
    EXPECT_GT(r.files, 1);
    EXPECT_EQ(ui.messages, std::string(kBuildSuccessText) + "\r\n" + std::to_string(r.files) + " file(s) built.\r\n");
    EXPECT_TRUE(std::filesystem::exists(dir.file("BOARD10.tst")));
    // File numbers start at 0, so the last is one less than the count: with 3 files, BOARD10.tst
    // to BOARD12.tst. The typed BOARD12.VEC thus gives up both its extension and its final 2
    // before the number is added.
    EXPECT_TRUE(std::filesystem::exists(dir.file("BOARD1" + std::to_string(r.files - 1) + ".tst")));
    // The kept text is the one typed, not the shortened base the file names are made from.
    EXPECT_EQ(kept.output_base, fields.output_base);
    // Every wait begun during the run has been ended; the stopped runs below are held to the same.
    EXPECT_EQ(ui.wait_depth, 0);
}

TEST(AteGeneration, MissingStreamOrUnwritableOutputIsAFailure) {
    TempDir dir;
    ScriptedUi ui;
    AteOptions kept;
    AteOptions fields{.tester_type = kZanPatternType, .output_base = dir.file("B"), .source_file = dir.file("none")};
    EXPECT_EQ(run_ate_generation(ui, kept, fields).result, result::kStreamFileMissing);
    EXPECT_TRUE(ui.messages.starts_with(kBuildFailText)) << ui.messages;
    EXPECT_EQ(ui.messages.find("Success"), std::string::npos);
    ui.messages.clear();
    fields.source_file = saved_stream(dir);
    // The stream now exists, so this failure comes from the output side: the folders in this path
    // were never made.
    fields.output_base = dir.file("missing/folder/B");
    EXPECT_EQ(run_ate_generation(ui, kept, fields).result, result::kOutputFileError);
    EXPECT_TRUE(ui.messages.starts_with(kBuildFailText)) << ui.messages;
    EXPECT_EQ(ui.messages.find("Success"), std::string::npos);
}

// A stop asked before step `stop_before` (counted from 1 as the generator asks): Fail, the file being
// written abandoned (a file of its name keeps its old contents, no temporary file stays), the files
// finished before the stop named as standing.
TEST(AteGeneration, AStopAbandonsTheFileBeingWrittenAndNamesTheFilesThatStand) {
    TempDir full_dir;
    ScriptedUi full_ui;
    AteOptions kept;
    AteOptions fields{.tester_type = kZanPatternType,
                      .max_vectors = "200",
                      .output_base = full_dir.file("BOARD1"),
                      .source_file = saved_stream(full_dir)};
    // An uninterrupted run gives the number of files to expect, against which each stopped run is
    // measured.
    const AteGenerationResult full = run_ate_generation(full_ui, kept, fields);
    ASSERT_EQ(full.result, result::kOk) << full_ui.messages;
    // With a single file, no stop could leave a finished one standing beside an abandoned one.
    ASSERT_GE(full.files, 2);

    for (const int stop_before : {1, 12, 22}) {
        SCOPED_TRACE(stop_before);
        TempDir dir;
        fields.source_file = saved_stream(dir);
        fields.output_base = dir.file("BOARD1");
        const std::string old_text = "an older vector file\n";
        // Every name the full run would use already holds old text, so a file replaced can be told
        // from one left alone.
        for (int n = 0; n < full.files; ++n) dir.write("BOARD1" + std::to_string(n) + ".tst", old_text);
        ScriptedUi ui;
        int asked = 0;
        // The callback counts its own calls: with stop_before 12, the first eleven answers are
        // false and the twelfth and any later ones are true.
        const AteGenerationResult r = run_ate_generation(ui, kept, fields, [&] { return ++asked >= stop_before; });
        EXPECT_EQ(r.result, result::kInterrupted);
        EXPECT_TRUE(ui.messages.starts_with(kBuildFailText)) << ui.messages;
        EXPECT_NE(ui.messages.find("Operation interrupted."), std::string::npos) << ui.messages;
        EXPECT_EQ(ui.messages.find("Success"), std::string::npos);
        // Fatal, since the count of finished files is also the number of the abandoned one: after
        // 1 finished file (number 0), number 1 is reported as not written.
        ASSERT_LT(r.files, full.files);
        const auto name = [&](int n) { return dir.file("BOARD1" + std::to_string(n) + ".tst"); };
        EXPECT_NE(ui.messages.find(name(r.files) + " is not written"), std::string::npos) << ui.messages;
        // With no file finished, the last finished number would be -1, which names nothing.
        if (r.files > 0) {
            EXPECT_NE(ui.messages.find(name(0)), std::string::npos) << ui.messages;
            EXPECT_NE(ui.messages.find(name(r.files - 1)), std::string::npos) << ui.messages;
        }
        for (int n = 0; n < full.files; ++n) {
            const bool finished = n < r.files;
            // Finished files must differ from the old text; the abandoned one and those never
            // reached must still equal it.
            EXPECT_EQ(torvex::test::read_whole(name(n)) == old_text, !finished) << name(n);
        }
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
        // The extra one is chain.isp; a temporary file left behind would raise the count further.
        EXPECT_EQ(entries, static_cast<std::size_t>(full.files) + 1) << "the vector files and the stream, no more";
        EXPECT_EQ(ui.wait_depth, 0);
    }
}

TEST(AteGeneration, MaximumTextReadsAsA32BitNumber) {
    EXPECT_EQ(max_vectors_value("5000"), 5000);
    EXPECT_EQ(max_vectors_value("-3"), -3);
    // Reading stops at the first character that is not a digit, and text with no leading number
    // gives 0.
    EXPECT_EQ(max_vectors_value("12abc"), 12);
    EXPECT_EQ(max_vectors_value("abc"), 0);
    // Too large for 32 bits: the result is 0, neither the nearest limit nor a wrapped value.
    EXPECT_EQ(max_vectors_value("99999999999"), 0);
}

}  // namespace
}  // namespace torvex::shell::test
