// A capture of frames in the pcap format, stamped with simulated time.
#include "host/program/cables/pcap_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "host/kernel/simulation.h"
#include "host/program/reset.h"

namespace host {
namespace {

constexpr std::string_view kKeptAs = "pcap";

constexpr std::uint32_t kMagic = 0xA1B2C3D4;
constexpr std::uint32_t kSnapLength = 0x40000;
constexpr std::uint32_t kLinkTypeEthernet = 1;
constexpr std::size_t kFileHeaderSize = 24;
constexpr std::size_t kRecordHeaderSize = 16;

int begin_file(const std::string& path) {
  std::array<std::uint8_t, kFileHeaderSize> header{};
  base::ByteWriter out(header);
  out.le32(kMagic).le16(2).le16(4).fill(8).le32(kSnapLength).le32(kLinkTypeEthernet);

  // Frames carry passwords and speech, so the file is for its owner alone.
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (descriptor < 0 || write(descriptor, header.data(), header.size()) < 0) {
    throw std::system_error(errno, std::generic_category(), "cannot write " + path);
  }
  return descriptor;
}

}  // namespace

PcapFile::PcapFile(const std::string& path) {
  const auto kept = kept_descriptor(kKeptAs);
  descriptor_ = kept ? *kept : begin_file(path);
}

PcapFile::~PcapFile() {
  close(descriptor_);
}

void PcapFile::record(base::Bytes frame) const {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(now());
  const auto fraction = std::chrono::floor<std::chrono::microseconds>(now() - seconds);
  const auto size = static_cast<std::uint32_t>(frame.size());

  std::vector<std::uint8_t> entry(kRecordHeaderSize + frame.size());
  base::ByteWriter out(entry);
  out.le32(static_cast<std::uint32_t>(seconds.count()));
  out.le32(static_cast<std::uint32_t>(fraction.count()));
  out.le32(size).le32(size).bytes(frame);
  // A full disk costs the capture, not the call.
  [[maybe_unused]] const auto written = write(descriptor_, entry.data(), entry.size());
}

void PcapFile::keep() const {
  keep_descriptor(kKeptAs, descriptor_);
}

}  // namespace host
