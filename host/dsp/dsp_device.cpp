// The DSP's place in the program: its sound options, its faults, and what outlives a reset.
#include "host/dsp/dsp_device.h"

#include <cstdio>
#include <optional>
#include <string>

#include "host/dsp/dsp.h"
#include "host/dsp/sound/sound_card.h"
#include "host/dsp/sound/wav_files.h"
#include "host/program/reset.h"

namespace host {
namespace {

using namespace dsp;

/// A microphone file takes the place of the card's microphone; an earpiece file hears what the
/// card plays.
class DspDevice final : public Device, Sound {
 public:
  explicit DspDevice(const Start& start) {
    const Options& options = start.options;
    if (!options.mic.empty()) microphone_.emplace(options.mic);
    if (!options.audio.empty()) card_.emplace(options.audio);
    if (!options.earpiece.empty()) {
      using enum EarpieceFile::Opening;
      earpiece_.emplace(options.earpiece, start.is_first() ? anew : carry_on);
    }
    if (!start.is_power_on() && kept_number("dsp.dead") == 1) dsp_.die();
    // What the chip would refuse is a fault of the firmware's, for the tests to see.
    dsp_.on_fault(
        [](const std::string& fault) { std::fprintf(stderr, "DSP: %s\n", fault.c_str()); });
  }

  ~DspDevice() override { settle(); }

  bool on_fault(const Fault& fault) override {
    if (fault.kind == Fault::Kind::dsp_hang) {
      dsp_.hang();
    } else if (fault.kind == Fault::Kind::dsp_dead) {
      dsp_.die();
    } else {
      return false;
    }
    return true;
  }

  void before_reply() override { settle(); }

  void before_reset(ResetCause /*cause*/) override {
    settle();
    card_.reset();
    keep_number("dsp.dead", dsp_.is_dead() ? 1 : 0);
  }

 private:
  void settle() {
    if (!earpiece_) return;
    dsp_.catch_up();
    earpiece_->settle(position_now());
  }

  void listen(Position start, std::span<Sample> out) override {
    if (microphone_) {
      microphone_->read(start, out);
    } else if (card_) {
      card_->read(start, out);
    } else {
      Sound::listen(start, out);
    }
  }

  void play(Position start, std::span<const Sample> samples) override {
    if (earpiece_) earpiece_->write(start, samples);
    if (card_) card_->write(start, samples);
  }

  [[nodiscard]] bool is_live() const override { return card_.has_value(); }
  // Through a card's buffers, sidetone would be an echo.
  [[nodiscard]] bool carries_sidetone() const override {
    return microphone_ && (earpiece_ || card_);
  }

  std::optional<MicrophoneFile> microphone_;
  std::optional<EarpieceFile> earpiece_;
  std::optional<SoundCard> card_;
  Dsp dsp_{*this};
};

}  // namespace

std::unique_ptr<Device> make_dsp_device(const Start& start) {
  return std::make_unique<DspDevice>(start);
}

}  // namespace host
