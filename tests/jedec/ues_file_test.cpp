// The UES of JEDEC files: reading it as hexadecimal or ASCII text, rewriting a file with a new one,
// and the file replacement that keeps the old file when a rewrite is refused or fails.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/replace_file.h"
#include "jedec/fuse_layout.h"
#include "jedec/jedec_files.h"
#include "jedec/jedec_writer.h"
#include "jedec/random_map.h"
#include "jedec/ues_file.h"
#include "jedec_test_files.h"

namespace torvex {
namespace {

// Checks the UES of JEDEC files at three levels: store_ues_text on a bare fuse map, read_file_ues
// and write_file_ues on text in memory, and write_file_ues_path and replace_file in a real
// directory. The in-memory tests build a file with device_file, read it, hand the UesFileRead to
// write_file_ues and read the result again. The read has to come first, since the rewrite works
// from its result, and a failed read stops the rewrite. A fixed UES pattern lets the expected hex,
// ASCII and bit strings be written as literals.
std::tm fixed_time() {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 5;
    t.tm_mday = 9;
    t.tm_wday = 2;
    return t;
}

// A file as Read & Save writes it, with a UES whose bits are known.
std::string device_file(int row, bool with_ues_field, std::string_view leading = "") {
    const DeviceEntry& device = device_row(row);
    FuseBuffer fuses = random_fuse_map(device, 17);
    const std::uint32_t first = ues_first_fuse(device);
    // Every third bit is set, starting with the first: 1001 0010 0100 reads as hex 924, repeated
    // to the end of the UES.
    for (std::uint32_t i = 0; i < device.ues_bits; ++i) fuses.set(first + i, i % 3 == 0);
    std::ostringstream out;
    // The leading text goes out before the STX, so it lies outside the transmission and its sum.
    out << leading;
    write_jedec_file(out, {.device = device,
                           .fuses = fuses,
                           .design_name = "u.jed",
                           .created = fixed_time(),
                           .ues_field = with_ues_field});
    return out.str();
}

// The lowest fuse comes first, so the string reads in the same order as the digits of an L or U
// field.
std::string bits_of(const FuseBuffer& fuses, std::uint32_t first, std::uint32_t count) {
    std::string bits;
    for (std::uint32_t i = 0; i < count; ++i) bits += fuses.get(first + i) ? '1' : '0';
    return bits;
}

// The same form serves the read and the write. The device is never passed in: it is found from the
// file by the read and travels in the UesFileRead.
std::string rewrite(const std::string& file, std::string_view text, UesForm form) {
    UesFileRead read = read_file_ues(test::bytes_of(file), form);
    EXPECT_EQ(read.result, result::kOk);
    std::ostringstream out;
    EXPECT_EQ(write_file_ues(out, read, text, form, fixed_time()), result::kOk);
    return out.str();
}

// The text length follows the UES size at four bits a digit: 80 bits give 20 digits, 64 give 16
// and 32 give 8.
TEST(UesFile, ReadsTheUesOfEachFamily) {
    // Bits 1001001001... from the UES position, shown both ways.
    struct Case {
        int row;
        const char* hex;
    } cases[] = {
        {1, "92492492492492492492"},
        {17, "9249249249249249"},
        {18, "92492492"},
    };
    for (const Case& c : cases) {
        const UesFileRead r = read_file_ues(test::bytes_of(device_file(c.row, true)), UesForm::hex);
        EXPECT_EQ(r.result, result::kOk) << c.row;
        EXPECT_EQ(r.device_row, c.row);
        EXPECT_EQ(r.text, c.hex) << c.row;
        // This holds for row 18 too, although read_and_check_jedec_file leaves ues_present false
        // for zanWXS parts, whose UES lies inside the array.
        EXPECT_TRUE(r.image.ues_present) << c.row;
    }
    // Bytes 0x92 0x49 0x24 ...: 0x92 is outside 32..126.
    const UesFileRead ascii = read_file_ues(test::bytes_of(device_file(1, true)), UesForm::ascii);
    // 0x49 is "I" and 0x24 is "$"; the ten bytes repeat the group of three and end on another
    // 0x92, shown as a dot.
    EXPECT_EQ(ascii.text, ".I$.I$.I$.");
}

// An absent UES counts as 80 ones: 20 hex digits F, or ten bytes 0xFF, which are not printable and
// show as dots.
TEST(UesFile, AFileWithoutAUesReadsAllOnes) {
    const std::string file = device_file(1, false);
    EXPECT_EQ(read_file_ues(test::bytes_of(file), UesForm::hex).text, std::string(20, 'F'));
    EXPECT_EQ(read_file_ues(test::bytes_of(file), UesForm::ascii).text, std::string(10, '.'));
}

TEST(UesFile, ReadFailures) {
    EXPECT_EQ(read_file_ues(test::bytes_of("no start of transmission"), UesForm::hex).result,
              result::kFileDeviceMismatch);
    std::string bad = device_file(1, true);
    // The search runs from the end because the CREATED BY and CREATION DATE lines also start with
    // C. The offset 3 skips CR, LF and the letter, leaving the four digits to overwrite.
    bad.replace(bad.rfind("\r\nC") + 3, 4, "0000");  // wrong fuse checksum
    const UesFileRead r = read_file_ues(test::bytes_of(bad), UesForm::hex);
    EXPECT_EQ(r.result, result::kFileDeviceMismatch);
    // The U field was good, so the UES is still shown; the rewrite is refused all the same.
    EXPECT_EQ(r.text, "92492492492492492492");
    UesFileRead again = r;
    std::ostringstream out;
    // The failed read's own result comes back and nothing reaches the stream, so a caller cannot
    // mistake a partial file for a rewritten one.
    EXPECT_EQ(write_file_ues(out, again, "00", UesForm::hex, fixed_time()), result::kFileDeviceMismatch);
    EXPECT_TRUE(out.str().empty());
}

// Three characters fill 24 of the 80 UES bits: 0x41, 0x42, 0x43, highest bit first. The other 56
// bits and the whole array must match the file before the rewrite; a short text is not padded.
TEST(UesFile, AsciiAbcForAKmr4210KeepsTheOtherUesFuses) {
    const std::string file = device_file(1, true);
    const std::string rewritten = rewrite(file, "ABC", UesForm::ascii);
    const UesFileRead back = read_file_ues(test::bytes_of(rewritten), UesForm::hex);
    ASSERT_EQ(back.result, result::kOk);
    const FuseBuffer before = read_file_ues(test::bytes_of(file), UesForm::hex).image.fuses;
    EXPECT_EQ(bits_of(back.image.fuses, 15360, 24), "010000010100001001000011");
    EXPECT_EQ(bits_of(back.image.fuses, 15384, 56), bits_of(before, 15384, 56));
    EXPECT_EQ(bits_of(back.image.fuses, 0, 15360), bits_of(before, 0, 15360));
}

TEST(UesFile, TextsStoredIntoTheMap) {
    struct Case {
        int row;
        UesForm form;
        const char* text;
        const char* first_bits;
    } cases[] = {
        {1, UesForm::hex, "1G", "00011111"},  // a non-digit stores 1111
        {1, UesForm::hex, "a5", "10100101"},
        {1, UesForm::ascii, "\x01", "11111111"},   // control character, zanKMR part: ones
        {18, UesForm::ascii, "\x7F", "00000000"},  // zanWXS part: zeros
        {17, UesForm::ascii, "\xC3", "00000000"},
        {18, UesForm::hex, "123456789", "00010010"},  // longer than the UES: 8 digits used
    };
    for (const Case& c : cases) {
        const DeviceEntry& device = device_row(c.row);
        FuseBuffer fuses;
        // 0x5A mixes ones and zeros, so a stray write of either value past the text shows up.
        fuses.fill(0x5A);
        store_ues_text(device, fuses, c.text, c.form);
        const std::uint32_t first = ues_first_fuse(device);
        // Only the first eight fuses are compared here, which is two hex digits or one character.
        EXPECT_EQ(bits_of(fuses, first, 8), c.first_bits) << c.text;
        // Fuses past the text keep their values; so do the fuses right after the UES.
        const std::uint32_t used = std::min<std::uint32_t>(
            static_cast<std::uint32_t>(std::string_view(c.text).size()) * (c.form == UesForm::hex ? 4 : 8),
            device.ues_bits);
        FuseBuffer reference;
        reference.fill(0x5A);
        // For the nine-digit text, 36 bits are cut to the 32 of the UES, so this range starts at
        // fuse 153, just behind the UES, and catches a ninth digit spilling over. For the short
        // texts on rows 1 and 17 it starts inside the UES.
        EXPECT_EQ(bits_of(fuses, first + used, 40), bits_of(reference, first + used, 40)) << c.text;
    }
}

// The rewrite uses fewer L fields than write_jedec_file does for the same parts: row 17 has no
// field at 5808, and row 19 none at 175 or 197. Each text fills its UES completely, in capitals,
// so it must read back exactly as given.
TEST(UesFile, RewriteLayoutPerFamilyIsAValidFile) {
    struct Case {
        int row;
        const char* text;
        std::vector<std::uint32_t> l_starts;
    } cases[] = {
        {1, "0123456789ABCDEF0123", {0}},
        {17, "FEDCBA9876543210", {0, 5828}},
        {19, "CAFEF00D", {0, 121, 153}},
    };
    for (const Case& c : cases) {
        const std::string rewritten = rewrite(device_file(c.row, true), c.text, UesForm::hex);
        const test::CheckedFile f = test::check_file(rewritten);
        ASSERT_TRUE(f.has_stx_and_etx) << c.row;
        EXPECT_EQ(f.l_starts, c.l_starts) << c.row;
        EXPECT_EQ(*f.stated_transmission, f.transmission_sum & 0xFFFF) << c.row;
        ASSERT_TRUE(f.c.has_value());
        EXPECT_EQ(*f.c, f.fuse_sum & 0xFFFF) << c.row;
        // The creator line is the second line of the transmission; the old design name now stands
        // ahead of the STX.
        EXPECT_EQ(f.lines[1], "CREATED BY:    Veltrane Semiconductor UES Editor V1.3.2");
        const UesFileRead back = read_file_ues(test::bytes_of(rewritten), UesForm::hex);
        EXPECT_EQ(back.result, result::kOk) << c.row;
        EXPECT_EQ(back.text, c.text) << c.row;
        EXPECT_EQ(read_and_check_jedec_file(test::bytes_of(rewritten), device_row(c.row), ChainKind::isp).result,
                  result::kOk)
            << c.row;
    }
}

// A file that asks for the security fuse still asks for it after its UES is rewritten (G1 stays G1), and
// one that does not keeps G0: the rewrite changes the UES only.
TEST(UesFile, RewriteKeepsTheSecurityRequest) {
    for (const int security : {1, 0}) {
        const DeviceEntry& device = device_row(1);
        std::ostringstream file;
        write_jedec_file(file, {.device = device,
                                .fuses = random_fuse_map(device, 3),
                                .design_name = "g.jed",
                                .created = fixed_time(),
                                .ues_field = true,
                                .security = security});
        const std::string rewritten = rewrite(file.str(), "0123", UesForm::hex);
        const std::string field = security ? "\nG1*" : "\nG0*";
        EXPECT_NE(rewritten.find(field), std::string::npos) << rewritten;
        // Both values are searched for, so a file holding the right G field and a leftover one
        // with the other value fails as well.
        EXPECT_EQ(rewritten.find(security ? "\nG0*" : "\nG1*"), std::string::npos) << rewritten;
        EXPECT_EQ(read_jedec_file(test::bytes_of(rewritten)).image.security, security);
    }
}

TEST(UesFile, RewriteKeepsLeadingCommentLinesBeforeTheNewStx) {
    const std::string file = device_file(1, true, "Board A, revision 3\r\nKeep this line\r\n");
    const std::string rewritten = rewrite(file, "00", UesForm::hex);
    const std::size_t stx = rewritten.find('\x02');
    ASSERT_NE(stx, std::string::npos);
    const std::string before = rewritten.substr(0, stx);
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with the two lines.
    EXPECT_EQ(before.rfind("Board A, revision 3\r\nKeep this line\r\n", 0), 0u);
    EXPECT_NE(before.find("DESIGN NAME:   u.jed"), std::string::npos);  // the old design text, outside
    // The old STX must be gone from the text moved ahead; otherwise a reader that looks for the
    // first STX would start the transmission there.
    EXPECT_EQ(rewritten.find('\x02', stx + 1), std::string::npos);
}

class UesFileOnDisk : public test::TempDirTest {
protected:
    // Counts the direct entries of the test's directory, which shows whether a replacement left a
    // temporary file behind.
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
    }
};

TEST_F(UesFileOnDisk, RewriteReplacesTheFileAndKeepsItsPermissions) {
    const std::string path = put("a.jed", device_file(1, true));
    ::chmod(path.c_str(), 0640);
    ASSERT_EQ(write_file_ues_path(path, "ABCD", UesForm::hex, fixed_time()), result::kOk);
    // Only the first four digits are compared: "ABCD" sets 16 of the 80 bits and the rest keep the
    // old pattern.
    EXPECT_EQ(read_file_ues_path(path, UesForm::hex).text.substr(0, 4), "ABCD");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds. 0640 differs from the 0600 of
    // mkstemp and from the common default 0644, so a mode that was not carried over fails.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(), 1u);  // no temporary file left beside it
}

// Three refusals: a wrong fuse checksum and a text without STX both give a device mismatch and
// leave the bytes as they were, while a path that does not exist has a result of its own.
TEST_F(UesFileOnDisk, AFileWhoseReadFailedIsLeftUntouched) {
    std::string bad = device_file(1, true);
    bad.replace(bad.rfind("\r\nC") + 3, 4, "0000");
    const std::string path = put("bad.jed", bad);
    EXPECT_EQ(write_file_ues_path(path, "ABCD", UesForm::hex, fixed_time()), result::kFileDeviceMismatch);
    // EXPECT_TRUE around the comparison keeps a failure from printing both whole files.
    EXPECT_TRUE(slurp(path) == bad);
    const std::string not_jedec = put("n.jed", "just a note\r\n");
    EXPECT_EQ(write_file_ues_path(not_jedec, "ABCD", UesForm::hex, fixed_time()), result::kFileDeviceMismatch);
    EXPECT_EQ(slurp(not_jedec), "just a note\r\n");
    EXPECT_EQ(write_file_ues_path((dir_ / "missing.jed").string(), "1", UesForm::hex, fixed_time()),
              result::kFileNotFound);
}

// The failure arrives as an error text that names the target file, and the missing directory is
// not created, so the count stays 0. The second half shows that an existing file is replaced as a
// whole by a longer text.
TEST_F(UesFileOnDisk, ReplacementIntoAMissingDirectoryFailsWithoutLeavingFiles) {
    const auto failed = files::replace_file(dir_ / "no-such-dir" / "x.jed", "text");
    ASSERT_FALSE(failed.has_value());
    EXPECT_NE(failed.error().find("x.jed"), std::string::npos);
    EXPECT_EQ(entries(), 0u);
    const std::string path = put("k.jed", "old");
    ASSERT_TRUE(files::replace_file(path, "new contents").has_value());
    EXPECT_EQ(slurp(path), "new contents");
}

}  // namespace
}  // namespace torvex
