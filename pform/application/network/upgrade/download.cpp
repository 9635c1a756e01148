// Fetching a whole file over TFTP, for the upgrade.
#include "pform/application/network/upgrade/download.h"

#include <array>

namespace orv {
namespace {

constexpr std::size_t kLongestPath = 191;

}  // namespace

bool Download::start(std::string_view server, std::string_view path) {
  const auto address = base::Ipv4Address::parse(server);
  return address && !path.empty() && path.size() <= kLongestPath &&
         port::tftpXfer(*address, path, transfer_) != port::ERROR;
}

bool Download::read_more() {
  std::array<std::uint8_t, port::TftpTransfer::kBlockSize> piece{};
  const int length = transfer_.read(piece);
  return length > 0 && writer_.bytes(std::span(piece).first(static_cast<std::size_t>(length))).ok();
}

}  // namespace orv
