// The host port: the DSP's memory, its control register, and the voice codec's registers.
#include "pform/application/dsp/loader/host_port.h"

#include <algorithm>
#include <array>

#include "port/chip.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {
namespace {

constexpr dsp_address kLowMemoryEnd = 0x20000;
constexpr port::Address kLowWindow = 0xA4000000;
constexpr port::Address kHighWriteWindow = 0xB3C00000;
constexpr port::Address kHighReadWindow = 0xB3E00000;

constexpr port::Address kControlRegister = 0xA5080000;
constexpr std::uint32_t kControlSetup = 0x367;
constexpr std::uint32_t kControlRun = 0x80;
constexpr port::Address kPortModeRegister = 0xA5080014;
constexpr std::uint32_t kPortModeSetup = 0x50;

constexpr dsp_address kStartAddress = 0x100;
/// A branch to the start address, between no-operations.
constexpr std::array<std::uint8_t, 12> kParkLoop = {0x20, 0x20, 0x20, 0x20, 0x6A, 0x00,
                                                    0x01, 0x00, 0x20, 0x20, 0x20, 0x20};
/// A branch to 0x1400, the entry of the loaded program.
constexpr std::array<std::uint8_t, 4> kBootBranch = {0x6A, 0x00, 0x14, 0x00};

/// Each register of the voice codec exists twice.
using CodecRegister = std::array<port::Address, 2>;
constexpr CodecRegister kMicrophoneRegister = {0xA5080304, 0xA5080384};
constexpr CodecRegister kSidetoneRegister = {0xA5080344, 0xA50803C4};
constexpr CodecRegister kSpeakerGainRegister = {0xA5080354, 0xA50803D4};
constexpr std::uint32_t kMicrophoneBias = 0x08;

/// The windows take whole 32-bit words only.
using HostWord = std::array<std::uint8_t, 4>;

HostWord read_host_word(dsp_address aligned) {
  const port::Address window = aligned < kLowMemoryEnd ? kLowWindow : kHighReadWindow;
  HostWord word{};
  base::ByteWriter(word).be32(port::read32(window + aligned));
  return word;
}

void write_host_word(dsp_address aligned, const HostWord& word) {
  const port::Address window = aligned < kLowMemoryEnd ? kLowWindow : kHighWriteWindow;
  port::write32(window + aligned, base::ByteReader(word).be32());
}

enum class Direction { to_dsp, from_dsp };

bool copy_allowed(Direction direction, dsp_address address, base::Bytes host,
                  dimhw_copy_mode mode) {
  const bool writing = direction == Direction::to_dsp;
  if (mode == BYTE_MODE) return true;
  if (mode != WORD_MODE) {
    port::console_write(writing ? "DIMHW: copy M2D, ERROR: Invalid mode!\n"
                                : "DIMHW: copy D2M, ERROR: Invalid mode!\n");
    return false;
  }
  if (((address | host.size() | reinterpret_cast<std::uintptr_t>(host.data())) & 1U) != 0) {
    port::console_write(writing ? "DIMHW: copy M2D, ERROR: Misalignment in WORD_MODE!\n"
                                : "DIMHW: copy D2M, ERROR: Misalignment in WORD_MODE!\n");
    return false;
  }
  return true;
}

void set_bits(port::Address address, std::uint32_t bits, bool on) {
  const std::uint32_t value = port::read32(address);
  port::write32(address, on ? value | bits : value & ~bits);
}

void write_codec(const CodecRegister& copies, std::uint32_t value) {
  for (const port::Address address : copies) port::write32(address, value);
}

void readmem(port::Address address) {
  for (int line = 0; line < 16; ++line) {
    port::printf("%x = ", address);
    for (int word = 0; word < 8; ++word, address += 2) {
      port::printf("0x%04x ", read_dsp_mem(address));
    }
    port::printf("\n");
  }
}

}  // namespace

void dimhw_copy_mic2dsp(dsp_address to, base::Bytes from, dimhw_copy_mode mode) {
  if (!copy_allowed(Direction::to_dsp, to, from, mode)) return;
  while (!from.empty()) {
    const dsp_address offset = to % 4;
    const std::size_t count = std::min<std::size_t>(4 - offset, from.size());
    HostWord word = count == 4 ? HostWord{} : read_host_word(to - offset);
    std::ranges::copy(from.first(count), word.begin() + offset);
    write_host_word(to - offset, word);
    to += count;
    from = from.subspan(count);
  }
}

void dimhw_copy_dsp2mic(base::MutableBytes to, dsp_address from, dimhw_copy_mode mode) {
  if (!copy_allowed(Direction::from_dsp, from, to, mode)) return;
  while (!to.empty()) {
    const dsp_address offset = from % 4;
    const std::size_t count = std::min<std::size_t>(4 - offset, to.size());
    const HostWord word = read_host_word(from - offset);
    std::copy_n(word.begin() + offset, count, to.begin());
    from += count;
    to = to.subspan(count);
  }
}

std::uint16_t dsp_read_word(dsp_address address) {
  return base::ByteReader(read_host_word(address & ~3U)).seek(address & 2U).be16();
}

void dsp_write_word(dsp_address address, std::uint16_t value) {
  alignas(2) std::array<std::uint8_t, 2> bytes{};
  base::ByteWriter(bytes).be16(value);
  dimhw_copy_mic2dsp(address, bytes, WORD_MODE);
}

std::uint16_t read_dsp_mem(port::Address window_address) {
  const auto byte_at = [](port::Address address) {
    return port::read32(address & ~3U) >> (24U - 8U * (address % 4)) & 0xFFU;
  };
  return static_cast<std::uint16_t>(byte_at(window_address) << 8U | byte_at(window_address + 1));
}

void dimhw_reset_dsp(bool held) {
  port::tnetv1050_reset_ctrl(port::RESET_DSP, held ? port::IN_RESET : port::OUT_OF_RESET);
}

void dimhw_init_dsp() {
  dimhw_reset_dsp(false);
  port::write32(kPortModeRegister, kPortModeSetup);
  port::write32(kControlRegister, kControlSetup);
  port::spin(200);
  dimhw_HALT_DSP();
  hwu_dsp_loop(1);
}

void hwu_dsp_loop(int park) {
  dimhw_copy_mic2dsp(kStartAddress, park != 0 ? base::Bytes(kParkLoop) : kBootBranch, BYTE_MODE);
}

void dimhw_HALT_DSP() {
  set_bits(kControlRegister, kControlRun, false);
}

void dimhw_RUN_DSP() {
  set_bits(kControlRegister, kControlRun, true);
}

void dimhw_INT_DSP() {}

int dimhw_ACK_DSP_INT() {
  static int calls = 0;
  return ++calls;
}

void sidetone_enable(int analog_step, int digital_step) {
  constexpr int kLoudest = 7;
  if (std::min(analog_step, digital_step) < 0 || std::max(analog_step, digital_step) > kLoudest) {
    return;
  }
  write_codec(kSidetoneRegister, 0x80 + 8 * (kLoudest - analog_step) + (kLoudest - digital_step));
}

void speaker_gain_ctrl(int gain) {
  if (gain >= 0 && gain <= 3) write_codec(kSpeakerGainRegister, 0xC0 + 16 * gain);
}

void mic_bias_ctrl(int on) {
  for (const port::Address address : kMicrophoneRegister) {
    set_bits(address, kMicrophoneBias, on != 0);
  }
}

SHELL_ROUTINE(readmem);
SHELL_ROUTINE(sidetone_enable);
SHELL_ROUTINE(speaker_gain_ctrl);
SHELL_ROUTINE(mic_bias_ctrl);

}  // namespace orv
