// WAV files as the microphone and the earpiece: 8 kHz, mono, 16 bits.
//
// A sample's place in a file is its place in simulated time. The constructors throw
// `std::runtime_error` for a file that cannot be used.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/dsp/sound/sound.h"

struct sf_private_tag;

namespace host::dsp {

/// Begins again at its end.
class MicrophoneFile {
 public:
  explicit MicrophoneFile(const std::string& path);

  void read(Position start, std::span<Sample> out);

 private:
  std::unique_ptr<sf_private_tag, int (*)(sf_private_tag*)> file_{nullptr, nullptr};
  Position length_ = 0;
  /// The stretch of the file that was read last.
  Position block_start_ = 0;
  std::vector<Sample> block_;
};

/// It is made valid hundreds of times a simulated second. libsndfile seeks so much for that that it
/// took a third of a telephone's processor time, so this writes its one fixed header itself.
class EarpieceFile {
 public:
  enum class Opening { anew, carry_on };

  EarpieceFile(const std::string& path, Opening opening);
  ~EarpieceFile();
  EarpieceFile(const EarpieceFile&) = delete;
  EarpieceFile& operator=(const EarpieceFile&) = delete;

  /// What was passed over since the last samples is silence.
  void write(Position start, std::span<const Sample> samples);

  /// Leaves a valid file that ends at `end`.
  void settle(Position end);

 private:
  [[nodiscard]] Position waiting_end() const { return waiting_start_ + std::ssize(waiting_) / 2; }
  void write_waiting();
  void check(bool written);

  std::string path_;
  int descriptor_;
  bool has_complained_ = false;
  Position settled_ = position_now();
  Position waiting_start_ = settled_;
  /// Samples, as the file holds them, that have yet to be written.
  std::vector<std::uint8_t> waiting_;
};

}  // namespace host::dsp
