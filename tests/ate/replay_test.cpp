// The replay of zanPATTERN files, line by line, on a recording port whose SDO follows one of the driven
// lines: the port writes, the counts and the messages of each case, the refused lines, the waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ate/internal/pending_steps.h"
#include "ate/replay.h"
#include "port/recording_port.h"
#include "tests/support/queued_cable.h"
#include "tests/support/temp_dir.h"

namespace torvex::ate {
namespace {

// The tests write small vector files into a temporary directory, replay them on a port that
// records its writes, and compare the messages, the outcome and the data writes with pinned
// values. A responder turns the last data byte into the status byte, so a file's own vectors
// decide the SDO level its H and L compares see. The table cases run through one parameterized
// test, directly on the port and through queued cables. The tests after it cover compares without
// a later clock, waits, vector counting, refused lines, a directory in place of a file, and file
// naming.
constexpr std::uint16_t kData = 0x378;
constexpr std::uint16_t kStatus = 0x379;

// Joins the messages with nothing between them, so the tests compare the whole run as one string
// and the line ends have to come from the replay itself.
struct TextSink final : MessageSink {
    void show_message(std::string_view text) override { text_ += text; }
    std::string text_;
};

// One run and all it should leave behind. The position of a string in files is the number in its
// file name, and a file that is present but empty ("") is not the same case as "-".
struct ReplayCase {
    const char* name;
    std::vector<std::string> files;  // B0.tst, B1.tst, ...; "-" for a file that is not there
    int count;                       // number of files asked for
    std::uint8_t sdo_follows;        // the data bit SDO reads back (0: SDO always low)
    bool successful;
    // Counts steps passed, not lines: a vector with C in the SCLK column is three steps, and the
    // step whose compare fails is left out. For "00C0H" failing at its third step the value is 2.
    std::int64_t vectors;
    std::string messages;                // "@" stands for the directory the files are in
    std::vector<std::uint8_t> writes{};  // the data-register writes, when the case pins them
};

// The first four columns map to data bits 3 to 0: 1000 writes 0x08, 0001 writes 0x01, and 01C1
// writes 0x05, 0x07, 0x05 as the clock rises and falls. Each file that plays starts with a write
// of 0x00 ahead of its own vectors, so an empty file still shows one write and a missing one shows
// none. A wait in microseconds is reported in whole milliseconds rounded up: 500u, 200u and 30u
// all give 1ms.
const ReplayCase kCases[] = {
    // A replay that compared nothing verified nothing: no files, empty files, comments and waits only,
    // vectors without an expectation.
    {"no_files",
     {},
     0,
     kPortSdi,
     false,
     0,
     "No vector compared SDO: the replay verified nothing.\r\nEnd ATE Download: Failed.\r\n",
     {}},
    {"empty_file",
     {""},
     1,
     kPortSdi,
     false,
     0,
     "Downloading ATE Vectors From File @B0.tst:\r\nATE Download: Successful From File @B0.tst:\r\n"
     "No vector compared SDO: the replay verified nothing.\r\nEnd ATE Download: Failed.\r\n",
     {0x00}},
    {"comments_only",
     {"N$ one\nN$ two\n", "N$ three\n"},
     2,
     kPortSdi,
     false,
     0,
     "Downloading ATE Vectors From File @B0.tst:\r\nATE Download: Successful From File @B0.tst:\r\n"
     "Downloading ATE Vectors From File @B1.tst:\r\nATE Download: Successful From File @B1.tst:\r\n"
     "No vector compared SDO: the replay verified nothing.\r\nEnd ATE Download: Failed.\r\n",
     {0x00, 0x00}},
    {"vectors_without_a_compare",
     {"0001X\n0000X\n"},
     1,
     kPortSdi,
     false,
     2,
     "Downloading ATE Vectors From File @B0.tst:\r\nvector 1\r\nATE Download: Successful From File @B0.tst:\r\n"
     "No vector compared SDO: the replay verified nothing.\r\nEnd ATE Download: Failed.\r\n",
     {0x00, 0x01, 0x00}},
    {"expectations_met",
     {"N$  a comment\n0001H\n0000L\n"},
     1,
     kPortSdi,
     true,
     2,
     "Downloading ATE Vectors From File @B0.tst:\r\nvector 1\r\nATE Download: Successful From File @B0.tst:\r\n"
     "End ATE Download: Successful.\r\n",
     {0x00, 0x01, 0x00}},
    {"expected_low_reads_high",
     {"0001L\n0000X\n"},
     1,
     kPortSdi,
     false,
     0,
     "Downloading ATE Vectors From File @B0.tst:\r\nSDO = H, expected L line = 1 vector # = 0 \r\n"
     "ATE Download: Fail From File @B0.tst:\r\nEnd ATE Download: Failed.\r\n",
     {0x00, 0x01}},
    {"expected_high_reads_low",
     {"0000X\n1000X\n0000H\n"},
     1,
     kPortSdi,
     false,
     2,
     "Downloading ATE Vectors From File @B0.tst:\r\nvector 1\r\nSDO = L, expected H line = 3 vector # = 2 \r\n"
     "ATE Download: Fail From File @B0.tst:\r\nEnd ATE Download: Failed.\r\n",
     {0x00, 0x00, 0x08, 0x00}},
    // SDO follows SCLK: the L holds only because it is compared after the clock has returned to 0.
    {"clock_vector_is_three_steps_compared_low",
     {"01C1L\n"},
     1,
     kPortSclk,
     true,
     3,
     "Downloading ATE Vectors From File @B0.tst:\r\nvector 1\r\nATE Download: Successful From File @B0.tst:\r\n"
     "End ATE Download: Successful.\r\n",
     {0x00, 0x05, 0x07, 0x05}},
    {"clock_vector_fails_at_its_third_step",
     {"00C0H\n"},
     1,
     kPortSclk,
     false,
     2,
     "Downloading ATE Vectors From File @B0.tst:\r\nvector 1\r\nSDO = L, expected H line = 1 vector # = 2 \r\n"
     "ATE Download: Fail From File @B0.tst:\r\nEnd ATE Download: Failed.\r\n",
     {0x00, 0x00, 0x02, 0x00}},
    {"a_failed_file_does_not_stop_the_next",
     {"0001L\n", "0001H\n"},
     2,
     kPortSdi,
     false,
     1,
     "Downloading ATE Vectors From File @B0.tst:\r\nSDO = H, expected L line = 1 vector # = 0 \r\n"
     "ATE Download: Fail From File @B0.tst:\r\nDownloading ATE Vectors From File @B1.tst:\r\nvector 1\r\n"
     "ATE Download: Successful From File @B1.tst:\r\nEnd ATE Download: Failed.\r\n",
     {0x00, 0x01, 0x00, 0x01}},
    {"vector_number_runs_across_files_line_number_restarts",
     {"0000X\n", "N$ x\n0001L\n"},
     2,
     kPortSdi,
     false,
     1,
     "Downloading ATE Vectors From File @B0.tst:\r\nvector 1\r\nATE Download: Successful From File @B0.tst:\r\n"
     "Downloading ATE Vectors From File @B1.tst:\r\nSDO = H, expected L line = 2 vector # = 1 \r\n"
     "ATE Download: Fail From File @B1.tst:\r\nEnd ATE Download: Failed.\r\n",
     {}},
    {"a_missing_file_ends_the_run",
     {"0000X\n", "-", "0000X\n"},
     3,
     kPortSdi,
     false,
     1,
     "Downloading ATE Vectors From File @B0.tst:\r\nvector 1\r\nATE Download: Successful From File @B0.tst:\r\n"
     "\r\nFile name: @B1.tst is not found or invalid.\r\n\tcannot open @B1.tst: No such file or directory\r\n"
     "End ATE Download: Failed.\r\n",
     {0x00, 0x00}},
    {"waits_in_milliseconds_and_microseconds",
     {"N$ wait 10m\nn$ WAIT 500u\nN$ wait 200u\nN$ wait 30u\nN$ wait 0m\n"},
     1,
     kPortSdi,
     false,
     0,
     "Downloading ATE Vectors From File @B0.tst:\r\ndelay = 10ms\r\ndelay = 1ms\r\ndelay = 1ms\r\ndelay = 1ms\r\n"
     "delay = 0ms\r\nATE Download: Successful From File @B0.tst:\r\n"
     "No vector compared SDO: the replay verified nothing.\r\nEnd ATE Download: Failed.\r\n",
     {0x00}},
    // Lines of any length are read whole: neither the long comment nor the vector's tail becomes a line.
    {"long_lines_stay_one_line",
     {std::string("N$ ") + std::string(5000, 'x') + "\n0001L" + std::string(300, '1') + "\n"},
     1,
     kPortSdi,
     false,
     0,
     "Downloading ATE Vectors From File @B0.tst:\r\nSDO = H, expected L line = 2 vector # = 0 \r\n"
     "ATE Download: Fail From File @B0.tst:\r\nEnd ATE Download: Failed.\r\n",
     {0x00, 0x01}},
    {"carriage_returns_before_the_newline",
     {"0001H\r\n0000L\r\n"},
     1,
     kPortSdi,
     true,
     2,
     "Downloading ATE Vectors From File @B0.tst:\r\nvector 1\r\nATE Download: Successful From File @B0.tst:\r\n"
     "End ATE Download: Successful.\r\n",
     {0x00, 0x01, 0x00}},
};

// Every compare has a rising SCLK edge after it, so a cable that reads SDO only with a clock (XVC) can
// answer it where it was taken.
const ReplayCase kClockedCases[] = {
    {"every_compare_met",
     {"0001H\n00C1X\n0000L\n00C0X\n"},
     1,
     kPortSdi,
     true,
     8,
     "Downloading ATE Vectors From File @B0.tst:\r\nvector 1\r\nATE Download: Successful From File @B0.tst:\r\n"
     "End ATE Download: Successful.\r\n",
     {0x00, 0x01, 0x01, 0x03, 0x01, 0x00, 0x00, 0x02, 0x00}},
    // Queued steps after the mismatch do not move its line, its vector number or the count.
    {"a_mismatch_between_queued_steps",
     {"0001H\n00C1X\n0000H\n00C0X\n0001H\n00C1X\n"},
     1,
     kPortSdi,
     false,
     4,
     "Downloading ATE Vectors From File @B0.tst:\r\nvector 1\r\nSDO = L, expected H line = 3 vector # = 4 \r\n"
     "ATE Download: Fail From File @B0.tst:\r\nEnd ATE Download: Failed.\r\n",
     {0x00, 0x01, 0x01, 0x03, 0x01, 0x00}},
    // A wait's message keeps its place between the vectors' messages.
    {"a_wait_between_compares",
     {"0001H\n00C1X\nN$ wait 10m\n0000L\n00C0X\n0000H\n00C0X\n"},
     1,
     kPortSdi,
     false,
     8,
     "Downloading ATE Vectors From File @B0.tst:\r\nvector 1\r\ndelay = 10ms\r\nSDO = L, expected H line = 6 "
     "vector # = 8 \r\nATE Download: Fail From File @B0.tst:\r\nEnd ATE Download: Failed.\r\n",
     {}},
};

// How the replay reaches the port: at once, or through a cable that holds everything until it is
// flushed and answers each sample as it was taken (remote_bitbang) or with the next rising edge (XVC).
enum class Reach { immediate, queued_as_taken, queued_at_next_clock };

// The text becomes the end of a test name, so it holds only letters and underscores, and it must
// differ for each reach because every case runs under several.
std::string reach_name(Reach r) {
    return r == Reach::immediate ? "immediate" : r == Reach::queued_as_taken ? "as_taken" : "at_next_clock";
}

class ReplayTest : public ::testing::TestWithParam<std::tuple<ReplayCase, Reach>> {
protected:
    // Replaces every '@' with the directory path and a slash, so "@B0.tst" becomes the full path
    // the replay prints. An expected message therefore can't contain a literal '@'.
    std::string expand(const std::string& text) const {
        std::string out;
        for (char c : text) out += c == '@' ? dir.path().string() + "/" : std::string(1, c);
        return out;
    }
    // GoogleTest builds a new fixture for each test, so each combination of case and reach works
    // in its own directory and finds no B files from another case.
    test::TempDir dir;
};

// The expected values are the same for each reach. Queueing may change when a step gets to the
// port, but not the messages, the result or the count; only the check of the writes makes an
// allowance for it.
TEST_P(ReplayTest, PlaysTheFilesAsATesterWould) {
    const auto& [c, reach] = GetParam();
    // A "-" entry is skipped but keeps its number: with files 0 and 2 written and 1 left out, the
    // replay meets the gap at B1.tst.
    for (std::size_t i = 0; i < c.files.size(); ++i)
        if (c.files[i] != "-") dir.write("B" + std::to_string(i) + ".tst", c.files[i]);
    RecordingPort port;
    // The mask is copied into the responder, which then needs no reference to the case. Bit 6
    // (0x40) of the status byte is SDO: with a mask of 0x01 and a last write of 0x01 the replay
    // sees H, after 0x00 it sees L, and a mask of 0 gives L whatever was written.
    port.set_responder([follows = c.sdo_follows](std::uint16_t, std::uint8_t last) {
        return static_cast<std::uint8_t>((last & follows) != 0 ? 0x40 : 0x00);
    });
    // Built for the immediate reach too, where the lines below go straight to the port and the
    // sampling chosen here has no effect.
    test::QueuedCable queued(
        port, port, reach == Reach::queued_as_taken ? Cable::Sampling::as_taken : Cable::Sampling::at_next_clock);
    // Declared after the port and the cable, so it is destroyed before them.
    Signals lines = reach == Reach::immediate ? Signals(port, port, kData, kStatus) : Signals(queued, kData, kStatus);
    TextSink messages;
    const ReplayOutcome outcome =
        replay_vector_files(lines, messages, {.base_name = dir.file("B.tst"), .files = c.count, .progress = {}});
    // An exact comparison, so a message that came early or late because of the queue fails here as
    // surely as one with the wrong text.
    EXPECT_EQ(messages.text_, expand(c.messages));
    EXPECT_EQ(outcome.successful, c.successful);
    // Steps already queued behind a mismatch must not be counted. In
    // a_mismatch_between_queued_steps, 0001H is one step and 00C1X three, so the count stays at 4
    // when 0000H fails, though more steps follow it in the file.
    EXPECT_EQ(outcome.vectors, c.vectors);
    // An empty list means that the case does not pin its writes, not that it expects none.
    if (c.writes.empty()) return;
    const std::vector<std::uint8_t> written = port.values_at(kData);
    // Without a mismatch the queue has no reason to send anything else, so even a queued run must
    // match write for write.
    if (reach == Reach::immediate || c.successful) {
        EXPECT_EQ(written, c.writes);
        return;
    }
    // Through a queue the steps after a mismatch may be on the wire before it is seen, never others.
    ASSERT_GE(written.size(), c.writes.size());
    // The pinned writes have to come first and in order. For "0001L" then "0000X" they are 0x00,
    // 0x01; a queued run may add the 0x00 of the second vector. The size assertion above keeps the
    // end iterator inside the vector.
    EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.begin() + static_cast<long>(c.writes.size())),
              c.writes);
    // Limits how far a queued replay may run past a mismatch before it notices. The subtraction
    // can't wrap, because the assertion above has shown that written is at least as long.
    EXPECT_LE(written.size() - c.writes.size(), kSettleSteps);
}

