// The FT232H cables: MPSSE through libftdi1 on the real clock, or through the simulated chip on the
// board's own time.
#include "connect/internal/ftdi_backend.h"

#include <cstdlib>
#include "connect/internal/cable_backend.h"

#include "port/ftdi_cable.h"
#include "port/ftdi_usb.h"
#include "sim/ftdi/simulated_ft232h.h"

namespace torvex::connect {

// Makes an FtdiCable in two steps, the link to the chip and then the cable on it, and returns the
// error text of the step that fails. The hardware path keeps its SteadyClock and cable together in
// a CableBackend. The simulated path returns the bare cable with the board as its clock, so the
// caller must keep the board alive as long as the cable.
std::expected<std::unique_ptr<Backend>, std::string> open_ftdi_backend(const PortChoice& choice) {
    const FtdiLayout layout = choice.cable.value_or(FtdiLayout{});
    MpsseTarget target{.vid = layout.vid, .pid = layout.pid, .serial = choice.argument, .channel = layout.channel};
    // One non-zero id replaces both of the layout's, so ids in the port choice win over those of
    // the cable file.
    if (choice.usb_vid != 0 || choice.usb_pid != 0) {
        target.vid = choice.usb_vid;
        target.pid = choice.usb_pid;
    }
    auto link = open_mpsse(target);
    if (!link) return std::unexpected(link.error());
    auto clock = std::make_unique<SteadyClock>();
    // Copied now, because the link is moved into the cable below.
    const std::string name = (*link)->name();
    auto cable = FtdiCable::open(std::move(*link), *clock, layout);
    if (!cable) return std::unexpected(cable.error());
    return std::make_unique<CableBackend>(std::move(clock), std::move(*cable), layout.name + " (" + name + ", MPSSE)");
}

std::expected<std::unique_ptr<Cable>, std::string> open_simulated_ftdi(sim::SimulatedBoard& board,
                                                                       const FtdiLayout& layout) {
    sim::Ft232hOptions options;
    if (const char* faults = std::getenv("TORVEX_FTDI_SIM_FAULTS")) {
        auto parsed = sim::parse_ft232h_faults(faults);
        if (!parsed) return std::unexpected("TORVEX_FTDI_SIM_FAULTS: " + parsed.error());
        options.faults = *parsed;
    }
    auto cable = FtdiCable::open(std::make_unique<sim::SimulatedFt232h>(board, options), board, layout);
    if (!cable) return std::unexpected(cable.error());
    return std::unique_ptr<Cable>(std::move(*cable));
}

}  // namespace torvex::connect
