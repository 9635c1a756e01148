// Memory in the DSP's place that takes each command as soon as the host has written it, and keeps
// it for the test: the firmware's side of the command FIFO, with every word it sends.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "host/board/bus.h"
#include "pform/application/core/main_mcb.h"
#include "pform/application/core/media_actions.h"
#include "pform/application/dsp/api/codec_profile.h"
#include "pform/application/dsp/loader/fifos.h"
#include "pform/bsp/config_record.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "port/clock.h"
#include "port/task.h"
#include "tests/pform/dsp/saved_codecs.h"
#include "tests/pform/dsp/trace_key.h"
#include "tests/support/console_listener.h"
#include "tests/support/in_task.h"
#include "tests/support/trace_lines.h"

namespace orv {

using Words = std::vector<std::uint16_t>;

/// One command as the DSP takes it: the header's words, and the payload without its padding.
struct Command {
  std::uint16_t length;
  std::uint16_t channel_word;
  std::uint16_t code;
  Words payload;

  bool operator==(const Command&) const = default;
};

inline void PrintTo(const Command& command, std::ostream* out) {
  *out << "code " << command.code << " channel word 0x" << std::hex << command.channel_word
       << std::dec << " payload {";
  for (const std::uint16_t word : command.payload) *out << static_cast<std::int16_t>(word) << ", ";
  *out << "}";
}

/// It puts back the state of the voice engine that its tests change.
class CommandLog : public testing::Test {
 protected:
  ~CommandLog() override {
    main_mcb.channels = channels_;
    main_mcb.mcb_far_end_device = far_end_;
    main_mcb.mcb_mute = mute_;
    main_mcb.mcb_hook_off = hook_off_;
    multi_ring_on = multi_ring_;
    gw_config_record.vad = vad_;
    gw_config_record.coding_type = coding_type_;
    gw_config_record.packet_time = packet_time_;
  }

  /// Runs `body` with the FIFOs set up, on a fresh log.
  void with_fifos(const std::function<void()>& body) {
    tests::in_task([&] {
      memory_.put(
          kHpi, {19, 0x0100, 1, 1, 0, 0x20, 2, 0, 2, 0, 0x100, kSize, 0, 0, 4, 0, 0x200, kSize, 0});
      ASSERT_EQ(dsp_hpi_mgr_init(kHpi), 1);
      body();
    });
  }

  /// What has come since the last call.
  std::vector<Command> taken() {
    memory_.ticks.clear();
    return std::exchange(memory_.commands, {});
  }

  /// The tick at which each command that `taken` will give came.
  const std::vector<std::uint32_t>& ticks() const { return memory_.ticks; }

  /// The value last written to a register of the voice codec, by its offset.
  std::uint32_t codec_register(std::uint32_t offset) {
    return base::ByteReader(codec_.bytes()).seek(offset).be32();
  }

 private:
  // Word addresses. The FIFO towards the DSP has its in index at word 0x126, and its data at 0x300.
  static constexpr unsigned kHpi = 0x100;
  static constexpr unsigned kCommandsIn = 0x126;
  static constexpr unsigned kCommandsOut = kCommandsIn + 2;
  static constexpr unsigned kCommandData = 0x300;
  static constexpr std::uint16_t kSize = 128;

  class Fifo : public host::Memory {
   public:
    Fifo() : host::Memory(0xA4000000, 0x20000, std::chrono::nanoseconds(100)) {}

    void put(unsigned word_address, const Words& words) {
      base::ByteWriter out(bytes().subspan(2 * word_address));
      for (const std::uint16_t word : words) out.be16(word);
    }
    std::uint16_t at(unsigned word_address) {
      return base::ByteReader(bytes()).seek(2 * word_address).be16();
    }

    bool write(std::uint32_t offset, host::Width width, std::uint32_t value) override {
      const bool written = host::Memory::write(offset, width, value);
      if (offset / 4 == 2 * kCommandsIn / 4) take();
      return written;
    }

    std::vector<Command> commands;
    std::vector<std::uint32_t> ticks;

   private:
    /// Everything between the out index and the in index, which it then makes empty.
    void take() {
      Words words;
      const unsigned in = at(kCommandsIn);
      for (unsigned out = at(kCommandsOut); out != in; out = (out + 1) % kSize) {
        words.push_back(at(kCommandData + out));
      }
      put(kCommandsOut, {static_cast<std::uint16_t>(in)});
      for (std::size_t at = 0; at + 4 <= words.size();) {
        Command command{words[at], words[at + 1], words[at + 2], {}};
        EXPECT_EQ(words[at + 3], 0) << "the fourth word of the header";
        const std::size_t end = at + (command.length + 1) / 2;
        command.payload.assign(
            words.begin() + static_cast<std::ptrdiff_t>(at + 4),
            words.begin() + static_cast<std::ptrdiff_t>(std::min(end, words.size())));
        commands.push_back(command);
        ticks.push_back(port::tickGet());
        at += (command.length + 3) / 4 * 2;
      }
    }
  };

  SavedCodecs codecs_;
  decltype(main_mcb.channels) channels_ = main_mcb.channels;
  decltype(main_mcb.mcb_far_end_device) far_end_ = main_mcb.mcb_far_end_device;
  bool mute_ = main_mcb.mcb_mute;
  bool hook_off_ = main_mcb.mcb_hook_off;
  bool multi_ring_ = multi_ring_on;
  std::uint8_t vad_ = gw_config_record.vad;
  std::uint8_t coding_type_ = gw_config_record.coding_type;
  std::uint8_t packet_time_ = gw_config_record.packet_time;
  Fifo memory_;
  host::Memory codec_{0xA5080000, 0x1000, std::chrono::nanoseconds(100)};
};

/// The log with the trace of the commands on the console, under a fresh key "DSPAPI" shown from
/// the level that the fixture chooses.
class TracedCommandLog : public CommandLog {
 protected:
  explicit TracedCommandLog(std::uint32_t level) : level_(level) {}
  ~TracedCommandLog() override {
    main_mcb.mcb_spy_dspapi = key_;
    gw_config_record.spy_level = 0;
  }

  /// Runs `body` as `with_fifos` does, with the key made anew.
  void with_trace(const std::function<void()>& body) {
    with_fifos([&] {
      main_mcb.mcb_spy_dspapi = start_with_trace_key("DSPAPI", level_);
      body();
      XspyRestoreLevels();
    });
  }

  /// Everything printed since the last call, once the trace task has had its turn.
  std::string console_text() {
    port::taskDelay(1);
    return console_.take();
  }

  /// The text of each line traced since the last call, without its time.
  std::vector<std::string> traced() { return tests::trace_lines(console_text()); }

 private:
  tests::Console console_;
  std::uint32_t level_;
  SpyKey key_ = main_mcb.mcb_spy_dspapi;
};

}  // namespace orv