// Kept in a variable because both instantiations below use it. It joins case and reach, as in
// "empty_file_as_taken".
auto case_name = [](const auto& info) {
    return std::string(std::get<0>(info.param).name) + "_" + reach_name(std::get<1>(info.param));
};
// Leaves out queued_at_next_clock, since many of these cases compare SDO with no clock after it,
// such as "0001H" then "0000L", and such a cable would fail them for that reason alone.
INSTANTIATE_TEST_SUITE_P(Cases, ReplayTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Reach::immediate, Reach::queued_as_taken)),
                         case_name);
// A new case belongs here only if a C vector follows each of its compares; otherwise the
// at_next_clock run can't give the same result as the other two.
INSTANTIATE_TEST_SUITE_P(Clocked, ReplayTest,
                         ::testing::Combine(::testing::ValuesIn(kClockedCases),
                                            ::testing::Values(Reach::immediate, Reach::queued_as_taken,
                                                              Reach::queued_at_next_clock)),
                         case_name);

// A cable that reads SDO only with a clock cannot tell the level of a compare that no clock follows: the
// file fails there, whatever the level would have been (here the expectation is wrong, and an answer
// taken from the last clock would meet it).
TEST(ReplayWithoutAClockAfter, FailsRatherThanGuess) {
    // The first file has no clock at all. The second has one before its compare, and after it only
    // 0001X, a step without a clock, so neither an earlier clock nor a later plain step may stand
    // in for the missing edge.
    const std::string kFiles[] = {"0001L\n", "0000X\n00C1X\n0000L\n0001X\n"};
    for (const std::string& file : kFiles) {
        test::TempDir dir;
        dir.write("U0.tst", file);
        RecordingPort port;
        port.set_responder([](std::uint16_t, std::uint8_t last) {
            return static_cast<std::uint8_t>((last & kPortSdi) != 0 ? 0x40 : 0x00);
        });
        test::QueuedCable queued(port, port, Cable::Sampling::at_next_clock);
        Signals lines(queued, kData, kStatus);
        TextSink messages;
        const ReplayOutcome outcome =
            replay_vector_files(lines, messages, {.base_name = dir.file("U"), .files = 1, .progress = {}});
        EXPECT_FALSE(outcome.successful) << file;
        // Looks for part of the text only, so the line and vector details around it are not
        // pinned.
        EXPECT_NE(messages.text_.find("has no clock after it, and this cable reads SDO only with a clock"),
                  std::string::npos)
            << file << messages.text_;
    }
}

