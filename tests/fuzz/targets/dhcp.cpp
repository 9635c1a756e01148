// DHCP messages. Each piece is one.
#include "tests/fuzz/whole_telephone.h"

namespace tests::fuzz {
namespace {

constexpr std::uint16_t kServerPort = 67;
constexpr std::uint16_t kClientPort = 68;

/// The telephone has sent a DISCOVER. Each reply is given the id of its latest message.
class DhcpClient : public WholeTelephone {
 public:
  DhcpClient() {
    power_on({{"NETWORK_MODE", "DHCP"}, {"PNP_ENABLE", "TRUE"}});
    require(run_until([this] { return has_asked_; }, 60s), "it asks for an address");
  }

 private:
  void feed(base::Bytes input) override {
    std::vector<Piece> replies = pieces_of(input);
    replies.resize(std::min<std::size_t>(replies.size(), 4));
    for (Piece& reply : replies) {
      base::ByteWriter out(reply);
      out.reserve(kIdOffset);
      out.be32(id_);
      has_asked_ = false;
      socket_.send({base::Ipv4Address::broadcast(), kClientPort}, reply);
      run_until([this] { return has_asked_; }, 2500ms);
    }
  }
  bool understood() override { return printed.find("[onDhcpcEvConfig]") != std::string::npos; }

  static constexpr std::size_t kIdOffset = 4;
  bool has_asked_ = false;
  std::uint32_t id_ = 0;
  lab::UdpSocket socket_{server_host, kServerPort, [this](const lab::Datagram& query) {
                           has_asked_ = true;
                           id_ = base::ByteReader(query.payload).skip(kIdOffset).be32();
                         }};
};

const Listed<DhcpClient> kClient("dhcp_client");

}  // namespace
}  // namespace tests::fuzz
