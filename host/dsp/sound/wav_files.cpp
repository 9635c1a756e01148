// WAV files as the microphone and the earpiece: 8 kHz, mono, 16 bits.
#include "host/dsp/sound/wav_files.h"

#include <fcntl.h>
#include <sndfile.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace host::dsp {
namespace {

constexpr Position kBlockSize = kSampleRate;
constexpr int kFormat = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

SoundFile open_sound(const std::string& path, int flags, int mode, SF_INFO& info) {
  const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (descriptor < 0) throw std::runtime_error(path + ": " + std::strerror(errno));
  SoundFile file(sf_open_fd(descriptor, mode, &info, SF_TRUE), sf_close);
  if (!file) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
  return file;
}

}  // namespace

MicrophoneFile::MicrophoneFile(const std::string& path) {
  SF_INFO info{};
  file_ = open_sound(path, O_RDONLY, SFM_READ, info);
  if (info.samplerate != kSampleRate || info.channels != 1 || info.seekable == 0 ||
      (info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16) {
    throw std::runtime_error(path + ": the microphone must be an 8 kHz mono 16-bit WAV file");
  }
  length_ = info.frames;
}

void MicrophoneFile::read(Position start, std::span<Sample> out) {
  std::ranges::fill(out, 0);
  while (length_ != 0 && !out.empty()) {
    const Position place = start % length_;
    if (place < block_start_ || place >= block_start_ + std::ssize(block_)) {
      block_start_ = place / kBlockSize * kBlockSize;
      block_.assign(std::min(kBlockSize, length_ - block_start_), 0);
      sf_seek(file_.get(), block_start_, SEEK_SET);
      sf_read_short(file_.get(), block_.data(), std::ssize(block_));
    }
    const auto rest = std::span(block_).subspan(place - block_start_);
    const auto piece = rest.first(std::min(rest.size(), out.size()));
    std::ranges::copy(piece, out.begin());
    out = out.subspan(piece.size());
    start += std::ssize(piece);
  }
}

EarpieceFile::EarpieceFile(const std::string& path, Opening opening) {
  SF_INFO info{.samplerate = kSampleRate, .channels = 1, .format = kFormat};
  file_ = open_sound(path, O_RDWR | O_CREAT | (opening == Opening::anew ? O_TRUNC : 0), SFM_RDWR, info);
  length_ = std::max<Position>(sf_seek(file_.get(), 0, SEEK_END), 0);
  write_out();
}

void EarpieceFile::write(Position start, std::span<const Sample> samples) {
  while (length_ < start) {
    const Position silence = std::min(start - length_, kBlockSize);
    waiting_.resize(waiting_.size() + silence);
    length_ += silence;
    if (std::ssize(waiting_) >= kBlockSize) write_out();
  }
  waiting_.insert(waiting_.end(), samples.begin(), samples.end());
  length_ += std::ssize(samples);
  if (std::ssize(waiting_) >= kBlockSize) write_out();
}

void EarpieceFile::settle(Position end) {
  write(end, {});
  if (!waiting_.empty()) write_out();
}

void EarpieceFile::write_out() {
  sf_write_short(file_.get(), waiting_.data(), std::ssize(waiting_));
  sf_command(file_.get(), SFC_UPDATE_HEADER_NOW, nullptr, 0);
  waiting_.clear();
}

}  // namespace host::dsp