TEST(ReplayWaits, HoldThePinsForTheirTime) {
    test::TempDir dir;
    dir.write("W0.tst", "0001X\nN$ wait 10m\nN$ wait 500u\nN$ wait 25m\n0000X\n");
    RecordingPort port;
    Signals lines(port, port, kData, kStatus);
    TextSink messages;
    replay_vector_files(lines, messages, {.base_name = dir.file("W"), .files = 1, .progress = {}});
    // The third value is the port's time in milliseconds. The opening 0x00 and the first vector
    // come at 0; the waits add 10, 1 (500u rounded up) and 25, so the last vector is written at
    // 36. SDI stays high for that whole time.
    const std::vector<PortWrite> expected{{kData, 0x00, 0}, {kData, 0x01, 0}, {kData, 0x00, 36}};
    EXPECT_EQ(port.writes(), expected);
}

TEST(ReplayCounts, VectorLinesAtOneAndEveryThousandAfter) {
    test::TempDir dir;
    std::string file;
    for (int i = 0; i < 2000; ++i) file += "0000X\n";
    // The one compare in the file. Without it the run would end as failed for having verified
    // nothing. No responder is set, so the test relies on the port reading SDO as low.
    file += "0000L\n";
    dir.write("N0.tst", file);
    RecordingPort port;
    Signals lines(port, port, kData, kStatus);
    TextSink messages;
    const ReplayOutcome outcome =
        replay_vector_files(lines, messages, {.base_name = dir.file("N"), .files = 1, .progress = {}});
    EXPECT_EQ(outcome.vectors, 2001);
    const std::string name = dir.file("N0.tst");
    // Progress is reported at vectors 1, 1001 and 2001, not at round thousands; the last of these
    // is also the final vector of the file.
    EXPECT_EQ(messages.text_,
              "Downloading ATE Vectors From File " + name + ":\r\nvector 1\r\nvector 1001\r\nvector 2001\r\n" +
                  "ATE Download: Successful From File " + name + ":\r\nEnd ATE Download: Successful.\r\n");
}

