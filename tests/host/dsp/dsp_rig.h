// The DSP alone, with the test as its host: on the bus, and at its microphone and earpiece.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "host/board/chip.h"
#include "host/dsp/dsp.h"
#include "host/dsp/program_code.h"

namespace tests {

using namespace std::chrono_literals;
using Words = std::vector<std::uint16_t>;
using Octets = std::vector<std::uint8_t>;

// Lets a test act as the DSP's host: it loads the program through the bus, performs the boot
// handshake and talks through four ring FIFOs in the DSP's memory. peek and poke carry all of
// that; read and write move records over them, and ask, tell, deliver and packets_sent wrap the
// records. open_channel has to come first, then start_voice if packets are wanted. On the sound
// side the rig supplies a steady tone as the microphone and records the earpiece, which heard
// measures at one frequency.
inline double sine(int hertz, std::int64_t sample) {
  return std::sin(2 * std::numbers::pi * hertz * static_cast<double>(sample % 8000) / 8000);
}

class DspRig : public testing::Test, host::dsp::Sound {
 protected:
  static constexpr int kMicrophoneHertz = 500;
  static constexpr double kMicrophoneAmplitude = 4000;
  /// The FIFOs, in the order of the DSP's description.
  enum Fifo { kIndications, kPacketsOut, kCommands, kPacketsIn };

  // The channel is -1 for an indication that concerns the DSP as a whole, as its channel word is
  // then 0.
  struct Indication {
    int channel;
    int code;
    Words words;

    // The high word comes first. A word index past the end throws, which fails the test.
    [[nodiscard]] std::uint32_t long_at(std::size_t word) const {
      return std::uint32_t{words.at(word)} << 16U | words.at(word + 1);
    }
  };

  // The board's state is shared by the process, so what an earlier test left is powered off first.
  // The dsp member already exists when this body runs.
  DspRig() {
    host::power_off();
    host::power_on(
        {}, [] {}, [] {});
  }

  static void run(host::Time duration) { host::run_until(host::now() + duration); }
  static int now_ms() { return static_cast<int>(host::now() / 1ms); }

  // Addresses count bytes, must be even and name 16-bit words, while the bus is read 32 bits at a
  // time. A multiple of 4 is the upper half: 0x10FFE is the lower half of the long at 0xA4010FFC.
  static std::uint16_t peek(std::uint32_t address) {
    const port::Address window = address < 0x20000 ? 0xA4000000 : 0xB3E00000;
    return port::read32(window + (address & ~3U)) >> (address % 4 == 0 ? 16U : 0U) & 0xFFFFU;
  }

  // Writes 32 bits, so the neighbouring word is read first and put back. The value must fit 16
  // bits, or in a lower half it would spill into that neighbour. From 0x20000 on, writes use
  // another window than reads.
  static void poke(std::uint32_t address, std::uint32_t value) {
    const std::uint32_t other = peek(address ^ 2U);
    port::write32((address < 0x20000 ? 0xA4000000 : 0xB3C00000) + (address & ~3U),
                  address % 4 == 0 ? value << 16U | other : other << 16U | value);
  }

  static void reset_and_download() {
    port::tnetv1050_reset_ctrl(port::RESET_DSP, port::IN_RESET);
    port::tnetv1050_reset_ctrl(port::RESET_DSP, port::OUT_OF_RESET);
    for (const auto& [address, bytes] : host::dsp::program_code()) {
      // Octets go in pairs, high one first, so each section must have an even length.
      for (std::size_t i = 0; i < bytes.size(); i += 2)
        poke(address + i, bytes[i] << 8U | bytes[i + 1]);
    }
  }

  /// The boot handshake, up to the DSP's announcement of its FIFOs.
  static bool starts() {
    poke(0x10FFC, 5);
    poke(0x10FFE, 0);
    poke(0x100, 0x6A00);
    poke(0x102, 0x1400);
    // Sets the DSP running, so everything it looks at must be in place before.
    port::write32(0xA5080000, 0x3E7);
    run(1ms);
    return peek(0x10FFE) == 5;
  }

