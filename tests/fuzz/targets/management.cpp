// The servers through which a telephone is managed: HTTP and SNMP.
#include "lab/tcp_client.h"
#include "pform/application/network/web/request.h"
#include "tests/fuzz/whole_telephone.h"

namespace tests::fuzz {
namespace {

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

const Listed<HttpRequest> kHttpRequest("http_request");
const Listed<HttpServer> kHttpServer("http_server");

}  // namespace
}  // namespace tests::fuzz