struct RefusedCase {
    const char* name;
    std::string line;
    std::string reason;
};

// Columns are numbered from 1, and a C is accepted only in the third. The carriage return is
// removed before the length is taken, so "0001\r" counts as 4 characters, and a control character
// is shown as its hex code instead of in quotes.
const RefusedCase kRefused[] = {
    {"four_characters", "0001", "a vector needs five characters (ISPEN, MODE, SCLK, SDI, SDO), the line has 4"},
    {"one_character", "1", "a vector needs five characters (ISPEN, MODE, SCLK, SDI, SDO), the line has 1"},
    {"short_before_carriage_return", "0001\r",
     "a vector needs five characters (ISPEN, MODE, SCLK, SDI, SDO), the line has 4"},
    {"mode_not_a_level", "0C01X", "column 2 (MODE) holds 'C', it takes 0 or 1"},
    {"clock_in_lower_case", "00c1X", "column 3 (SCLK) holds 'c', it takes 0, 1 or C"},
    {"sdi_not_a_level", "0002X", "column 4 (SDI) holds '2', it takes 0 or 1"},
    {"sdo_expectation_unknown", "0001Z", "column 5 (SDO) holds 'Z', it takes X, H or L"},
    {"sdo_in_lower_case", "0001h", "column 5 (SDO) holds 'h', it takes X, H or L"},
    {"control_character", std::string("0\t01X"), "column 2 (MODE) holds character 0x09, it takes 0 or 1"},
};

