// dl_win_down: which operations test the port, what each does before a handler is installed, how
// handlers are called, and the stream flags.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include "engine/internal/failing_chip_text.h"
#include "engine/signals.h"
#include "port/recording_port.h"
#include "sim/simulated_board.h"

namespace torvex {
namespace {

constexpr std::uint16_t kData = 0x378;
constexpr std::uint16_t kStatus = 0x379;

// Each value takes away one thing from a working LPT1. A board with neither cable nor power has no
// value, because the cable is tested first and its result would hide the power result.
enum class Board { good, no_cable, no_power };

// LPT1 as the recording port answers it: cable looped (or not), power (or not), SDO low.
RecordingPort::Responder board(Board b) {
    // `b` is captured by value because the responder outlives this call. Cable sense follows the
    // drive bit of `last`: high while the bit is driven and low when it is not, as a looped cable
    // answers. With no_cable it stays low whatever is driven. Power does not depend on what was
    // written.
    return [b](std::uint16_t address, std::uint8_t last) -> std::uint8_t {
        if (address != kStatus) return 0;
        std::uint8_t s = 0;
        if (b != Board::no_cable && (last & kDataCableDrive)) s |= kStatusCableSense;
        if (b != Board::no_power) s |= kStatusPower;
        return s;
    };
}

// A number that names no operation still goes through the port tests, so a missing cable or
// missing power is reported ahead of kUnknownOperation. The list takes numbers inside the valid
// range (7, 8), just past it (19), far past it (100) and negative (-1).
TEST(DlWinDown, OperationsThatAreNotOperationsAfterThePortTests) {
    for (int op : {7, 8, 19, 100, -1}) {
        for (auto [b, expected] :
             {std::pair{Board::good, result::kUnknownOperation}, std::pair{Board::no_cable, result::kNoCable},
              std::pair{Board::no_power, result::kNoPower}}) {
            RecordingPort port;
            port.set_responder(board(b));
            Engine engine(port, port);
            EXPECT_EQ(engine.dl_win_down(kStatus, kData, 1, op), expected) << "op " << op;
            // Cable and power tested, nothing else driven; the failing test leaves the data register at 0.
            const auto writes = port.values_at(kData);
            // The cable test writes 0x40 and then 0x00, and the power test writes one more 0x00. A
            // missing cable therefore stops after two writes. Good and no_power both show three:
            // power fails only after its write, and an unknown operation adds none of its own.
            const std::vector<std::uint8_t> tests = b == Board::no_cable ? std::vector<std::uint8_t>{0x40, 0x00}
                                                                         : std::vector<std::uint8_t>{0x40, 0x00, 0x00};
            EXPECT_EQ(writes, tests) << "op " << op;
        }
    }
}

// With no port selected (data 0, status 1) or any pair that is no parallel port, nothing is read or
// written: the operations that use the port give -5, the scan too.
TEST(DlWinDown, NoPortMeansNoIoAtAll) {
    // The pairs are (status, data), in the argument order of dl_win_down. The first and last do
    // have status = data + 1, so testing that distance alone would accept them; the middle one
    // joins LPT2's status address to LPT1's data address.
    const std::pair<std::uint16_t, std::uint16_t> not_ports[] = {{1, 0}, {0x279, 0x378}, {0x37A, 0x379}};
    for (const auto& [status, data] : not_ports) {
        for (EngineOp op : {EngineOp::release, EngineOp::program_and_verify, EngineOp::checksum, EngineOp::erase,
                            EngineOp::read_chip_ues, EngineOp::stream_run}) {
            RecordingPort port;
            port.set_responder(board(Board::good));
            Engine engine(port, port);
            // A text buffer lets read_chip_ues skip the cable and power tests, but not the check
            // of the port addresses. This case shows the order: the bad pair is refused first,
            // even with a buffer given.
            std::vector<char> buffer(134);
            const std::span<char> ues = op == EngineOp::read_chip_ues ? std::span<char>(buffer) : std::span<char>();
            EXPECT_EQ(engine.dl_win_down(status, data, 1, static_cast<int>(op), std::nullopt, ues), result::kNoCable)
                << static_cast<int>(op);
            // The result alone would not show that the port was left alone: the responder answers
            // 0 at these status addresses, so a cable test that did run would also end in
            // kNoCable. The empty write list and the read count of 0 tell the two apart.
            EXPECT_TRUE(port.writes().empty()) << static_cast<int>(op);
            EXPECT_EQ(port.reads(), 0u) << static_cast<int>(op);
        }
        RecordingPort port;
        port.set_responder(board(Board::good));
        Engine engine(port, port);
        // The scan takes its addresses from the context, not from arguments, so the pair is stored
        // there directly. This reaches the scan's own address check without going through
        // dl_win_down.
        engine.context().status_port = status;
        engine.context().data_port = data;
        EXPECT_EQ(engine.get_daisychain_elements(), result::kNoCable);
        EXPECT_TRUE(port.writes().empty());
        EXPECT_EQ(port.reads(), 0u);
    }
}

TEST(DlWinDown, NoOperationTouchesNothing) {
    RecordingPort port;
    port.set_responder(board(Board::no_cable));
    Engine engine(port, port);
    // The value 3 differs from the position 1 passed below, so a context reset would show. The
    // board has no cable for the same reason: kOk can come back only if the port tests are
    // skipped.
    engine.context().current_position = 3;
    EXPECT_EQ(engine.dl_win_down(kStatus, kData, 1, static_cast<int>(EngineOp::no_operation)), result::kOk);
    EXPECT_TRUE(port.writes().empty());
    EXPECT_EQ(port.reads(), 0u);
    EXPECT_EQ(engine.context().current_position, 3) << "the context is not reset for operation 5";
}

TEST(DlWinDown, ReleaseLeavesIspenHigh) {
    RecordingPort port;
    port.set_responder(board(Board::good));
    Engine engine(port, port);
    EXPECT_EQ(engine.dl_win_down(kStatus, kData, 1, static_cast<int>(EngineOp::release)), result::kOk);
    const auto writes = port.values_at(kData);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back(), 0x18);
    // The seven idle clocks came before the release value.
    EXPECT_EQ(std::count(writes.begin(), writes.end(), 0x06), 7);
}

// Operation 9 is its cable and power tests, then release() from the unknown state every operation starts in.
TEST(EngineDoor, ReleaseIsWhatOperationNineDoesAfterItsPortTests) {
    // Three recordings are compared: the operation, a direct release(), and move_to_idle() alone.
    // Each has its own engine, because a known state left by an earlier move could change the
    // clocks sent by the next one.
    RecordingPort by_operation;
    by_operation.set_responder(board(Board::good));
    Engine engine(by_operation, by_operation);
    engine.select_lpt_port(1);
    ASSERT_EQ(engine.run_operation(0, EngineOp::release), result::kOk);
    std::vector<std::uint8_t> after_tests = by_operation.values_at(kData);
    // The erase below removes three elements and is undefined on a shorter vector, so the size is
    // asserted first. Requiring more than three also rules out comparing against an empty
    // remainder.
    ASSERT_GT(after_tests.size(), 3u);
    after_tests.erase(after_tests.begin(), after_tests.begin() + 3);  // 0x40, 0x00 (cable), 0x00 (power)

    RecordingPort direct;
    direct.set_responder(board(Board::good));
    Engine released(direct, direct);
    released.select_lpt_port(1);
    released.release();
    EXPECT_EQ(direct.values_at(kData), after_tests);

    // release() is the move to idle and then the release value.
    RecordingPort moved;
    Engine idle(moved, moved);
    idle.select_lpt_port(1);
    idle.move_to_idle();
    std::vector<std::uint8_t> expected = moved.values_at(kData);
    expected.push_back(kDataReleaseValue);
    EXPECT_EQ(direct.values_at(kData), expected);
}

TEST(EngineDoor, RunOperationWorksOnTheSelectedPort) {
    RecordingPort port;
    // Only LPT2's status address answers. A read that went to LPT1 by mistake would get 0 and look
    // like a missing cable, so the checks below pass only when the selected port is used.
    port.set_responder([](std::uint16_t address, std::uint8_t last) -> std::uint8_t {
        if (address != 0x279) return 0;
        return static_cast<std::uint8_t>(((last & kDataCableDrive) ? kStatusCableSense : 0) | kStatusPower);
    });
    Engine engine(port, port);
    engine.select_lpt_port(2);
    EXPECT_TRUE(engine.cable_present_quick());
    EXPECT_TRUE(engine.check_power());
    EXPECT_EQ(engine.run_operation(3, EngineOp::release), result::kOk);
    EXPECT_EQ(engine.context().current_position, 3);
    EXPECT_TRUE(port.values_at(kData).empty()) << "LPT1 is not touched";
    ASSERT_FALSE(port.values_at(0x278).empty());
    EXPECT_EQ(port.values_at(0x278).back(), kDataReleaseValue);

    // Selecting LPT1 again points the same engine at an address that answers 0. Both the quick
    // check and the operation must then see no cable, which shows that neither keeps the answer
    // from LPT2.
    engine.select_lpt_port(1);
    EXPECT_FALSE(engine.cable_present_quick());
    EXPECT_EQ(engine.run_operation(1, EngineOp::release), result::kNoCable);
}

TEST(DlWinDown, ResetsTheContextForPortOperations) {
    RecordingPort port;
    port.set_responder(board(Board::good));
    Engine engine(port, port);
    EngineContext& c = engine.context();
    // These two fields get values other than the reset ones, so the expectations below cannot pass
    // merely because the engine is new.
    c.tap_state = tap::kShiftDr;
    c.file_device_row = 4;
    // The result is ignored on purpose. The responder answers only at 0x379, so at 0x279 the cable
    // test fails and the operation ends there; the context must have been reset and given the new
    // ports and position all the same.
    engine.dl_win_down(0x279, 0x278, 4, static_cast<int>(EngineOp::verify));
    EXPECT_EQ(c.tap_state, tap::kUnknown);
    EXPECT_EQ(c.file_device_row, kNoFileDeviceRow);
    EXPECT_EQ(c.current_position, 4);
    EXPECT_EQ(c.data_port, 0x278);
    EXPECT_EQ(c.status_port, 0x279);
    EXPECT_FALSE(port.values_at(0x278).empty()) << "the port tests ran on the given addresses";
}

// Until the device operations and the stream are installed, nothing claims to have done them.
TEST(DlWinDown, OperationsWithoutTheirRoutineAnswerUnknown) {
    // The list leaves out the numbers with an answer of their own when no handler is installed: 5
    // does nothing, 9 is the built-in release, and 15 gives kOk when no stream is held. 7 and 8
    // are no operations at all.
    for (int op : {0, 1, 2, 3, 4, 6, 10, 11, 12, 13, 14, 16, 17, 18}) {
        RecordingPort port;
        port.set_responder(board(Board::good));
        Engine engine(port, port);
        EXPECT_EQ(engine.dl_win_down(kStatus, kData, 1, op, "file.jed"), result::kUnknownOperation) << op;
        // Matters for 13 and 17, build and load: the flag may rise only after a handler has
        // reported success, so an absent handler must leave it at 0.
        EXPECT_EQ(engine.context().stream_loaded, 0) << op;
    }
}

TEST(DlWinDown, UesBufferSkipsThePortTests) {
    RecordingPort port;
    port.set_responder(board(Board::no_cable));
    Engine engine(port, port);
    int calls = 0;
    engine.install_operation(EngineOp::read_chip_ues, [&](OperationCall& call) {
        ++calls;
        // The handler sees the caller's array at its true length, 17 here, so it can bound what it
        // writes. The three work buffers come from the engine and have one fixed size.
        EXPECT_EQ(call.ues_text.size(), 17u);
        EXPECT_EQ(call.buffers.file.size(), kWorkBufferBytes);
        EXPECT_EQ(call.buffers.scratch.size(), kWorkBufferBytes);
        EXPECT_EQ(call.buffers.read_back.size(), kWorkBufferBytes);
        return result::kUesReadFailed;
    });
    char ues[17] = {};
    EXPECT_EQ(engine.dl_win_down(kStatus, kData, 2, static_cast<int>(EngineOp::read_chip_ues), std::nullopt, ues),
              result::kUesReadFailed);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(port.writes().empty());
    // Without a buffer the same operation meets the missing cable first.
    EXPECT_EQ(engine.dl_win_down(kStatus, kData, 2, static_cast<int>(EngineOp::read_chip_ues)), result::kNoCable);
    EXPECT_EQ(calls, 1);
}

TEST(DlWinDown, HandlerGetsTheCallAndItsResultIsReturned) {
    RecordingPort port;
    port.set_responder(board(Board::good));
    Engine engine(port, port);
    std::string seen;
    engine.install_operation(EngineOp::program_and_verify, [&](OperationCall& call) {
        // The "none" fallback turns a lost file name into a readable mismatch at the end of the
        // test, where reading an empty optional would be undefined. The position check shows that
        // the context is filled in before the handler runs.
        seen = std::string(call.file_name.value_or("none"));
        EXPECT_EQ(call.engine.context().current_position, 3);
        return result::kVerifyFailed;
    });
    EXPECT_EQ(engine.dl_win_down(kStatus, kData, 3, 0, "a.jed"), result::kVerifyFailed);
    EXPECT_EQ(seen, "a.jed");
}

// Checksum and erase scan first; a failed scan ends them with the scan's result.
TEST(DlWinDown, ChecksumAndEraseScanFirst) {
    for (EngineOp op : {EngineOp::checksum, EngineOp::erase}) {
        sim::BoardDescription description;
        description.devices.push_back(sim::erased_device(1));
        description.devices.push_back(sim::erased_device(3));
        sim::SimulatedBoard good(description);
        Engine engine(good, good);
        int calls = 0;
        engine.install_operation(op, [&](OperationCall& call) {
            ++calls;
            // The new engine has not scanned before, so a length of 2 inside the handler can only
            // come from a scan that dl_win_down ran first.
            EXPECT_EQ(call.engine.context().chain_length, 2);
            return result::kOk;
        });
        EXPECT_EQ(engine.dl_win_down(0x379, 0x378, 2, static_cast<int>(op)), result::kOk);
        EXPECT_EQ(calls, 1);

        sim::BoardDescription empty_jtag;
        empty_jtag.operation = sim::ChainOperation::jtag;
        sim::SimulatedBoard empty(empty_jtag);
        Engine on_empty(empty, empty);
        // This handler counts into the same `calls` as the first one. The count is already 1 from
        // the good board, so it must still be 1 after the scan of the empty chain has failed.
        on_empty.install_operation(op, [&](OperationCall&) {
            ++calls;
            return result::kOk;
        });
        EXPECT_EQ(on_empty.dl_win_down(0x379, 0x378, 1, static_cast<int>(op)), result::kChainEmpty);
        EXPECT_EQ(calls, 1) << "no device, no work";
    }
}

TEST(DlWinDown, StreamFlagFollowsBuildLoadAndDiscard) {
    RecordingPort port;
    Engine engine(port, port);
    EngineResult build_result = result::kConfigFileMissing;
    // `build_result` is captured by reference, so assigning to it later changes what the installed
    // handler returns. The same engine can then go from a failed build to a good one without a
    // second install.
    engine.install_operation(EngineOp::stream_build, [&](OperationCall&) { return build_result; });
    engine.install_operation(EngineOp::stream_load, [&](OperationCall&) { return result::kStreamFileMissing; });
    int discarded = 0;
    engine.install_operation(EngineOp::stream_discard, [&](OperationCall&) {
        ++discarded;
        return result::kOk;
    });
    EngineContext& c = engine.context();
    EXPECT_EQ(engine.dl_win_down(1, 0, 0, 13, "setup.dld"), result::kConfigFileMissing);
    EXPECT_EQ(c.stream_loaded, 0);
    build_result = result::kOk;
    EXPECT_EQ(engine.dl_win_down(1, 0, 0, 13, "setup.dld"), result::kOk);
    EXPECT_EQ(c.stream_loaded, 1);
    EXPECT_EQ(engine.dl_win_down(1, 0, 0, 17, "missing.isp"), result::kStreamFileMissing);
    EXPECT_EQ(c.stream_loaded, 1) << "a failed load keeps the stream held before";
    // Discard calls its handler only while the flag is set, and then clears it. The second discard
    // therefore finds 0 and returns kOk without the handler, so a handler that frees memory is not
    // run twice for one stream.
    EXPECT_EQ(engine.dl_win_down(1, 0, 0, 15), result::kOk);
    EXPECT_EQ(c.stream_loaded, 0);
    EXPECT_EQ(discarded, 1);
    EXPECT_EQ(engine.dl_win_down(1, 0, 0, 15), result::kOk);
    EXPECT_EQ(discarded, 1) << "nothing held, nothing to free";
    EXPECT_TRUE(port.writes().empty()) << "stream and file operations never touch the port";
}

TEST(DlWinDown, StreamRunListsFailingChips) {
    RecordingPort port;
    port.set_responder(board(Board::good));
    Engine engine(port, port);
    engine.context().failing_chip_text = "old";
    engine.install_operation(EngineOp::stream_run, [](OperationCall& call) {
        call.last_chip_index = 3;
        // The engine calls this after the handler has returned, to build the text, so it must not
        // refer to the handler's locals; here it captures nothing. Indexes count from 0 and the
        // text from 1: with last index 3, failures at 1 and 3 become "#2,4".
        call.chip_result = [](int index) { return index == 1 || index == 3 ? result::kVerifyFailed : result::kOk; };
        return result::kVerifyFailed;
    });
    engine.install_operation(EngineOp::stream_verify, [](OperationCall&) { return result::kOk; });
    EXPECT_EQ(engine.dl_win_down(kStatus, kData, 0, 14), result::kVerifyFailed);
    EXPECT_EQ(engine.context().failing_chip_text, "Chip(s) #2,4");
    // A run that succeeds must clear the text of the failed run before it, or the old chip numbers
    // would be shown beside a good result.
    EXPECT_EQ(engine.dl_win_down(kStatus, kData, 0, 18), result::kOk);
    EXPECT_EQ(engine.context().failing_chip_text, "");
}

TEST(FailingChipText, FiveListedThenAndMore) {
    struct Case {
        std::vector<int> failing;
        // Inclusive: with last index 11, a failure at 11 is listed as chip 12, while a failure at
        // 12 is not asked for and the text stays empty.
        int last_index;
        const char* text;
    };
    const Case cases[] = {
        {{}, 9, ""},
        {{0, 1, 2}, 9, "Chip(s) #1,2,3"},
        {{0, 1, 2, 3, 4}, 9, "Chip(s) #1,2,3,4,5"},
        {{0, 1, 2, 3, 4, 5}, 9, "Chip(s) #1,2,3,4,5 and more"},
        {{1, 3, 5, 7, 9, 11, 13, 15}, 15, "Chip(s) #2,4,6,8,10 and more"},
        {{12}, 11, ""},  // beyond the stream's last chip
        {{10, 11}, 11, "Chip(s) #11,12"},
    };
    for (const Case& c : cases) {
        std::vector<int> asked;
        const auto text = failing_chip_text(c.last_index, [&](int i) {
            asked.push_back(i);
            return std::find(c.failing.begin(), c.failing.end(), i) != c.failing.end() ? result::kVerifyFailed
                                                                                       : result::kOk;
        });
        // The function returns an optional, and comparing it with a string also requires that it
        // holds a value. No failing chip is thus an empty text, which differs from the missing
        // value an interrupted search gives.
        EXPECT_EQ(text, c.text);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front(), 0);
    }
    // A chip whose result is the interruption ends the search: no text, no chip asked after it.
    std::vector<int> asked_before_stop;
    // Chip 0 fails, chip 1 is good and chip 2 reports the interruption. The failure already found
    // is dropped as well: the result is no value at all, not "Chip(s) #1".
    const auto stopped = failing_chip_text(9, [&](int i) {
        asked_before_stop.push_back(i);
        return i == 0 ? result::kVerifyFailed : i == 2 ? result::kInterrupted : result::kOk;
    });
    EXPECT_FALSE(stopped.has_value());
    EXPECT_EQ(asked_before_stop, (std::vector<int>{0, 1, 2}));
    // The search stops at the sixth failing chip.
    std::vector<int> asked;
    failing_chip_text(20, [&](int i) {
        asked.push_back(i);
        return result::kVerifyFailed;
    });
    // Five failures are listed and the sixth only decides that "and more" is added, so nothing
    // after it can change the text. With all 21 chips failing, indexes 0 to 5 are asked and the
    // other 15 are not.
    EXPECT_EQ(asked.size(), 6u);
}

}  // namespace
}  // namespace torvex
