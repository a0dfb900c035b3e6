// Result codes of the engine: 0 or a negative code with a fixed meaning. The names are the codes; the
// table below them says for every code when it is used and gives its text (engine_result_text formats
// it). Codes -1 to -3, -28, -29, below -34 and positive codes have no name and print nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace torvex {

using EngineResult = std::int16_t;

namespace result {
// Zero is the only success value. It has an entry in kResultCodes as well, so a non-null answer
// from find_result_code does not mean that something failed.
inline constexpr EngineResult kOk = 0;
// Failure codes start at -4; for -1 to -3 find_result_code returns nullptr.
inline constexpr EngineResult kNotKmrPart = -4;
// The only code whose text needs the LPT number, so whoever formats it must know which port was
// tested.
inline constexpr EngineResult kNoCable = -5;
// Raised at the same points as kNoCable but from a different sense line, and its text takes no
// value.
inline constexpr EngineResult kNoPower = -6;
// Covers two cases under one text: nothing answered the scan, or the chain is shorter than the
// position asked for.
inline constexpr EngineResult kChainEmpty = -7;
// One of four codes with a second text for a configuration row (-8, -9, -10 and -17); the general
// text names no file, the row text does.
inline constexpr EngineResult kFileNotFound = -8;
// The file was readable here, unlike kFileNotFound; a wrong fuse checksum gives this code too, so
// it does not prove that the model is wrong.
inline constexpr EngineResult kFileDeviceMismatch = -9;
// Its row text takes three values, file, device and limit, and the limit goes through %s, so it
// has to be passed as text and not as an integer.
inline constexpr EngineResult kTooManyFuses = -10;
// Means that rows were read and compared, whereas kReadProtected is returned before the first row
// is read.
inline constexpr EngineResult kVerifyFailed = -11;
inline constexpr EngineResult kReadProtected = -12;
inline constexpr EngineResult kNotIspDevice = -13;
inline constexpr EngineResult kUnknownOperation = -14;
// The limit is inclusive: a chain of 60 devices is accepted, the 61st gives this code.
inline constexpr EngineResult kTooManyChips = -15;
// Either an ID without a table row or a failed length check, so the code alone does not say that
// the device table lacks an entry.
inline constexpr EngineResult kUnrecognizedDevice = -16;
// Concerns the file's form (STX, fields, transmission checksum); a wrong fuse checksum in a
// well-formed file is kFileDeviceMismatch instead.
inline constexpr EngineResult kNotJedec = -17;
inline constexpr EngineResult kStreamFileMissing = -18;
// Kept apart from kNotJedec because it belongs to the ATE source file and has no row text to quote
// a file name.
inline constexpr EngineResult kSourceNotJedec = -19;
inline constexpr EngineResult kOutOfMemory = -20;
inline constexpr EngineResult kHeaderFileMissing = -21;
inline constexpr EngineResult kConfigFileMissing = -22;
inline constexpr EngineResult kOutputFileError = -23;
// This code and kReadSaveProtected are set by callers that refuse the work themselves; waiting for
// an operation to return either one would wait in vain.
inline constexpr EngineResult kChecksumProtected = -24;
inline constexpr EngineResult kReadSaveProtected = -25;
// The row number is filled into the general text itself; there is no separate row text, and the
// same holds for kRowWithoutDevice.
inline constexpr EngineResult kStreamOpNotSupported = -26;
inline constexpr EngineResult kRowWithoutDevice = -27;
// The numbering jumps from -27 to -30; -28 and -29 have no entry and so print nothing.
inline constexpr EngineResult kScanSetupFailure = -30;
inline constexpr EngineResult kUesReadFailed = -31;
inline constexpr EngineResult kUesFileIsDirectory = -32;
inline constexpr EngineResult kAteSimulationFailed = -33;
// The lowest named code. Rows finished before the stop are not undone, so a device may be left
// partly programmed or erased.
inline constexpr EngineResult kInterrupted = -34;
}  // namespace result