class RefusedLineTest : public ::testing::TestWithParam<RefusedCase> {};

// A file with a line that is no vector drives nothing at all, its good lines before it included.
TEST_P(RefusedLineTest, NamesTheFileAndLineAndDrivesNothing) {
    test::TempDir dir;
    dir.write("R0.tst", "0001X\nN$ wait 10m\n" + GetParam().line + "\n0000X\n");
    // A second, good file shows that a refused file, unlike a missing one, does not end the run.
    dir.write("R1.tst", "0001X\n");
    RecordingPort port;
    Signals lines(port, port, kData, kStatus);
    TextSink messages;
    const ReplayOutcome outcome =
        replay_vector_files(lines, messages, {.base_name = dir.file("R"), .files = 2, .progress = {}});
    const std::string r0 = dir.file("R0.tst");
    const std::string r1 = dir.file("R1.tst");
    // R1 starts at "vector 1", so the refused file used up no vector numbers, and its wait prints
    // no delay line. Neither file compares SDO, yet the line about nothing being verified is not
    // expected here: the run already ends as failed.
    EXPECT_EQ(messages.text_, "Downloading ATE Vectors From File " + r0 + ":\r\n" + r0 +
                                  ", line 3: " + GetParam().reason +
                                  "; nothing of the file is driven.\r\nATE Download: Fail From File " + r0 +
                                  ":\r\nDownloading ATE Vectors From File " + r1 + ":\r\nvector 1\r\n" +
                                  "ATE Download: Successful From File " + r1 + ":\r\nEnd ATE Download: Failed.\r\n");
    // These are the opening 0x00 and the single vector of R1. R0 does not even get an opening
    // write.
    EXPECT_EQ(port.values_at(kData), (std::vector<std::uint8_t>{0x00, 0x01})) << "only the second file drove the port";
    EXPECT_EQ(port.time_ms(), 0u) << "the first file's wait was not held";
    EXPECT_FALSE(outcome.successful);
    EXPECT_EQ(outcome.files_failed, 1);
}

