// The JEDEC reader: field grammar, checksums, bounds, device identification and fit, real files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "jedec/jedec_files.h"
#include "jedec/jedec_reader.h"
#include "jedec_test_files.h"

namespace torvex {
namespace {

using test::bytes_of;
using test::digit_checksum;

std::string random_digits(std::size_t count, unsigned seed) {
    std::mt19937 gen(seed);
    std::string digits;
    for (std::size_t i = 0; i < count; ++i) digits += (gen() & 1) ? '1' : '0';
    return digits;
}

struct FileParts {
    std::string before_stx = "Made by hand\r\n";
    std::string design = "design text for the tests\r\n";
    std::string header;                  // fields after the design text, before the L fields
    std::string digits;                  // the whole map from fuse 0
    std::size_t line = 80;               // digits per L field
    std::string trailer;                 // fields after the L fields (U ...)
    std::optional<std::string> c_field;  // nullopt: the right one
    bool with_c = true;
    bool with_etx = true;
};

std::string make_file(const FileParts& p) {
    std::string text = p.before_stx + "\x02" + p.design + "*\r\n" + p.header;
    for (std::size_t at = 0; at < p.digits.size(); at += p.line) {
        char start[32];
        std::snprintf(start, sizeof start, "L%05zu ", at);
        text += start + p.digits.substr(at, p.line) + "*\r\n";
    }
    text += p.trailer;
    if (p.with_c) {
        char c[16];
        std::snprintf(c, sizeof c, "C%04X*\r\n", digit_checksum(p.digits) & 0xFFFF);
        text += p.c_field.value_or(c);
    }
    if (p.with_etx)
        text +=
            "\x03"
            "0000";
    return text;
}

FileParts kmr4210_parts() {
    FileParts p;
    p.header = "QF15360*\r\nQP44*\r\nF0*\r\n";
    p.digits = random_digits(15360, 7);
    return p;
}

// A C field made from `format` and the map's right checksum.
void set_c_field(FileParts& p, const char* format) {
    char c[32];
    std::snprintf(c, sizeof c, format, digit_checksum(p.digits) & 0xFFFF);
    p.c_field = c;
}

JedecRead read(const std::string& text, ChainKind chain = ChainKind::isp) {
    return get_jedec_file(bytes_of(text), chain);
}

// The grammar alone, for maps no table row has.
JedecRead fields(const std::string& text) {
    return read_jedec_file(bytes_of(text));
}

TEST(JedecReader, ReadsAWellFormedFileAndNamesItsDevice) {
    const FileParts parts = kmr4210_parts();
    const JedecRead r = read(make_file(parts));
    ASSERT_EQ(r.result, result::kOk);
    EXPECT_EQ(r.image.device_row, 1);
    EXPECT_EQ(r.image.fuse_count, 15360u);
    EXPECT_EQ(r.image.pin_count, 44);
    EXPECT_EQ(r.image.defined_count, 15360u);
    EXPECT_TRUE(r.image.fuse_data_read);
    EXPECT_FALSE(r.image.ues_present);
    EXPECT_EQ(r.image.security, kNoSecurityField);
    for (std::uint32_t n = 0; n < 15360; ++n) ASSERT_EQ(r.image.fuses.get(n), parts.digits[n] == '1') << n;
    EXPECT_FALSE(r.image.fuses.get(15360));
    EXPECT_EQ(check_device_fit(r.image, device_row(1)), result::kOk);
}

TEST(JedecReader, EdgeCasesOfTheGrammar) {
    using Change = void (*)(FileParts&);
    struct Case {
        const char* name;
        Change change;
        EngineResult expected;
    } cases[] = {
        {"checksum removed", [](FileParts& p) { p.with_c = false; }, result::kFileDeviceMismatch},
        {"checksum wrong", [](FileParts& p) { p.c_field = "C0000*\r\n"; }, result::kFileDeviceMismatch},
        // The right low 16 bits, but not below 65536.
        {"checksum of five digits", [](FileParts& p) { set_c_field(p, "C1%04X*\r\n"); }, result::kFileDeviceMismatch},
        {"two C fields, the last one counts", [](FileParts& p) { set_c_field(p, "C0000*\r\nC%04X*\r\n"); },
         result::kOk},
        {"no ETX", [](FileParts& p) { p.with_etx = false; }, result::kNotJedec},
        {"start fuse at the buffer limit", [](FileParts& p) { p.trailer = "L318088 0*\r\n"; }, result::kNotJedec},
        {"negative start fuse", [](FileParts& p) { p.trailer = "L-5 0*\r\n"; }, result::kNotJedec},
        {"digits past the buffer limit", [](FileParts& p) { p.trailer = "L318080 000000001*\r\n"; },
         result::kTooManyFuses},
        {"digits up to the last fuse", [](FileParts& p) { p.trailer = "L318080 00000000*\r\n"; }, result::kOk},
        {"groups past the buffer limit", [](FileParts& p) { p.trailer = "L318083 00000 01*\r\n"; },
         result::kTooManyFuses},
        {"groups up to the last fuse", [](FileParts& p) { p.trailer = "L318082 000 000\r\n*\r\n"; }, result::kOk},
        // Fields in order up to the last fuse and one past it, a note after them so that the bytes left
        // reach well beyond both.
        {"fields in order up to the last fuse",
         [](FileParts& p) { p.trailer = "L318080 0000000*\r\nL318087 1*\r\nN a note after the map*\r\n"; },
         result::kOk},
        {"a field in order after the last fuse",
         [](FileParts& p) { p.trailer = "L318080 00000000*\r\nL318088 0*\r\nN a note after the map*\r\n"; },
         result::kNotJedec},
        {"start fuse of eight digits, blanks and a sign",  // fuses 10 and 11 again, as the map has them
         [](FileParts& p) {
             p.trailer = "L00000010 " + p.digits.substr(10, 1) + "*L +11 " + p.digits.substr(11, 1) + "*\r\n";
         },
         result::kOk},
        {"QF beyond the buffer", [](FileParts& p) { p.header = "QF318089*\r\nF0*\r\n"; }, result::kTooManyFuses},
        {"stray character in an L field", [](FileParts& p) { p.trailer = "L00010 01x1*\r\n"; }, result::kNotJedec},
        {"byte above 0x7E in a note", [](FileParts& p) { p.trailer = "N a note with \x80 in it*\r\n"; },
         result::kNotJedec},
        {"neither L nor F",
         [](FileParts& p) {
             p.header = "QF15360*\r\n";
             p.digits.clear();
             p.with_c = false;
         },
         result::kNotJedec},
        {"U before any L", [](FileParts& p) { p.header = "QF15360*\r\nUH1234*\r\nF0*\r\n"; },
         result::kFileDeviceMismatch},
        {"U hexadecimal with a non-digit", [](FileParts& p) { p.trailer = "UH12G4*\r\n"; },
         result::kFileDeviceMismatch},
        {"U not ended by a star", [](FileParts& p) { p.trailer = "U0101"; }, result::kFileDeviceMismatch},
        {"U past the buffer limit",  // 12 UES fuses from 318080 run past 318087
         [](FileParts& p) {
             p.header = "QF318080*\r\nF0*\r\n";
             p.digits = std::string(16, '1');
             p.trailer = "UH FFF*\r\n";
         },
         result::kFileDeviceMismatch},
    };
    for (const Case& c : cases) {
        FileParts parts = kmr4210_parts();
        c.change(parts);
        EXPECT_EQ(read(make_file(parts)).result, c.expected) << c.name;
    }
}

// An all-zero map sums to 0: a C field whose low 32 (or 16) bits are 0 but whose value is not a 16-bit sum
// is no checksum of it.
TEST(JedecReader, CFieldsOutOfRangeAreWrong) {
    struct Case {
        const char* c;
        EngineResult expected;
    } cases[] = {
        {"C-1*", result::kFileDeviceMismatch},
        {"C100000000*", result::kFileDeviceMismatch},
        {"CFFFFFFFFFFFF*", result::kFileDeviceMismatch},
        {"C10000*", result::kFileDeviceMismatch},
        {"C0*", result::kOk},
        {"C0000*", result::kOk},
    };
    for (const Case& c : cases) {
        const std::string file = std::string("\x02zeros*\r\nQF15360*\r\nF0*\r\n") + c.c + "\r\n\x03" + "0000";
        EXPECT_EQ(read(file).result, c.expected) << c.c;
    }
}

TEST(JedecReader, OverlappingLFieldsCountEachFuseOnceAndTheLaterValueWins) {
    // 40 digits from 0 and 40 from 16 (runs long enough for the wide paths, and unaligned tails).
    const std::string first(40, '1'), second(40, '0');
    const JedecRead r = fields("\x02*L0 " + first + "*L16 " + second + "*L3 0*\x03");
    ASSERT_EQ(r.result, result::kOk);
    std::string bits;
    for (std::uint32_t n = 0; n < 64; ++n) bits += r.image.fuses.get(n) ? '1' : '0';
    EXPECT_EQ(bits, "1110111111111111" + std::string(48, '0'));
    EXPECT_EQ(r.image.defined_count, 56u);
    EXPECT_TRUE(r.image.defined.get(55));
    EXPECT_FALSE(r.image.defined.get(56));
}

// Maps as other tools lay them out: L fields of space-separated groups of any length at any fuse, short
// lines, tabs and CR LF, next to the long lines of a writer. Each reads as the digits it holds.
TEST(JedecReader, GroupsOfAnyLengthAtAnyFuse) {
    const std::string digits = random_digits(4000, 11);
    std::mt19937 gen(5);
    const auto groups = [&](std::size_t field, std::size_t group, const char* blank, bool random) {
        std::string text = "\x02layout*\r\n";
        for (std::size_t at = 0; at < digits.size();) {
            const std::size_t length = std::min(random ? 1 + gen() % 70 : field, digits.size() - at);
            text += "L" + std::to_string(at) + " ";
            for (std::size_t g = 0; g < length;) {
                const std::size_t k = std::min(random ? 1 + gen() % 10 : group, length - g);
                text += digits.substr(at + g, k);
                g += k;
                text += g < length ? (random ? (gen() % 3 == 0 ? "\t" : gen() % 2 ? " " : "\r\n ") : blank) : "";
            }
            text += "*\r\n";
            at += length;
        }
        return text + "\x03" + "0000";
    };
    const struct {
        const char* name;
        std::string text;
    } layouts[] = {
        {"groups of 8, 32 a line", groups(32, 8, " ", false)},
        {"groups of 6, 24 a line", groups(24, 6, " ", false)},
        {"groups of 5 and tabs, 35 a line", groups(35, 5, "\t", false)},
        {"64 a line", groups(64, 64, "", false)},
        // The blanks fall at every place of the 32 characters the reader sorts at once.
        {"groups of 32, 1056 a line", groups(1056, 32, " ", false)},
        {"groups and lines of random lengths", groups(0, 0, "", true)},
    };
    for (const auto& layout : layouts) {
        const JedecRead r = fields(layout.text);
        ASSERT_EQ(r.result, result::kOk) << layout.name;
        EXPECT_EQ(r.image.defined_count, digits.size()) << layout.name;
        for (std::uint32_t n = 0; n < digits.size(); ++n) {
            ASSERT_EQ(r.image.fuses.get(n), digits[n] == '1') << layout.name << ", fuse " << n;
            ASSERT_TRUE(r.image.defined.get(n)) << layout.name << ", fuse " << n;
        }
        EXPECT_FALSE(r.image.defined.get(static_cast<std::uint32_t>(digits.size()))) << layout.name;
        EXPECT_EQ(r.image.computed_fuse_checksum, digit_checksum(digits) & 0xFFFF) << layout.name;
    }
}

// L fields over each other at random start fuses (mid-byte, on a byte, near the end of a 32-fuse word),
// their groups crossing bytes and split by every kind of white space, ending mid-byte, over fuses no field
// gave yet or over an F fill: each fuse holds the last value given and is counted once.
TEST(JedecReader, OverlappingFieldsOfGroupsMatchAFuseByFuseModel) {
    constexpr std::uint32_t kSpan = 600;
    const char* const blanks[] = {" ", "\t", "\n", "\v", "\f", "\r", "\r\n", "  \t "};
    std::mt19937 gen(23);
    for (const bool filled : {false, true}) {
        for (int round = 0; round < 40; ++round) {
            std::vector<int> model(kSpan, filled ? 0 : -1);  // -1: not given
            std::string text = filled ? "\x02model*QF" + std::to_string(kSpan) + "*F0*" : "\x02model*";
            for (int field = 0; field < 12; ++field) {
                const std::uint32_t first = gen() % (kSpan - 1);
                const std::uint32_t length = std::min<std::uint32_t>(1 + gen() % 120, kSpan - first);
                text += "L" + std::to_string(first) + blanks[gen() % 8];
                for (std::uint32_t k = 0; k < length; ++k) {
                    const int value = static_cast<int>(gen() & 1);
                    model[first + k] = value;
                    text += static_cast<char>('0' + value);
                    if (k + 1 < length && gen() % 5 == 0) text += blanks[gen() % 8];
                }
                text += gen() % 2 ? "*" : "\r\n*\r\n";
            }
            std::uint32_t sum = 0;
            for (std::uint32_t n = 0; n < kSpan; ++n) sum += model[n] == 1 ? 1u << (n % 8) : 0;
            char c_field[16];
            std::snprintf(c_field, sizeof c_field, "C%04X*", sum & 0xFFFF);
            text += c_field;
            const JedecRead r = fields(text + "\x03" + "0000");
            ASSERT_EQ(r.result, result::kOk) << text;
            std::uint32_t given = 0;
            for (std::uint32_t n = 0; n < kSpan; ++n) {
                given += model[n] >= 0;
                ASSERT_EQ(r.image.fuses.get(n), model[n] == 1) << "fuse " << n << " of\n" << text;
                ASSERT_EQ(r.image.defined.get(n), model[n] >= 0) << "fuse " << n << " of\n" << text;
            }
            EXPECT_EQ(r.image.defined_count, filled ? kSpan : given) << text;
        }
    }
}

// Maps listed in order, most fields starting where the one before ended, at every alignment in the text:
// white space of every kind (or none) between "*" and the next "L", a lower-case "l", start fuses with
// leading zeros (eight digits and more included), blanks or a sign before a start fuse, empty fields, and
// now and then a field that leaves a gap or goes back. Each fuse holds the last value given.
TEST(JedecReader, FieldsInOrderMatchAFuseByFuseModel) {
    constexpr std::uint32_t kSpan = 2000;
    const char* const blanks[] = {"", " ", "\t", "\n", "\v", "\f", "\r", "\r\n", "  \r\n "};
    std::mt19937 gen(41);
    for (int round = 0; round < 60; ++round) {
        std::vector<int> model(kSpan, -1);  // -1: not given
        std::string text = "\x02in order" + std::string(gen() % 40, '.') + "*";
        for (std::uint32_t next = 0; next < kSpan;) {
            const unsigned way = gen() % 16;
            std::uint32_t first = next;
            if (way == 0) first = std::min(kSpan - 1, next + 1 + static_cast<std::uint32_t>(gen() % 9));
            if (way == 1) first = next - std::min(next, static_cast<std::uint32_t>(gen() % 40));
            const std::uint32_t length = std::min<std::uint32_t>(gen() % 50, kSpan - first);
            text += blanks[gen() % 9];
            text += gen() % 4 == 0 ? "l" : "L";
            if (way == 2) text += gen() % 2 ? " " : "+";
            text += std::string(gen() % 10, '0') + std::to_string(first);
            for (std::uint32_t k = 0; k < length; ++k) {
                if (k == 0 || gen() % 6 == 0) text += blanks[1 + gen() % 8];
                const int value = static_cast<int>(gen() & 1);
                model[first + k] = value;
                text += static_cast<char>('0' + value);
            }
            text += "*";
            next = std::max(next, first + length);
        }
        const JedecRead r = fields(text + "\r\n\x03" + "0000");
        ASSERT_EQ(r.result, result::kOk) << text;
        std::uint32_t given = 0, sum = 0;
        for (std::uint32_t n = 0; n < kSpan; ++n) {
            given += model[n] >= 0;
            sum += model[n] == 1 ? 1u << (n % 8) : 0;
            ASSERT_EQ(r.image.fuses.get(n), model[n] == 1) << "fuse " << n << " of\n" << text;
            ASSERT_EQ(r.image.defined.get(n), model[n] >= 0) << "fuse " << n << " of\n" << text;
        }
        EXPECT_EQ(r.image.defined_count, given) << text;
        EXPECT_EQ(r.image.computed_fuse_checksum, sum & 0xFFFF) << text;
    }
}

TEST(JedecReader, RefusesTextWithoutStx) {
    EXPECT_EQ(read("QF15360*F0*C0000*\x03").result, result::kNotJedec);
    EXPECT_EQ(read("").result, result::kNotJedec);
    EXPECT_EQ(read(std::string("\x01\x02*QF8*F0*\x03", 12)).result, result::kNotJedec);
}

TEST(JedecReader, DefaultFillComesFromFWhicheverOfFAndQfComesFirst) {
    for (const char* header : {"F1*QF24*", "QF24*F1*", "F7*QF24*"}) {
        const std::string text = std::string("\x02*") + header + "L0 0000*C00F0*\x03";
        // Fuses 0-3 programmed, 4-23 erased: words 0xF0, 0xFF, 0xFF.
        const JedecRead r = fields(std::string("\x02*") + header + "L0 0000*C02EE*\x03");
        EXPECT_EQ(r.result, result::kOk) << header;
        EXPECT_EQ(r.image.defined_count, 24u) << header;
        EXPECT_EQ(r.image.computed_fuse_checksum, 0xF0 + 0xFF + 0xFF) << header;
        EXPECT_TRUE(r.image.fuses.get(4));
        EXPECT_FALSE(r.image.fuses.get(3));
        EXPECT_EQ(fields(text).result, result::kFileDeviceMismatch) << header;
    }
}

TEST(JedecReader, LowerCaseLettersAndBothSpellingsOfTheAsciiUes) {
    const std::string digits = random_digits(15360, 3);
    std::string map = "L0 " + digits + "*";
    char c[16];
    std::snprintf(c, sizeof c, "C%04X*", digit_checksum(digits) & 0xFFFF);
    for (const char* u : {"ua", "UA", "uA", "Ua"}) {
        const std::string text = std::string("\x02 x*qf15360*f0*") + map + u + "Hi there*" + c + "\x03";
        const JedecRead r = read(text);
        ASSERT_EQ(r.result, result::kOk) << u;
        EXPECT_TRUE(r.image.ues_present);
        EXPECT_EQ(r.image.device_row, 1);
        // "H" = 0x48 from fuse 15360 on, most significant bit first; the space is data.
        std::string ues;
        for (std::uint32_t n = 15360; n < 15360 + 72; ++n) ues += r.image.fuses.get(n) ? '1' : '0';
        EXPECT_EQ(ues, "010010000110100100100000011101000110100001100101011100100110010111111111") << u;
    }
}

TEST(JedecReader, UesFormsStoreFromQfOnAndFillTheRestWithOnes) {
    const std::string digits(40, '0');
    struct Case {
        const char* field;
        const char* stored;  // the first 16 UES fuses
    } cases[] = {
        {"U0101 1100\r\n 0011*", "0101110000111111"},
        {"UH 5c3*", "0101110000111111"},
        {"Uh5C3*", "0101110000111111"},
        {"UA\\*", "0101110011111111"},
        {"UX whatever*", "1111111111111111"},
    };
    for (const Case& k : cases) {
        const std::string text = std::string("\x02*QF40*F0*L0 ") + digits + "*" + k.field + "C0000*\x03";
        const JedecRead r = fields(text);
        ASSERT_EQ(r.result, result::kOk) << k.field;
        std::string ues;
        for (std::uint32_t n = 40; n < 56; ++n) ues += r.image.fuses.get(n) ? '1' : '0';
        EXPECT_EQ(ues, k.stored) << k.field;
        EXPECT_TRUE(r.image.fuses.get(kFuseLimit)) << k.field;
        EXPECT_TRUE(r.image.ues_present);
    }
}

TEST(JedecReader, TrvFileWithItsUesFuses) {
    FileParts p;
    p.header = "QF5892*\r\nF0*\r\n";
    p.digits = random_digits(5892, 11);
    const JedecRead r = read_and_check_jedec_file(bytes_of(make_file(p)), device_row(17), ChainKind::isp);
    EXPECT_EQ(r.result, result::kOk);
    EXPECT_EQ(r.image.device_row, 17);
    EXPECT_TRUE(r.image.ues_present);
}

TEST(JedecReader, IdentificationPrefersTheLaterRowInAJtagChain) {
    FileParts p;
    p.header = "QF8160*\r\nF0*\r\n";
    p.digits = random_digits(8160, 5);
    const std::string text = make_file(p);
    EXPECT_EQ(read(text, ChainKind::isp).image.device_row, 12);
    EXPECT_EQ(read(text, ChainKind::jtag).image.device_row, 21);
    p.header = "QF8161*\r\nF0*\r\n";
    p.digits = random_digits(8161, 5);
    EXPECT_EQ(read(make_file(p)).result, result::kFileDeviceMismatch);  // no row has 8161 fuses
}

TEST(JedecReader, DeviceFitRules) {
    auto wxs_file = [](int pins) {
        FileParts p;
        p.header = "QF219*\r\nQP" + std::to_string(pins) + "*\r\nF0*\r\n";
        p.digits = random_digits(219, 2);
        return make_file(p);
    };
    struct Case {
        std::string file;
        int target_row;
        EngineResult expected;
    };
    FileParts k = kmr4210_parts();
    FileParts q = kmr4210_parts();
    q.header = "QF8160*\r\nF0*\r\n";
    q.digits = random_digits(8160, 9);
    const Case cases[] = {
        {wxs_file(24), 19, result::kOk},                  // code 113 with 24 pins
        {wxs_file(24), 20, result::kFileDeviceMismatch},  // code 114 wants 28
        {wxs_file(24), 18, result::kOk},                  // same code as the file's row
        {wxs_file(28), 20, result::kOk},
        {make_file(k), 1, result::kOk},
        {make_file(k), 2, result::kFileDeviceMismatch},   // zanKMR4210x: other fuse count
        {make_file(q), 21, result::kOk},                  // zanKMR5110 file, zanKMR5110QN: same fuse count
        {make_file(k), 19, result::kFileDeviceMismatch},  // zanWXS09 without a pin count
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_and_check_jedec_file(bytes_of(c.file), device_row(c.target_row), ChainKind::isp).result,
                  c.expected)
            << "target row " << c.target_row;
}

TEST(JedecReader, SecurityFlagAfterARead) {
    JedecImage image;
    EXPECT_EQ(effective_security_flag(image, 5), 5);  // no fuse data: the flag stays
    image.fuse_data_read = true;
    EXPECT_EQ(effective_security_flag(image, 5), 0);  // fuse data but no G field
    image.security = 1;
    EXPECT_EQ(effective_security_flag(image, 0), 1);
    const JedecRead r = fields(std::string("\x02*QF8*G1*F1*C00FF*\x03"));
    ASSERT_EQ(r.result, result::kOk);
    EXPECT_EQ(r.image.security, 1);
}

TEST(JedecReader, TransmissionChecksumOfTheBytesAsStored) {
    const std::string body = "\x02*\nQF8*F1*C00FF*\n\x03";
    std::uint32_t sum = 0;
    for (char ch : body) sum += static_cast<unsigned char>(ch);
    char stated[8];
    std::snprintf(stated, sizeof stated, "%04X", sum + 26);
    const JedecRead r = fields(body + stated);
    ASSERT_EQ(r.result, result::kOk);
    EXPECT_EQ(r.image.computed_transmission_checksum, sum);
    EXPECT_EQ(r.image.computed_transmission_checksum_crlf, sum + 26);  // two bare line feeds
    EXPECT_EQ(r.image.stated_transmission_checksum, sum + 26);
    EXPECT_FALSE(fields(body + "12").image.stated_transmission_checksum.has_value());
}

TEST(JedecReader, TransmissionSumsOfMixedLineEndsAtEveryAlignment) {
    std::mt19937 gen(8);
    const char alphabet[] = {'\r', '\n', 'a', '~'};
    for (std::size_t length = 0; length < 70; ++length) {
        for (int trial = 0; trial < 20; ++trial) {
            std::string body;
            for (std::size_t i = 0; i < length; ++i) body += alphabet[gen() % 4];
            const std::string text = "\x02" + body + "\x03";
            std::uint32_t sum = 0, bare = 0;
            for (std::size_t i = 0; i < text.size(); ++i) {
                sum += static_cast<unsigned char>(text[i]);
                if (text[i] == '\n' && text[i - 1] != '\r') ++bare;
            }
            const JedecRead r = fields(text);
            ASSERT_TRUE(r.image.etx_seen);
            ASSERT_EQ(r.image.computed_transmission_checksum, sum & 0xFFFF) << length;
            ASSERT_EQ(r.image.computed_transmission_checksum_crlf, (sum + 13 * bare) & 0xFFFF) << length;
        }
    }
}

// Files written by other tools: the sums their sources list.
TEST(JedecReader, RealFilesFromOtherTools) {
    const std::filesystem::path dir = std::filesystem::path(TORVEX_SHARED_DIR) / "fixtures" / "jedec-real";
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no real JEDEC files at " << dir;
    struct Case {
        const char* file;
        EngineResult fields;
        std::optional<std::uint32_t> stated_c;
        std::uint16_t computed_c;
        std::uint16_t stated_tx;
        std::uint16_t computed_tx;
        std::uint16_t computed_tx_crlf;  // as if each bare line feed had a carriage return before it
    } cases[] = {
        // No C field: checked against 0, so the map fails its checksum.
        {"atf1502as_prjbureau_template_noC.jed", result::kFileDeviceMismatch, std::nullopt, 0x7086, 0x0000, 0x097C,
         0x16FE},
        // QF inside the design text (directly after STX) is skipped with it; the checksum is not checked.
        // Its tool wrote CR LF line ends: the stated sum is that of the bytes with them.
        {"xc9572xl_RGBtoHDMI_bbc.jed", result::kOk, 0xDB75, 0xDB75, 0x2036, 0xCBC3, 0x2036},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes;
        ASSERT_EQ(load_file_bytes((dir / c.file).string(), bytes), result::kOk) << c.file;
        const JedecRead r = read_jedec_file(bytes);
        EXPECT_EQ(r.result, c.fields) << c.file;
        EXPECT_EQ(r.image.stated_fuse_checksum, c.stated_c) << c.file;
        EXPECT_EQ(r.image.computed_fuse_checksum, c.computed_c) << c.file;
        EXPECT_EQ(r.image.stated_transmission_checksum, c.stated_tx) << c.file;
        EXPECT_EQ(r.image.computed_transmission_checksum, c.computed_tx) << c.file;
        EXPECT_EQ(r.image.computed_transmission_checksum_crlf, c.computed_tx_crlf) << c.file;
    }
}

TEST(JedecReader, StreamAndPathReadersAgreeWithTheByteReader) {
    const std::string text = make_file(kmr4210_parts());
    std::istringstream in(text);
    const JedecRead from_stream = get_jedec_file(in, ChainKind::isp);
    EXPECT_EQ(from_stream.result, result::kOk);
    EXPECT_EQ(from_stream.image.fuses, read(text).image.fuses);
    EXPECT_EQ(read_jedec_path("/nonexistent/x.jed", ChainKind::isp).result, result::kFileNotFound);
    EXPECT_EQ(read_jedec_path(TORVEX_SOURCE_DIR, ChainKind::isp).result, result::kFileNotFound);
}

TEST(FuseChecksum, WeighsEachFuseByItsNumberModEight) {
    FuseBuffer fuses;
    for (std::uint32_t n : {0u, 7u, 8u, 13u, 318087u}) fuses.set(n, true);
    EXPECT_EQ(fuse_checksum(fuses, 0, kFuseCapacity), 1u + 128 + 1 + 32 + 128);
    EXPECT_EQ(fuse_checksum(fuses, 0, 13), 1u + 128 + 1);  // fuse 13 is past the range
    EXPECT_EQ(fuse_checksum(fuses, 7, 7), 128u + 1 + 32);  // partial bytes at both ends
    EXPECT_THROW(fuse_checksum(fuses, 1, kFuseCapacity), std::out_of_range);
    EXPECT_THROW(fuses.set(kFuseCapacity, true), std::out_of_range);
}

}  // namespace
}  // namespace torvex
