// WAV files as the microphone and the earpiece: 8 kHz, mono, 16 bits.
#include "host/dsp/sound/wav_files.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "base/bytes.h"

namespace host::dsp {
namespace {

constexpr Position kBlockSize = kSampleRate;
constexpr std::size_t kHeaderSize = 44;

int open_or_throw(const std::string& path, int flags) {
  const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (descriptor < 0) throw std::runtime_error(path + ": " + std::strerror(errno));
  return descriptor;
}

/// After three days the lengths no longer fit, and stay at their greatest.
std::array<std::uint8_t, kHeaderSize> wav_header(Position samples) {
  const auto bytes = static_cast<std::uint32_t>(std::min<Position>(2 * samples, 0xFFFFFF00));
  std::array<std::uint8_t, kHeaderSize> header{};
  base::ByteWriter out(header);
  out.text("RIFF").le32(bytes + kHeaderSize - 8).text("WAVE");
  // PCM, one channel, samples and bytes a second, bytes and bits a sample.
  out.text("fmt ")
      .le32(16)
      .le16(1)
      .le16(1)
      .le32(kSampleRate)
      .le32(2 * kSampleRate)
      .le16(2)
      .le16(16);
  out.text("data").le32(bytes);
  return header;
}

bool write_at(int descriptor, std::size_t offset, base::Bytes bytes) {
  return pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
         std::ssize(bytes);
}

}  // namespace

MicrophoneFile::MicrophoneFile(const std::string& path) {
  SF_INFO info{};
  file_ = {sf_open_fd(open_or_throw(path, O_RDONLY), SFM_READ, &info, SF_TRUE), sf_close};
  if (!file_) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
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

EarpieceFile::EarpieceFile(const std::string& path, Opening opening)
    : path_(path),
      descriptor_(
          open_or_throw(path, O_WRONLY | O_CREAT | (opening == Opening::anew ? O_TRUNC : 0))) {
  if (opening == Opening::anew && !write_at(descriptor_, 0, wav_header(0))) {
    const std::string reason = std::strerror(errno);
    close(descriptor_);
    throw std::runtime_error(path + ": " + reason);
  }
}

EarpieceFile::~EarpieceFile() {
  close(descriptor_);
}

void EarpieceFile::write(Position start, std::span<const Sample> samples) {
  if (start != waiting_end() || std::ssize(waiting_) >= 2 * kBlockSize) {
    write_waiting();
    waiting_start_ = start;
  }
  waiting_.resize(waiting_.size() + samples.size_bytes());
  base::ByteWriter out(base::MutableBytes{waiting_}.last(samples.size_bytes()));
  for (const Sample sample : samples) out.le16(static_cast<std::uint16_t>(sample));
}

void EarpieceFile::settle(Position end) {
  if (end == settled_) return;
  settled_ = end;
  // What is never written reads as zeros, so silence needs only its last sample.
  if (waiting_end() < end) write(end - 1, std::array<Sample, 1>{});
  write_waiting();
  check(write_at(descriptor_, 0, wav_header(end)));
}

void EarpieceFile::write_waiting() {
  if (waiting_.empty()) return;
  check(write_at(descriptor_, kHeaderSize + 2 * waiting_start_, waiting_));
  waiting_start_ = waiting_end();
  waiting_.clear();
}

void EarpieceFile::check(bool written) {
  if (written || std::exchange(has_complained_, true)) return;
  std::fprintf(stderr, "%s: the recording is incomplete: %s\n", path_.c_str(),
               std::strerror(errno));
}

}  // namespace host::dsp
