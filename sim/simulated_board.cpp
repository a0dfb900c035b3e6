// The cable and the board power around the chain: which port the board answers at, the status register
// it shows, SCLK edges handed to the chain, faults that strike, and virtual time.
#include "sim/simulated_board.h"

#include <stdexcept>

#include "sim/internal/chain.h"

namespace torvex::sim {

namespace {

// Turns port accesses into chain activity: write() compares the new data byte with the one before
// and passes on a release or a rising clock edge, while read() works out the status byte afresh
// from the data register, the power and the chain's output. Time moves only with port accesses and
// wait_ms(), so a run does not depend on the host's speed. description() lays the chain's state
// and this run's events over a copy of the setup.
struct PortAddresses {
    std::uint16_t data;
    std::uint16_t status;
};

constexpr PortAddresses kPorts[] = {{0x378, 0x379}, {0x278, 0x279}, {0x3BC, 0x3BD}};

// A port with nothing plugged in: constant lines, so the cable-sense bit never follows data bit 6.
constexpr std::uint8_t kNoCableStatus = 0x7F;

constexpr std::uint8_t kSdi = 0x01, kSclk = 0x02, kMode = 0x04, kIspen = 0x08, kSenseDrive = 0x40;
constexpr std::uint8_t kSdoBit = 0x40, kSenseBit = 0x20, kPowerBit = 0x08;

constexpr std::size_t kEventsKept = 32;  // per device in the board file

}  // namespace

std::string BoardFileError::text() const {
    return file + ":" + std::to_string(line) + ": " + reason;
}

SimulatedBoard::SimulatedBoard(BoardDescription description, ChainStepping stepping) : setup_(std::move(description)) {
    // The port number later indexes kPorts with no further check, so it has to be settled here.
    if (setup_.lpt < 1 || setup_.lpt > 3) throw std::invalid_argument("board port must be LPT1..LPT3");
    if (setup_.devices.size() > static_cast<std::size_t>(kMaxBoardDevices))
        throw std::invalid_argument("too many devices on a board");
    for (const DeviceDescription& d : setup_.devices)
        if (d.table_row < 0 || d.table_row >= kDeviceTableRows) throw std::invalid_argument("no such device row");
    // Built in the body, when the checks have passed and events_, declared after chain_, already
    // exists.
    chain_ = std::make_unique<Chain>(setup_, events_, stepping);
    powered_ = setup_.power;
}

// Defined here because unique_ptr needs the complete Chain to delete it, and the header only
// declares that class.
SimulatedBoard::~SimulatedBoard() = default;

int SimulatedBoard::device_count() const {
    return chain_->size();
}

std::string_view SimulatedBoard::device_state(int position) const {
    return chain_->state_name(position);
}

const std::vector<std::uint32_t>& SimulatedBoard::programmed_halves(int position) const {
    return chain_->programmed_halves(position);
}

std::uint32_t SimulatedBoard::now_ms() {
    return static_cast<std::uint32_t>(time_us_ / 1000);
}

void SimulatedBoard::wait_ms(std::uint32_t ms) {
    time_us_ += static_cast<std::uint64_t>(ms) * 1000;
}

void SimulatedBoard::write(std::uint16_t address, std::uint8_t value) {
    time_us_ += kPortAccessCostUs;
    const PortAddresses& port = kPorts[setup_.lpt - 1];
    if (address != port.data) return;
    const std::uint8_t before = data_;
    data_ = value;
    if (!(value & kSclk)) held_sdo_.reset();  // TCK low: a TAP's TDO shows its new level
    if (setup_.cable == CableSense::absent || !powered_) return;
    if (held(value)) {
        if (!held(before)) chain_->release();
        return;
    }
    if ((value & kSclk) && !(before & kSclk)) {
        ++clocks_;
        if (setup_.sdo_settle_us != 0) {
            level_before_edge_ = sdo_level();
            last_edge_us_ = time_us_;
            edge_seen_ = true;
        }
        // IEEE 1149.1: TDO changes on the falling edge of TCK, so while TCK is high it keeps the level it
        // had before the rising edge (a client that samples with TCK high reads the same bit).
        if (setup_.operation == ChainOperation::jtag) held_sdo_ = chain_sdo();
        // An open SDI leaves the first device sampling the float, which a noisy line gives as high.
        const std::uint8_t sdi = setup_.sdi_open ? (setup_.sdo_float == FloatLevel::low ? 0 : 1) : value & kSdi;
        chain_->rising_edge((value & kMode) ? 1 : 0, sdi, time_us_);
        if (setup_.power_lost_after_clock && clocks_ >= *setup_.power_lost_after_clock) drop_power();
    }
}

bool SimulatedBoard::held(std::uint8_t data) const {
    return (data & kIspen) != 0 || setup_.ispen_stuck;
}

void SimulatedBoard::drop_power() {
    powered_ = false;
    chain_->power_off();
    events_.push_back({time_us_, 0, BoardEventKind::power_lost, "power lost after clock " + std::to_string(clocks_)});
}

std::uint8_t SimulatedBoard::read(std::uint16_t address) {
    time_us_ += kPortAccessCostUs;
    const PortAddresses& port = kPorts[setup_.lpt - 1];
    if (address == port.status) return setup_.cable == CableSense::absent ? kNoCableStatus : status_byte();
    if (address == port.data) return data_;
    for (const PortAddresses& other : kPorts)
        if (address == other.status) return kNoCableStatus;
    return 0xFF;
}

std::uint8_t SimulatedBoard::floating_level() {
    switch (setup_.sdo_float) {
        case FloatLevel::low: return 0;
        case FloatLevel::high: return 1;
        case FloatLevel::noise: break;
    }
    noise_ ^= noise_ << 13;
    noise_ ^= noise_ >> 17;
    noise_ ^= noise_ << 5;
    return static_cast<std::uint8_t>(noise_ & 1u);
}

std::uint8_t SimulatedBoard::chain_sdo() {
    const std::uint8_t sdi = setup_.sdi_open ? floating_level() : data_ & kSdi;
    return chain_->output((data_ & kMode) ? 1 : 0, sdi, [this] { return floating_level(); });
}

std::uint8_t SimulatedBoard::sdo_level() {
    if (setup_.sdo_stuck) return static_cast<std::uint8_t>(*setup_.sdo_stuck != 0);
    if (!powered_ || setup_.sdo_open) return floating_level();
    if (held(data_)) return 1;  // released devices drive SDO high
    if (held_sdo_) return *held_sdo_;
    return chain_sdo();
}

std::uint8_t SimulatedBoard::status_byte() {
    std::uint8_t status = 0;
    switch (setup_.cable) {
        case CableSense::looped: status |= (data_ & kSenseDrive) ? kSenseBit : 0; break;
        case CableSense::inverted: status |= (data_ & kSenseDrive) ? 0 : kSenseBit; break;
        case CableSense::stuck_high: status |= kSenseBit; break;
        case CableSense::stuck_low:
        case CableSense::absent: break;
    }
    if (powered_) status |= kPowerBit;
    // A slow SDO line still shows the level from before the last edge until it has settled.
    const bool settling = edge_seen_ && powered_ && time_us_ - last_edge_us_ < setup_.sdo_settle_us;
    if (settling ? level_before_edge_ : sdo_level()) status |= kSdoBit;
    return status;
}

BoardDescription SimulatedBoard::description() const {
    BoardDescription now = setup_;
    chain_->store(now.devices);
    for (const BoardEvent& event : events_) {
        if (event.position < 1 || event.position > static_cast<int>(now.devices.size())) continue;
        // Events already in the setup stay in front, so the oldest go first once a device has more
        // than 32.
        auto& list = now.devices[static_cast<std::size_t>(event.position - 1)].events;
        list.push_back(event.text);
        if (list.size() > kEventsKept) list.erase(list.begin());
    }
    return now;
}

}  // namespace torvex::sim