  /// Boots the DSP and opens channel 0 on the handset, with every gain at unity.
  static void open_channel() {
    reset_and_download();
    ASSERT_TRUE(starts());
    // The indexes must be cleared before the 0 below acknowledges the announcement, or the DSP
    // notes a fault.
    clear_fifo_indexes();
    poke(0x10FFE, 0);
    run(1ms);
    ASSERT_EQ(ask(80, kHwConfig, -1).size(), 2);  // The restart and ready indications.
    tell(2051);
    tell(1048, {3, 0x1101, 0x0A00});
    // The transmit gain counts half decibels, and 57 brings the microphone's tone back at 0 dB.
    tell(62, {15, 0, 0, 57, 0, 0, 0, 0});
  }

  static inline const Words kHwConfig = [] {
    Words words{4, 2, 0, 5000, 0, 2, 1, 1, 0, 8, 0, 1, 0, 0, 0, 1, 1, 5};
    words.resize(28);
    return words;
  }();

  static void clear_fifo_indexes() {
    for (const Fifo fifo : {kIndications, kPacketsOut, kCommands, kPacketsIn}) {
      const Ring ring(fifo);
      poke(ring.in, 0);
      poke(ring.out, 0);
    }
  }

  /// `entry` is the codec type and the payload type; `time` the profile's packet-time word.
  static void start_voice(std::uint16_t entry = 0x0900, std::uint16_t time = 16,
                          std::uint32_t ssrc = 0x12345678) {
    // The SSRC goes as two words, high first: 0x1234, then 0x5678.
    tell(2059, {0x7F, 3, static_cast<std::uint16_t>(ssrc >> 16U), static_cast<std::uint16_t>(ssrc),
                0, 0, 0x80, 0, 0, 0, 0, 1});
    tell(56, {0x421, 0, 0x107, 0x0D, 0, 0, 0, 0, entry, time, 0x1065, 3, 0, 0, 0});
    tell(2050);
    tell(2053);
  }

  static void write(Fifo fifo, const Words& words) {
    const Ring ring(fifo);
    // The FIFO must have been emptied, so a record cannot overwrite one still waiting.
    ASSERT_EQ(peek(ring.in), peek(ring.out));
    unsigned in = peek(ring.in);
    for (const std::uint16_t word : words) poke(ring.data + 2 * (in++ % ring.size), word);
    if (words.size() % 2 != 0) poke(ring.data + 2 * (in++ % ring.size), 0);  // The padding.
    // Moved only after the words are stored, as this index is what shows the DSP a new record.
    poke(ring.in, in % ring.size);
    run(50us);
  }

  /// Each record, without its length and its padding.
  static std::vector<Octets> read(Fifo fifo) {
    const Ring ring(fifo);
    unsigned out = peek(ring.out);
    const auto next = [&] { return peek(ring.data + 2 * (out++ % ring.size)); };
    std::vector<Octets> records;
    while (out % ring.size != peek(ring.in)) {
      const std::size_t length = next();
      // The length counts its own two octets but not the padding. A length of 7 takes three more
      // words, 6 octets, of which 5 are kept. A length below 2 would break this.
      Octets record((length + 3) / 4 * 4 - 2);
      for (base::ByteWriter writer(record); writer.remaining() != 0;) writer.be16(next());
      record.resize(length - 2);
      records.push_back(record);
    }
    poke(ring.out, out % ring.size);
    return records;
  }

  static std::vector<Indication> indications() {
    std::vector<Indication> all;
    for (const Octets& record : read(kIndications)) {
      base::ByteReader in(record);
      all.push_back({in.be16() - 1, in.be16(), {}});
      for (in.skip(2); in.remaining() != 0;) all.back().words.push_back(in.be16());
    }
    return all;
  }

