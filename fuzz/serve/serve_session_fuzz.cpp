// Fuzz target: what a served board's clients may send. The first byte picks remote_bitbang or XVC and
// where the bytes are cut into pieces; the rest is fed to a session on a JTAG chain. Answers must be what
// the protocol allows, and the board must stay a board that saves.
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "catalog/device_table.h"
#include "sim/board_file.h"
#include "sim/serve/remote_bitbang.h"
#include "sim/serve/xvc.h"

using namespace torvex;
using namespace torvex::sim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    BoardDescription description;
    description.operation = ChainOperation::jtag;
    for (const char* model : {"4210", "5110QN"})
        description.devices.push_back(erased_device(*find_row_by_model(model)));
    SimulatedBoard board(description);
    const bool xvc = (data[0] & 1) != 0;
    const std::size_t piece = 1 + (data[0] >> 1);
    std::unique_ptr<ClientSession> session;
    if (xvc)
        session = std::make_unique<XvcSession>(board);
    else
        session = std::make_unique<RemoteBitbang>(board);
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t count = size - 1;
    std::string replies;
    for (std::size_t at = 0; at < count; at += piece) {
        const std::size_t n = std::min(piece, count - at);
        const SessionFeed fed = session->feed({bytes + at, n}, replies);
        if (fed.used > n) std::abort();
        if (fed.stop == SessionStop::refused && fed.refusal.empty()) std::abort();
        if (fed.stop != SessionStop::more) break;
    }
    if (!xvc)
        for (char c : replies)
            if (c != '0' && c != '1') std::abort();
    for (const DeviceDescription& d : board.description().devices)
        for (std::uint8_t f : d.fuses)
            if (f > 1) std::abort();
    std::ostringstream saved;
    write_board_description(saved, board.description());
    if (saved.str().empty()) std::abort();
    return 0;
}
