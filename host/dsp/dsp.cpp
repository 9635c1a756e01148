// The voice DSP on the bus: its memory windows, its registers, its reset and its boot.
#include "host/dsp/dsp.h"

#include <cstdio>
#include <utility>

#include "host/board/chip.h"
#include "host/dsp/fifo.h"
#include "host/dsp/program/voice_program.h"
#include "host/dsp/program_code.h"

namespace host::dsp {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kLowMemorySize = 0x20000;
constexpr std::uint32_t kMemorySize = 0x40000;
constexpr port::Address kLowWindow = 0xA4000000;
constexpr port::Address kHighWriteWindow = 0xB3C00000;
constexpr port::Address kHighReadWindow = 0xB3E00000;

constexpr port::Address kRegisters = 0xA5080000;
constexpr std::uint32_t kControl = 0x000;
constexpr std::uint32_t kRun = 0x80;
constexpr std::uint32_t kSidetone = 0x344;
constexpr std::uint32_t kSidetoneOff = 0xBF;

constexpr std::uint32_t kStartAddress = 0x100;
/// Below it, the host may write only while the DSP is halted.
constexpr std::uint32_t kProgramMemoryEnd = 0x4000;
constexpr std::uint16_t kBranch = 0x6A00;
constexpr std::uint16_t kEntry = 0x1400;
/// No-operations around a branch to the start address.
constexpr std::array<std::uint16_t, 6> kParkLoop = {0x2020,        0x2020, kBranch,
                                                    kStartAddress, 0x2020, 0x2020};
constexpr std::uint32_t kHpiInformation = 0x10FF2;
constexpr std::uint32_t kClockMultiplier = 0x10FFC;
constexpr std::uint32_t kBootStatus = 0x10FFE;
constexpr std::uint16_t kMultiplier = 5;
constexpr std::uint16_t kBusy = 0;
constexpr std::uint16_t kConfigured = 5;
/// What the handshake words hold until the host writes them: a reset does not clear memory.
constexpr std::uint16_t kStale = 0xA5A5;
constexpr std::uint32_t kHpiStructure = 0x11000;

/// The host gives up on a boot after 1 ms, and on a command after 2 ms.
constexpr Time kStartTime = 200us;
constexpr Time kReactionTime = 15us;

bool is_out_of_reset() {
  return chip().reset_lines.level(port::RESET_DSP);
}

std::uint16_t word_at(base::Bytes memory, std::uint32_t address) {
  return base::ByteReader(memory).seek(address).be16();
}

bool holds_park_loop(base::Bytes memory) {
  for (std::size_t i = 0; i < kParkLoop.size(); ++i) {
    if (word_at(memory, kStartAddress + 2 * i) != kParkLoop[i]) return false;
  }
  return true;
}

std::string hex(std::uint32_t value) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "0x%X", value);
  return text.data();
}

}  // namespace

class Dsp::Window : RegisterBlock {
 public:
  enum class Access { both, read_only, write_only };

  /// Shows the DSP addresses from `first` up to `end`, each at `base` plus itself.
  Window(Dsp& dsp, port::Address base, std::uint32_t first, std::uint32_t end, Access access)
      : RegisterBlock(base + first, end - first), dsp_(dsp), first_(first), access_(access) {}

 private:
  std::optional<std::uint32_t> read_register(std::uint32_t offset) override {
    if (access_ == Access::write_only) return std::nullopt;
    return base::ByteReader(dsp_.memory_.subspan(first_ + offset, 4)).be32();
  }

  bool write_register(std::uint32_t offset, std::uint32_t value) override {
    if (access_ == Access::read_only) return false;
    base::ByteWriter(dsp_.memory_.subspan(first_ + offset, 4)).be32(value);
    dsp_.notice_write(first_ + offset);
    return true;
  }

  Dsp& dsp_;
  std::uint32_t first_;
  Access access_;
};

Dsp::Dsp(Sound& sound) : RegisterBlock(kRegisters, sizeof registers_), sound_(sound) {
  using enum Window::Access;
  windows_.push_back(std::make_unique<Window>(*this, kLowWindow, 0, kLowMemorySize, both));
  windows_.push_back(
      std::make_unique<Window>(*this, kHighWriteWindow, kLowMemorySize, kMemorySize, write_only));
  windows_.push_back(
      std::make_unique<Window>(*this, kHighReadWindow, kLowMemorySize, kMemorySize, read_only));
  registers_[kSidetone / 4] = kSidetoneOff;
  clear_memory();
  chip().reset_lines.watch(
      port::RESET_DSP,
      [this](bool released) {
        if (!released) reset();
      },
      this);
}

Dsp::~Dsp() {
  chip().reset_lines.forget(this);
}

