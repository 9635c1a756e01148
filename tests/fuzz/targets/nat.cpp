// NAT mode: the packets that cross the telephone, and the requests to its DHCP server.
#include "host/net/nat/translator.h"
#include "lab/dhcp_message.h"
#include "tests/fuzz/whole_telephone.h"

namespace tests::fuzz {
namespace {

using namespace host::net;

constexpr base::Ipv4Address kGlobal{10, 1, 0, 21};
constexpr base::Ipv4Address kRemote{10, 1, 0, 2};
constexpr base::Ipv4Address kPc{192, 168, 100, 2};

/// The checksum of TCP, UDP or ICMP as it stands: 0 when it is right.
std::uint16_t transport_sum(const Ipv4Packet& packet) {
  constexpr std::size_t kPseudoHeader = 12;
  Piece summed(kPseudoHeader + packet.data().size());
  base::ByteWriter out(summed);
  out.be32(packet.source.value).be32(packet.destination.value);
  out.be16(packet.protocol).be16(packet.data().size()).bytes(packet.data());
  return lab::internet_checksum(packet.protocol == lab::kProtocolIcmp ? packet.data() : summed);
}

/// A piece is a byte of flags, the protocol, the word of the fragment's place, and the data. The
/// addresses, the length and the checksums are put right.
struct Crossing {
  explicit Crossing(const Piece& piece) {
    base::ByteReader in(piece);
    const std::uint8_t flags = in.u8();
    is_inward = (flags & 1U) != 0;
    pause = std::chrono::minutes(flags >> 4U);
    Ipv4Packet header{.ttl = static_cast<std::uint8_t>((flags & 2U) != 0 ? 1 : 64),
                      .protocol = in.u8(),
                      .source = is_inward ? kRemote : kPc,
                      .destination = is_inward ? kGlobal : kRemote};
    const std::uint16_t place = in.be16();
    header.more_fragments = (place & 0x2000U) != 0;
    header.fragment_offset = 8 * std::size_t{place & 0x1FFFU};
    packet = write_ipv4(header, in.rest());

    // UDP may go without a checksum.
    const std::size_t field = kIpv4HeaderSize + (header.protocol == lab::kProtocolTcp ? 16 : 2);
    const auto written = parse_ipv4(packet);
    is_summed = (header.protocol == lab::kProtocolTcp || header.protocol == lab::kProtocolIcmp) &&
                written && !written->is_fragment && field + 2 <= packet.size();
    if (!is_summed) return;
    base::ByteWriter(std::span(packet).subspan(field)).be16(0);
    base::ByteWriter(std::span(packet).subspan(field)).be16(transport_sum(*written));
  }

  bool is_inward;
  bool is_summed;
  std::chrono::minutes pause;
  PacketBytes packet;
};

class Translation : public Target {
  bool try_input(base::Bytes input) override {
    nat::Translator translator;
    translator.ftp_port = 21;
    translator.static_maps_enabled = true;
    translator.add_static(nat::Protocol::tcp, 21, {kPc, 21});
    translator.add_static(nat::Protocol::udp, 5060, {kPc, 5060});
    nat::Outside outside{kGlobal, 1492, {}};
    bool has_let_in = false;
    for (const Piece& piece : pieces_of(input)) {
      Crossing crossing(piece);
      // The translator is given whole packets only.
      const auto before = parse_ipv4(crossing.packet);
      if (!before || before->is_fragment) continue;
      outside.now += crossing.pause;
      const auto way = crossing.is_inward ? &nat::Translator::inward : &nat::Translator::outward;
      if (!(translator.*way)(crossing.packet, outside)) continue;
      const Ipv4Packet after = parse_ipv4(crossing.packet).value();
      require(crossing.is_inward ? after.destination == kPc : after.source == kGlobal,
              "what passes has been translated");
      require(!crossing.is_summed || transport_sum(after) == 0, "a right checksum stays right");
      has_let_in = has_let_in || crossing.is_inward;
    }
    return has_let_in;
  }
};

class InNatMode : public WholeTelephone {
 protected:
  InNatMode() {
    power_on({{"NET_NAT_MODE", "TRUE"},
              {"BLINE_MAC0", "cpmac(0,0)host:file e=10.1.0.21:ffffff00 g=10.1.0.2"},
              {"IPA", "10.1.0.21"},
              {"IPA_GATEWAY", "10.1.0.2"},
              {"SYSTEM_IP", "10.1.0.2"}});
    require(run_until([this] { return far_server_.has_registered("201"); }, 90s), "it registers");
  }

  bool can_go_on() override { return true; }

  static constexpr base::MacAddress kPcSideMac{{2, 0, 0, 0, 0, 0x22}};
  lab::IpHost pc_host{pc, kPc};

 private:
  lab::IpHost remote_{lan, kRemote};
  lab::CallServer far_server_{remote_};
};

/// The same pieces through the whole telephone, whose own IP stack gets what is not translated.
class Router : public InNatMode {
  void feed(base::Bytes input) override {
    constexpr base::MacAddress kSender{{2, 0, 0, 0, 0, 0x99}};
    for (const Piece& piece : pieces_of(input)) {
      const Crossing crossing(piece);
      const lab::EthernetHeader header{crossing.is_inward ? kPhoneMac : kPcSideMac, kSender};
      const lab::EthernetFrame frame{header, lab::kEtherIpv4, crossing.packet};
      (crossing.is_inward ? outside_ : inside_).send(lab::to_frame(frame));
      run(4ms);
    }
  }
  bool understood() override { return has_let_in_; }

  void watch(base::Bytes frame) {
    const auto packet = lab::read_ip(frame);
    if (packet && packet->from == kRemote && packet->to == kPc) has_let_in_ = true;
  }

  bool has_let_in_ = false;
  lab::Plug outside_{lan, [](base::Bytes) {}};
  lab::Plug inside_{pc, [this](base::Bytes frame) { watch(frame); }, lab::Plug::Kind::mirror};
};

/// Each piece is a message from the PC.
class DhcpServer : public InNatMode {
  void feed(base::Bytes input) override {
    for (const Piece& message : pieces_of(input)) {
      client_.send({base::Ipv4Address::broadcast(), 67}, message);
      run(4ms);
    }
  }
  bool understood() override { return has_granted_; }

  void hear(base::Bytes datagram) {
    const auto reply = lab::DhcpMessage::read(datagram);
    if (reply && reply->type() == lab::DhcpMessage::Type::ack) has_granted_ = true;
  }

  bool has_granted_ = false;
  lab::UdpSocket client_{pc_host, 68, [this](const lab::Datagram& reply) { hear(reply.payload); }};
};

const Listed<Translation> kTranslation("nat");
const Listed<Router> kRouter("nat_router");
const Listed<DhcpServer> kDhcpServer("dhcp_server");

}  // namespace
}  // namespace tests::fuzz
