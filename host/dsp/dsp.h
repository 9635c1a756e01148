// The voice DSP on the bus: its memory windows, its registers, its reset and its boot.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/board/bus.h"
#include "host/dsp/fifo.h"
#include "host/dsp/sound/sound.h"

namespace host::dsp {

class VoiceProgram;

/// It watches the chip's reset line, so it must live as long as the processor runs.
class Dsp : RegisterBlock {
 public:
  explicit Dsp(Sound& sound);
  ~Dsp() override;

  /// Stops it until its next reset.
  void hang();
  /// Stops it for good.
  void die();
  [[nodiscard]] bool is_dead() const { return dead_; }

  /// Plays all that is due by `now()`.
  void catch_up();

  /// What the host has done that the chip would not take, oldest first: each command that was
  /// answered with an error indication, and each step of the boot that was missed.
  [[nodiscard]] const std::vector<std::string>& faults() const { return faults_; }
  /// Hears each fault as it happens.
  void on_fault(std::function<void(const std::string&)> hear) { hear_ = std::move(hear); }

  /// The Options and Ver words that the next boots announce, for a test of the host's checks.
  void announce_as(std::uint16_t options, std::uint16_t version);

 private:
  class Window;

  enum class Stage {
    waiting,    ///< For the host to load a program and branch into it.
    starting,   ///< The program is on its way to announcing its FIFOs.
    announced,  ///< The host has yet to clear them.
    running,
    lost,  ///< Only a reset brings it back.
  };

  std::optional<std::uint32_t> read_register(std::uint32_t offset) override;
  bool write_register(std::uint32_t offset, std::uint32_t value) override;

  void reset();
  void clear_memory();
  void fault(const std::string& what);
  [[nodiscard]] bool is_running() const;
  void run_from_start_address();
  void notice_write(std::uint32_t address);
  void react();
  void announce_fifos();
  void apply_sidetone();

  Sound& sound_;
  /// Fresh pages from the host, which cost nothing until they are written.
  std::unique_ptr<std::uint8_t[], decltype(&std::free)> pages_{nullptr, &std::free};
  base::MutableBytes memory_;
  std::vector<std::unique_ptr<Window>> windows_;
  std::array<std::uint32_t, 256> registers_{};
  Alarm reaction_{[this] { react(); }};
  Stage stage_ = Stage::waiting;
  bool dead_ = false;
  std::optional<Fifos> fifos_;
  std::unique_ptr<VoiceProgram> program_;
  std::uint16_t options_ = 0;
  std::uint16_t version_ = 0x0100;
  std::vector<std::string> faults_;
  std::function<void(const std::string&)> hear_;
};

}  // namespace host::dsp