void Dsp::hang() {
  catch_up();
  program_.reset();
  reaction_.cancel();
  stage_ = Stage::lost;
}

void Dsp::die() {
  hang();
  dead_ = true;
}

void Dsp::catch_up() {
  if (program_) program_->catch_up();
}

void Dsp::announce_as(std::uint16_t options, std::uint16_t version) {
  options_ = options;
  version_ = version;
}

void Dsp::fault(const std::string& what) {
  faults_.push_back(what);
  if (hear_) hear_(what);
}

bool Dsp::is_running() const {
  return (registers_[kControl / 4] & kRun) != 0;
}

void Dsp::reset() {
  hang();
  clear_memory();
  registers_[kControl / 4] = 0;
  stage_ = Stage::waiting;
}

void Dsp::clear_memory() {
  pages_.reset(static_cast<std::uint8_t*>(std::calloc(kMemorySize, 1)));
  if (!pages_) panic("no memory for the DSP");
  memory_ = {pages_.get(), kMemorySize};
  base::ByteWriter stale(memory_.subspan(kHpiInformation, kBootStatus + 2 - kHpiInformation));
  while (stale.remaining() != 0) stale.be16(kStale);
}

std::optional<std::uint32_t> Dsp::read_register(std::uint32_t offset) {
  return registers_[offset / 4];
}

bool Dsp::write_register(std::uint32_t offset, std::uint32_t value) {
  const std::uint32_t before = std::exchange(registers_[offset / 4], value);
  if (offset == kSidetone) apply_sidetone();
  if (offset == kControl && ((before ^ value) & kRun) != 0) {
    if ((value & kRun) != 0) {
      run_from_start_address();
    } else if (stage_ != Stage::waiting) {
      // A program that is halted loses its place among the samples.
      hang();
    }
  }
  return true;
}

void Dsp::run_from_start_address() {
  if (dead_ || !is_out_of_reset() || stage_ != Stage::waiting) return;
  if (holds_park_loop(memory_)) return;
  const std::uint16_t target = word_at(memory_, kStartAddress + 2);
  if (word_at(memory_, kStartAddress) != kBranch || target != kEntry) {
    fault("the DSP ran into neither the park loop nor the boot branch at 0x100");
    stage_ = Stage::lost;
    return;
  }
  const std::uint16_t multiplier = word_at(memory_, kClockMultiplier);
  const std::uint16_t status = word_at(memory_, kBootStatus);
  if (multiplier != kMultiplier || status != kBusy) {
    fault("the DSP was started with the clock multiplier " + hex(multiplier) +
          " and the boot status " + hex(status) + ", not 5 and 0");
    stage_ = Stage::lost;
    return;
  }
  // A damaged image is no fault of the host's: the program runs wild and never answers.
  if (holds_intact_program(memory_, kEntry)) {
    stage_ = Stage::starting;
    reaction_.set_in(kStartTime);
  }
}

void Dsp::notice_write(std::uint32_t address) {
  if (address < kProgramMemoryEnd && is_running() && !dead_ && stage_ != Stage::lost) {
    fault("the host wrote program memory at " + hex(address) + " while the DSP ran");
    hang();
    return;
  }
  const bool attentive = stage_ == Stage::announced || stage_ == Stage::running;
  if (attentive && !reaction_.is_set()) reaction_.set_in(kReactionTime);
}

void Dsp::react() {
  if (stage_ == Stage::starting) {
    announce_fifos();
  } else if (stage_ == Stage::running) {
    program_->serve_fifos();
  } else if (word_at(memory_, kBootStatus) == kBusy) {
    const Fifos& f = *fifos_;
    if (!f.control_out.is_clear() || !f.voice_out.is_clear() || !f.control_in.is_clear() ||
        !f.voice_in.is_clear()) {
      fault("the host ended the boot without clearing the FIFOs' indexes");
      hang();
      return;
    }
    stage_ = Stage::running;
    apply_sidetone();
    program_->start();
  }
}

void Dsp::announce_fifos() {
  fifos_ = lay_out_fifos(memory_, kHpiStructure);
  for (Fifo* fifo :
       {&fifos_->control_out, &fifos_->voice_out, &fifos_->control_in, &fifos_->voice_in}) {
    fifo->make_stale();
  }
  program_ = std::make_unique<VoiceProgram>(*fifos_, sound_,
                                            [this](const std::string& what) { fault(what); });
  base::ByteWriter(memory_.subspan(kHpiInformation))
      .be32(kHpiStructure / 2)
      .be16(options_)
      .be16(version_);
  base::ByteWriter(memory_.subspan(kBootStatus)).be16(kConfigured);
  stage_ = Stage::announced;
}

void Dsp::apply_sidetone() {
  if (program_) program_->set_sidetone(registers_[kSidetone / 4]);
}

}  // namespace host::dsp