// How a text is completed: nothing, the LPT number, the row number, or the configuration row's file,
// its device's model name and the maximum fuse count (each a %s or %d of the text, in that order).
enum class ResultFill { none, lpt, row_number, file, file_device, file_device_limit };

// Entries are filled by position, so reordering the fields would change the meaning of every row
// in kResultCodes. The pointers refer to string literals and are never freed.
struct ResultCode {
    EngineResult code;
    const char* when;  // when the code is used
    const char* text;  // for row 0 (and the only text when row_text is nullptr); a printf format
    // Must agree with the placeholders of text: one %d for the LPT number goes with
    // ResultFill::lpt. No check in this header compares the two, so change them together.
    ResultFill fill = ResultFill::none;
    const char* row_text = nullptr;  // for a nonzero row with a configuration row to quote
    // Describes row_text alone, independently of fill: kFileNotFound has none for its general text
    // and file for its row text.
    ResultFill row_fill = ResultFill::none;
};

// clang-format off
inline constexpr std::array<ResultCode, 30> kResultCodes{{
    {result::kOk, "the work was done as asked; also every routine that cannot fail",
     "\r\n\tOperation is done. No error.\r\n"},
    {result::kNotKmrPart, "a chip UES read for a position the last scan did not find (op 12)",
     "\r\n\tInvalid zanKMR part.\r\n"},
    {result::kNoCable, "the cable sense does not follow the drive: before any operation that tests the port, "
                       "after an array walk, a scan on no LPT port",
     "\r\n\tDownload cable is not detected on LPT%d.\r\n", ResultFill::lpt},
    {result::kNoPower, "the board power sense is low: before any operation that tests the port, after an array walk",
     "\r\n\tThe board power is off.\r\n"},
    {result::kChainEmpty, "no device answered the chain scan; an operation at a position beyond the scanned chain",
     "\r\n\tThe zanKMR device is not found.\r\n"},
    {result::kFileNotFound, "the fuse file cannot be opened or read",
     "\r\n    File(s) given not found or cannot be opened.\r\n", ResultFill::none,
     "\r\n\tFile %s is not found.\r\n", ResultFill::file},
    {result::kFileDeviceMismatch, "the fuse file does not fit the device (model, pins, QF) or its fuse checksum is wrong",
     "\r\n    File(s) given invalid for the corresponding device.\r\n", ResultFill::none,
     "\tFile %s is not a valid file for device %s.\r\n", ResultFill::file_device},
    {result::kTooManyFuses, "the fuse file names fuses beyond the 39761-byte fuse buffer",
     "\r\n    Too many fuses detected in given file(s) for corresponding device(s).\r\n", ResultFill::none,
     "\r\n\tFile %s has more fuses for device %s than max fuse %s allows.\r\n", ResultFill::file_device_limit},
    {result::kVerifyFailed, "a verify read differed from the fuse map (ops 0, 1; a chip of a stream play)",
     "\r\n\tUnsuccessful program verification.\r\n"},
    {result::kReadProtected, "verify refused before any row is read: the security fuse is set",
     "\r\n\tCannot verify the device; security fuse is set.\r\n"},
    {result::kNotIspDevice, "the device at the position is not in-system-programmable (its signature answers its ID)",
     "\r\n\tCurrent device is a nKMR device.  Cannot operate on non-ISP devices.\r\n"},
    {result::kUnknownOperation, "an operation number that is no operation, or one whose routine is not installed",
     "\r\n\tInternal error: unknown operation.\r\n"},
    {result::kTooManyChips, "the chain scan found more than 60 devices",
     "\r\n\tInternal error: There are too many chips in the daisy chain.\r\n"},
    {result::kUnrecognizedDevice, "a scanned ID is not in the device table, or the chain's length check failed",
     "\r\n\tDevice is unrecognizable.\r\n"},
    {result::kNotJedec, "the file is not a JEDEC fuse file (no STX, no fields, bad transmission checksum)",
     "\r\n    File(s) given not recognizable JEDEC file(s).\r\n", ResultFill::none,
     "\r\n\tFile %s is not a recognizable JEDEC file.\r\n", ResultFill::file},
    {result::kStreamFileMissing, "the stream loader cannot open the stream file",
     "\r\n    ISP file is not found.\r\n"},
    {result::kSourceNotJedec, "the ATE vector subsystem's source file is not JEDEC",
     "\r\n\tSource file is not JEDEC.\r\n"},
    {result::kOutOfMemory, "a work buffer or stream block cannot be allocated",
     "\r\n\tProgram is out of memory.\r\n"},
    {result::kHeaderFileMissing, "the ATE vector subsystem cannot open its header file",
     "\r\n\tHeader file is not found.\r\n"},
    {result::kConfigFileMissing, "the configuration file of a stream build or of the ATE subsystem cannot be opened",
     "\r\n\tConfig file is not found.\r\n"},
    {result::kOutputFileError, "an output file (Read & Save, the UES rewrite, ATE vectors) cannot be created or written",
     "\r\n\tError opening output file.\r\n"},
    {result::kChecksumProtected, "a checksum refused because the security fuse is set (no operation returns it; "
                                 "the callers' own refusal)",
     "\r\n\tCannot perform Checksum; security fuse is set.\r\n"},
    {result::kReadSaveProtected, "a Read & Save refused because the security fuse is set (no operation returns it; "
                                 "the callers' own refusal)",
     "\r\n\tCannot perform Read & Save; security fuse is set.\r\n"},
    {result::kStreamOpNotSupported, "a stream build meets a row whose operation is not PV, V or NOP",
     "\r\n   In row number %d, the operation is not supported in Vozov azizivid.\r\nThe supported operations are: "
     "PV, V, and NOP.\r\n\r\n", ResultFill::row_number},
    {result::kRowWithoutDevice, "a stream build meets a configuration row without a device",
     "\r\n   In row number %d, the device is empty/not given.", ResultFill::row_number},
    {result::kScanSetupFailure, "the ATE subsystem's scan setup failed",
     "\r\n\tScan Board: setup failure.\r\n"},
    {result::kUesReadFailed, "a UES command cannot read the UES of the file",
     "\r\n\tUES read fail.\r\n"},
    {result::kUesFileIsDirectory, "a UES command was given a directory as the file",
     "\r\n\tUES read fail. File name given is a directory.\r\n"},
    {result::kAteSimulationFailed, "the ATE download simulation failed",
     "Simulate ATE: Fail.\r\n"},
    {result::kInterrupted, "a stop was requested (SIGINT, SIGTERM, Stop) while the operation walked an array or "
                           "played a stream; it ended between two rows or row groups, what was done so far stays done",
     "\r\n\tOperation interrupted.\r\n"},
}};
// clang-format on

// The table's entry for `code`; nullptr for the codes that have none (they print nothing).
constexpr const ResultCode* find_result_code(EngineResult code) {
    // A linear search that returns the first match, which is why the codes must be unique. The
    // pointer leads into a constant with static storage, so it stays valid for the whole run.
    for (const ResultCode& c : kResultCodes)
        if (c.code == code) return &c;
    // Callers must test for nullptr before reading a text; -28, for example, ends here.
    return nullptr;
}

namespace detail {
constexpr bool result_codes_unique() {
    // Compares each pair once, with j starting after i so that no entry meets itself; 30 entries
    // make 435 comparisons, all done at compile time for the assertion below.
    for (std::size_t i = 0; i < kResultCodes.size(); ++i)
        for (std::size_t j = i + 1; j < kResultCodes.size(); ++j)
            if (kResultCodes[i].code == kResultCodes[j].code) return false;
    return true;
}
}  // namespace detail
// Without this a second entry for a code would compile and never be found, since find_result_code
// stops at the first. It does not check that every named code has an entry.
static_assert(detail::result_codes_unique(), "a result code has two entries");

}  // namespace torvex
