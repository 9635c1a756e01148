// RFC 959's "h1,h2,h3,h4,p1,p2" and RFC 2428's "|1|address|port|".
#include "host/net/nat/ftp_lines.h"

#include <algorithm>

namespace host::net::nat {
namespace {

// Finds the address and port that an FTP line names, and writes the line again with another
// endpoint in their place. read() picks the form by the line's beginning and keeps the text on
// both sides as views, so the data must outlive the invitation until naming() has joined them
// again.
constexpr std::string_view kPort = "PORT ";
constexpr std::string_view kExtendedPort = "EPRT |1|";
constexpr std::string_view kPassiveReply = "227 ";

bool begins(std::string_view data, std::string_view word) {
  return base::equal_ignoring_case(data.substr(0, word.size()), word);
}

std::optional<base::Endpoint> read_six_numbers(std::string_view text) {
  // Counted beforehand, because the loop takes six fields and would not notice a seventh.
  if (std::ranges::count(text, ',') != 5) return std::nullopt;
  std::uint64_t bits = 0;
  for (int field = 0; field < 6; ++field) {
    const auto byte = base::parse_number<std::uint8_t>(base::take_field(text, ','));
    if (!byte) return std::nullopt;
    bits = bits << 8U | *byte;
  }
  return base::Endpoint{base::Ipv4Address(static_cast<std::uint32_t>(bits >> 16U)),
                        static_cast<std::uint16_t>(bits)};
}

std::optional<base::Endpoint> read_extended(std::string_view text) {
  const auto address = base::Ipv4Address::parse(base::take_field(text, '|'));
  const auto port = base::parse_number<std::uint16_t>(base::take_field(text, '|'));
  return address && port ? std::optional(base::Endpoint{*address, *port}) : std::nullopt;
}

}  // namespace

std::optional<FtpInvitation> FtpInvitation::read(std::string_view data) {
  const bool extended = begins(data, kExtendedPort);
  std::size_t from = std::string_view::npos;
  if (extended) from = kExtendedPort.size();
  if (begins(data, kPort)) from = kPort.size();
  if (begins(data, kPassiveReply)) from = data.find_first_of("0123456789", kPassiveReply.size());

  // One test covers three failures: no known beginning or a 227 without digits leaves `from` at
  // npos, and numbers that run to the end of the data may be cut short. All give npos here.
  const std::size_t to = data.find_first_not_of(extended ? "0123456789.|" : "0123456789,", from);
  if (to == std::string_view::npos) return std::nullopt;
  const std::string_view text = data.substr(from, to - from);
  const auto endpoint = extended ? read_extended(text) : read_six_numbers(text);
  if (!endpoint) return std::nullopt;
  return FtpInvitation{*endpoint, data.substr(0, from), data.substr(to), extended};
}

std::string FtpInvitation::naming(base::Endpoint other) const {
  std::string text(other.address.text());
  if (extended) {
    text += '|' + std::to_string(other.port) + '|';
  } else {
    std::ranges::replace(text, '.', ',');
    // Port 5001 becomes "19,137", as 19 * 256 + 137 = 5001. The new text may differ in length from
    // the old.
    text += ',' + std::to_string(other.port >> 8U) + ',' + std::to_string(other.port & 0xFFU);
  }
  return std::string(before) + text + std::string(after);
}

}  // namespace host::net::nat