INSTANTIATE_TEST_SUITE_P(Lines, RefusedLineTest, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplayFiles, ADirectoryIsNoVectorFile) {
    test::TempDir dir;
    // On Linux a directory can be opened for reading and fails only when it is read, so a
    // successful open does not prove that there is a file to play.
    std::filesystem::create_directory(dir.path() / "D0.tst");
    RecordingPort port;
    Signals lines(port, port, kData, kStatus);
    TextSink messages;
    const ReplayOutcome outcome =
        replay_vector_files(lines, messages, {.base_name = dir.file("D"), .files = 1, .progress = {}});
    EXPECT_FALSE(outcome.successful);
    EXPECT_NE(messages.text_.find("is not found or invalid."), std::string::npos) << messages.text_;
    // No opening 0x00 either: the path is rejected before the port is touched.
    EXPECT_TRUE(port.values_at(kData).empty());
}

struct NameCase {
    const char* typed;
    const char* base;
};

// The search for a dot starts after the last slash and passes over a dot that begins the
// component. So "v1.2/board" stays whole, "a.b.tst" is cut to "a", and "v1.2/.hidden.tst" keeps
// its leading dot.
TEST(ReplayNames, BaseCutAtTheFirstDotOfItsLastComponent) {
    const NameCase cases[] = {
        {"BOARD1", "BOARD1"},
        {"BOARD1.tst", "BOARD1"},
        {"./x", "./x"},
        {"v1.2/board", "v1.2/board"},
        {"v1.2/board.tst", "v1.2/board"},
        {"a.b.tst", "a"},
        {"BOARD.X.VEC", "BOARD"},
        {"v1.2/.hidden.tst", "v1.2/.hidden"},
        {"", ""},
    };
    for (const NameCase& c : cases) EXPECT_EQ(replay_base_name(c.typed), c.base) << c.typed;
    // The number goes straight after the base with no separator or padding, so base "BOARD1" with
    // number 0 gives the same name as base "BOARD" would with number 10.
    EXPECT_EQ(replay_file_name("BOARD1", 0), "BOARD10.tst");
    EXPECT_EQ(replay_file_name("BOARD1", 1), "BOARD11.tst");
    EXPECT_EQ(replay_file_name("x/B", 4999), "x/B4999.tst");
}

}  // namespace
}  // namespace torvex::ate
