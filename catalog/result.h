// Result codes of the engine: 0 or a negative code with a fixed meaning (texts in engine_result_text).
#pragma once

#include <cstdint>

namespace torvex {

using EngineResult = std::int16_t;

// When each code is used is given beside it; the texts live in one table (show_engine_result).
namespace result {
inline constexpr EngineResult kOk = 0;
inline constexpr EngineResult kNotKmrPart = -4;           // file or device is not a part of the family
inline constexpr EngineResult kNoCable = -5;              // cable sense does not follow the drive
inline constexpr EngineResult kNoPower = -6;              // board power sense low or unstable
inline constexpr EngineResult kChainEmpty = -7;           // no device answered a scan
inline constexpr EngineResult kFileNotFound = -8;         // fuse file cannot be opened
inline constexpr EngineResult kFileDeviceMismatch = -9;   // file does not fit the device (or bad checksum)
inline constexpr EngineResult kTooManyFuses = -10;        // fuse numbers beyond the buffer
inline constexpr EngineResult kVerifyFailed = -11;        // a verify read differed
inline constexpr EngineResult kReadProtected = -12;       // verify refused: security fuse set
inline constexpr EngineResult kNotIspDevice = -13;        // device is not in-system-programmable
inline constexpr EngineResult kUnknownOperation = -14;    // operation number not handled
inline constexpr EngineResult kTooManyChips = -15;        // more than 60 devices in a chain
inline constexpr EngineResult kUnrecognizedDevice = -16;  // ID not in the table, or length check failed
inline constexpr EngineResult kNotJedec = -17;            // file is not a JEDEC fuse file
inline constexpr EngineResult kStreamFileMissing = -18;
inline constexpr EngineResult kSourceNotJedec = -19;
inline constexpr EngineResult kOutOfMemory = -20;
inline constexpr EngineResult kHeaderFileMissing = -21;
inline constexpr EngineResult kConfigFileMissing = -22;
inline constexpr EngineResult kOutputFileError = -23;
inline constexpr EngineResult kChecksumProtected = -24;
inline constexpr EngineResult kReadSaveProtected = -25;
inline constexpr EngineResult kStreamOpNotSupported = -26;
inline constexpr EngineResult kRowWithoutDevice = -27;
inline constexpr EngineResult kScanSetupFailure = -30;
inline constexpr EngineResult kUesReadFailed = -31;
inline constexpr EngineResult kUesFileIsDirectory = -32;
inline constexpr EngineResult kAteSimulationFailed = -33;
}  // namespace result

}  // namespace torvex
