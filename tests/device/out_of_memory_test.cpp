// Memory running out in any allocation an operation makes is the operation's -20 (out of memory), never an
// exception out of dl_win_down. This program replaces the global allocation functions so that the k-th
// allocation after arming fails; each operation is run with k = 1, 2, ... until it no longer hits the
// failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "jedec/random_map.h"
#include "tests/device/device_rig.h"

namespace {

// Allocations left before the failing one; negative: not armed.
long g_allocations_left = -1;

// A count of k lets k allocations succeed and fails the next one: armed with 2, it goes 2, 1, 0
// and the third call throws. While negative it never changes, so set-up code allocates freely.
void* allocate(std::size_t size) {
    if (g_allocations_left == 0) {
        // Disarming before the throw lets allocations made while the failure is being handled
        // succeed, and leaves the -1 by which the test knows the failure was hit.
        g_allocations_left = -1;
        throw std::bad_alloc();
    }
    if (g_allocations_left > 0) --g_allocations_left;
    // malloc(0) may return null, which would look like exhaustion, so an empty request takes one
    // byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
// The nothrow forms draw on the same count, so their allocations are failed too, as a null result
// instead of an exception.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// Every replaced form of new takes its memory from malloc, so each form of delete has to hand it
// to free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace torvex::test {
namespace {

struct OperationCase {
    const char* name;
    EngineOp op;
    const char* file;  // "" for none
};

class OutOfMemory : public ::testing::TestWithParam<OperationCase> {};

// Each operation its own case: the sweeps of the ten run side by side.
TEST_P(OutOfMemory, EveryAllocationOfAnOperationGivesMinusTwenty) {
    const OperationCase& c = GetParam();
    TempDir dir;
    const DeviceEntry& device = device_row(1);
    const std::string jed = dir.file("a.jed");
    write_fuse_file(jed, device, random_fuse_map(device, 5), true, 0);
    const bool with_buffer =
        c.op == EngineOp::read_file_ues || c.op == EngineOp::write_file_ues || c.op == EngineOp::read_chip_ues;
    const std::string file = *c.file ? dir.file(c.file) : std::string();
    // The device programmed with the file's map once; every run starts from a copy of that board.
    const sim::BoardDescription programmed = [&] {
        Rig rig(board_of_rows({1}, false));
        EXPECT_EQ(rig.run(EngineOp::program_and_verify, 1, jed), result::kOk);
        return rig.board->description();
    }();
    // The operation on a fresh copy of the programmed board, the k-th allocation failing; k < 0: none fails.
    const auto run = [&](long k) {
        Rig rig(programmed);
        EXPECT_EQ(rig.scan(), result::kOk);
        std::vector<char> ues(134, '\0');
        ues[0] = 'F';
        g_allocations_left = k;
        const EngineResult r = rig.engine.dl_win_down(kStatus, kData, 1, static_cast<int>(c.op),
                                                      *c.file ? std::optional<std::string_view>(file) : std::nullopt,
                                                      with_buffer ? std::span<char>(ues) : std::span<char>());
        const bool reached = k >= 0 && g_allocations_left == -1;
        g_allocations_left = -1;
        return std::pair{r, reached};
    };
    const EngineResult clean = run(-1).first;
    bool ran_through = false;
    long failures = 0;
    for (long k = 0; !ran_through; ++k) {
        std::pair<EngineResult, bool> outcome;
        try {
            outcome = run(k);
        } catch (...) {
            g_allocations_left = -1;
            ADD_FAILURE() << c.name << ": an exception left dl_win_down at allocation " << k + 1;
            break;
        }
        const auto [r, reached] = outcome;
        ran_through = !reached;
        if (ran_through) {
            EXPECT_EQ(r, clean) << c.name;
        } else {
            EXPECT_EQ(r, result::kOutOfMemory) << c.name << ": allocation " << k + 1;
            ++failures;
        }
        if (k > 100000) {
            ADD_FAILURE() << c.name << ": never ran through";
            break;
        }
    }
    EXPECT_GE(failures, 3) << c.name << ": the work buffers at least";
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, OutOfMemory,
                         ::testing::Values(OperationCase{"program_and_verify", EngineOp::program_and_verify, "a.jed"},
                                           OperationCase{"verify", EngineOp::verify, "a.jed"},
                                           OperationCase{"checksum", EngineOp::checksum, ""},
                                           OperationCase{"read_and_save", EngineOp::read_and_save, "saved.jed"},
                                           OperationCase{"erase", EngineOp::erase, ""},
                                           OperationCase{"check_file", EngineOp::check_file, "a.jed"},
                                           OperationCase{"read_file_ues", EngineOp::read_file_ues, "a.jed"},
                                           OperationCase{"write_file_ues", EngineOp::write_file_ues, "a.jed"},
                                           OperationCase{"read_chip_ues", EngineOp::read_chip_ues, ""},
                                           OperationCase{"release", EngineOp::release, ""}),
                         [](const ::testing::TestParamInfo<OperationCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace torvex::test
