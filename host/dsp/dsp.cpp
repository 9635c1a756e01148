// The voice DSP on the bus: its memory windows, its registers, its reset and its boot.
#include "host/dsp/dsp.h"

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
constexpr std::uint16_t kBranch = 0x6A00;
constexpr std::uint32_t kHpiInformation = 0x10FF2;
constexpr std::uint32_t kClockMultiplier = 0x10FFC;
constexpr std::uint32_t kBootStatus = 0x10FFE;
constexpr std::uint16_t kConfigured = 5;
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
    dsp_.notice_write();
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
  // Whatever else stands there is the park loop, or as good as one.
  if (dead_ || !is_out_of_reset() || stage_ != Stage::waiting ||
      word_at(memory_, kStartAddress) != kBranch) {
    return;
  }
  if (holds_intact_program(memory_, word_at(memory_, kStartAddress + 2)) &&
      word_at(memory_, kClockMultiplier) != 0) {
    stage_ = Stage::starting;
    reaction_.set_in(kStartTime);
  }
}

void Dsp::notice_write() {
  const bool attentive = stage_ == Stage::announced || stage_ == Stage::running;
  if (attentive && !reaction_.is_set()) reaction_.set_in(kReactionTime);
}

void Dsp::react() {
  if (stage_ == Stage::starting) {
    announce_fifos();
  } else if (stage_ == Stage::running) {
    program_->serve_fifos();
  } else if (word_at(memory_, kBootStatus) == 0) {
    stage_ = Stage::running;
    apply_sidetone();
    program_->start();
  }
}

void Dsp::announce_fifos() {
  program_ = std::make_unique<VoiceProgram>(lay_out_fifos(memory_, kHpiStructure), sound_);
  base::ByteWriter(memory_.subspan(kHpiInformation)).be32(kHpiStructure / 2).be16(0).be16(0x0100);
  base::ByteWriter(memory_.subspan(kBootStatus)).be16(kConfigured);
  stage_ = Stage::announced;
}

void Dsp::apply_sidetone() {
  if (program_) program_->set_sidetone(registers_[kSidetone / 4]);
}

}  // namespace host::dsp