  // Builds the four header words: the length in octets, the channel, the code and 0. Channel 0
  // becomes 0x801 and -1 becomes 0x800. The result also holds indications that were waiting from
  // before.
  static std::vector<Indication> ask(std::uint16_t code, Words payload = {}, int channel = 0) {
    payload.insert(payload.begin(), {static_cast<std::uint16_t>(8 + 2 * payload.size()),
                                     static_cast<std::uint16_t>(0x801 + channel), code, 0});
    write(kCommands, payload);
    return indications();
  }

  static void tell(std::uint16_t code, const Words& payload = {}) {
    EXPECT_EQ(ask(code, payload).size(), 0) << "command " << code << " was refused";
  }

  // Takes off the word after the length, so each result starts with its RTP header.
  static std::vector<Octets> packets_sent() {
    std::vector<Octets> packets = read(kPacketsOut);
    for (Octets& packet : packets) packet.erase(packet.begin(), packet.begin() + 2);
    return packets;
  }

  // An odd last octet goes in the upper half of its word, and the length tells that the lower half
  // is void: 13 octets give a length of 17.
  static void deliver(const Octets& packet) {
    Words record{static_cast<std::uint16_t>(packet.size() + 4), 0x7801};
    for (std::size_t i = 0; i < packet.size(); i += 2) {
      record.push_back(packet[i] << 8U | (i + 1 < packet.size() ? packet[i + 1] : 0));
    }
    write(kPacketsIn, record);
  }

  /// The amplitude of one frequency in the earpiece between two times, in milliseconds.
  double heard(int hertz, int from, int to) {
    dsp.catch_up();
    // Fills the time in which nothing was played with silence, so that a position is also an
    // index.
    ear_.resize(host::dsp::position_now());
    double real = 0;
    double imaginary = 0;
    for (int i = 8 * from; i < 8 * to; ++i) {
      real += ear_.at(i) * sine(hertz, i);
      imaginary += ear_.at(i) * std::cos(2 * std::numbers::pi * hertz * (i % 8000) / 8000);
    }
    // A tone of amplitude A over N samples sums to A * N / 2, and N is 8 per millisecond. 4000
    // over 100 ms gives 1,600,000, divided by 400.
    return std::hypot(real, imaginary) / (4 * (to - from));
  }

  host::dsp::Dsp dsp{*this};

 private:
  // Finds a FIFO through the description that the DSP announces, so it works only after starts().
  // Pointers there count words and are doubled to byte addresses; size and indexes stay in words.
  struct Ring {
    explicit Ring(unsigned number) {
      const auto peek_long = [](std::uint32_t at) {
        return std::uint32_t{peek(at)} << 16U | peek(at + 2);
      };
      const std::uint32_t hpi = 2 * peek_long(0x10FF2);
      const std::uint32_t record = hpi + 14 + 12 * number;
      data = hpi + 2 * peek_long(record + 4);
      size = peek(record + 8);
      in = hpi + 2 * peek_long(hpi + 8) + 8 * number + 4;
      out = in + 4;
    }
    std::uint32_t data, size, in, out;
  };

  void listen(host::dsp::Position start, std::span<std::int16_t> out) override {
    for (std::int16_t& sample : out) {
      // The phase follows the position, so the tone runs on smoothly from one call to the next.
      sample = static_cast<std::int16_t>(kMicrophoneAmplitude * sine(kMicrophoneHertz, start++));
    }
  }

  void play(host::dsp::Position start, std::span<const std::int16_t> samples) override {
    // Pads a gap before start with silence, or drops recorded samples from start on.
    ear_.resize(start);
    ear_.insert(ear_.end(), samples.begin(), samples.end());
  }

  [[nodiscard]] bool carries_sidetone() const override { return true; }

  std::vector<std::int16_t> ear_;
};

}  // namespace tests
