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

using SoundFile = std::unique_ptr<sf_private_tag, int (*)(sf_private_tag*)>;

/// Begins again at its end.
class MicrophoneFile {
 public:
  explicit MicrophoneFile(const std::string& path);

  void read(Position start, std::span<Sample> out);

 private:
  SoundFile file_{nullptr, nullptr};
  Position length_ = 0;
  /// The stretch of the file that was read last.
  Position block_start_ = 0;
  std::vector<Sample> block_;
};

class EarpieceFile {
 public:
  enum class Opening { anew, carry_on };

  EarpieceFile(const std::string& path, Opening opening);

  /// What was passed over since the last samples is silence.
  void write(Position start, std::span<const Sample> samples);

  /// Leaves a valid file that ends at `end`.
  void settle(Position end);

 private:
  void write_out();

  SoundFile file_{nullptr, nullptr};
  /// Of the file with what is waiting to be written.
  Position length_ = 0;
  std::vector<Sample> waiting_;
};

}  // namespace host::dsp
