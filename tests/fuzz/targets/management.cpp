// The servers through which a telephone is managed: HTTP and SNMP.
#include "host/net/snmp/agent.h"
#include "lab/tcp_client.h"
#include "pform/application/network/web/request.h"
#include "tests/fuzz/whole_telephone.h"

namespace tests::fuzz {
namespace {

constexpr std::size_t kLongestDatagram = 1472;

/// The readers alone, which are many times faster than the server around them.
class HttpRequest : public Target {
  bool try_input(base::Bytes input) override {
    const orv::HttpRequest request = orv::read_http_request(base::as_text(input));
    const bool has_field = orv::form_value(request.body, "hs_tx_dg").has_value();
    return orv::carries_login(request.authorization, "user", "mirk") && has_field;
  }
};

/// Each piece is what the client sends before it pauses.
class HttpServer : public WholeTelephone {
 public:
  HttpServer() {
    start_registered();
    shell("vxhttp");
  }

 private:
  void feed(base::Bytes input) override {
    client_.emplace(server_host, base::Endpoint{kPhone, 8080});
    for (const Piece& piece : pieces_of(input)) {
      client_->send(base::as_text(piece));
      run(5ms);
    }
    client_->close();
    require(run_until([this] { return client_->has_ended(); }, 15s), "the server hangs up");
  }
  bool understood() override { return client_->received().starts_with("HTTP/1.0 200 "); }
  bool can_go_on() override { return true; }

  std::optional<lab::TcpClient> client_;
};

/// The agent alone, with an object of each type that takes any value. The input is one datagram.
class SnmpAgent : public Target {
 public:
  SnmpAgent() {
    agent_.add_subtree(std::array{1U, 3U}, kGroups);
    agent_.add_community("c", port::SnmpAccess::read_write);
  }

 private:
  bool try_input(base::Bytes input) override {
    const host::snmp::Octets answer = agent_.answer(input);
    require(answer.size() <= kLongestDatagram, "an answer fits in one frame");
    require(agent_.answer(answer).empty(), "two agents cannot keep each other talking");
    return !answer.empty();
  }

  static port::SnmpValue get() { return {.number = -129, .text = std::string(200, 'x').c_str()}; }
  static port::SnmpError test(const port::SnmpValue& /*value*/) { return port::SnmpError::noError; }
  static std::size_t set(std::span<const port::MibWrite> writes) { return writes.size(); }

  static constexpr port::MibObject kObjects[] = {{1, port::SnmpType::integer, get, test},
                                                 {2, port::SnmpType::octet_string, get, test},
                                                 {3, port::SnmpType::ip_address, get, test}};
  static constexpr port::MibGroup kGroups[] = {{9, kObjects, set}};
  host::snmp::Agent agent_;
};

/// The telephone's own objects behind the agent.
class SnmpObjects : public WholeTelephone {
 public:
  SnmpObjects() { start_registered(); }

 private:
  void feed(base::Bytes input) override {
    has_answered_ = false;
    manager_.send({kPhone, 161},
                  input.first(std::min<std::size_t>(input.size(), kLongestDatagram)));
    run(5ms);
    // A write is answered when it is in flash.
    if (host::next_activity() <= host::now()) run_until([this] { return has_answered_; }, 5s);
  }
  bool understood() override { return has_answered_; }
  bool can_go_on() override { return true; }

  bool has_answered_ = false;
  lab::UdpSocket manager_{server_host, 0, [this](const auto&) { has_answered_ = true; }};
};

const Listed<HttpRequest> kHttpRequest("http_request");
const Listed<HttpServer> kHttpServer("http_server");
const Listed<SnmpAgent> kSnmpAgent("snmp_agent");
const Listed<SnmpObjects> kSnmpObjects("snmp_objects");

}  // namespace
}  // namespace tests::fuzz
