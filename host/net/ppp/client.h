// One dialling of PPPoE (RFC 2516): finding an access concentrator, and a session with it.
//
// It needs no task, clock or driver: frames and the time go in, and frames come out.
#pragma once

#include "host/net/ppp/session.h"

namespace host::ppp {

class Client {
 public:
  enum class Ending { link_failed, login_refused, closed };
  using Transmit = std::function<void(base::Bytes frame)>;

  /// It begins to look for a concentrator at `start`, and goes on until one answers.
  Client(Settings settings, base::MacAddress own_address, Transmit transmit, Time start);
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  /// Takes any frame. Returns the IPv4 packet in it, if it is one of the open link's.
  std::optional<base::Bytes> receive(const PppoeFrame& frame, Time now);
  /// The packet is lost unless the link is open and it fits.
  void send_ipv4(base::Bytes packet);

  /// When `time_out` is next needed; `kNever` when it is not.
  [[nodiscard]] Time due() const;
  void time_out(Time now);
  void close();

  /// Nothing unless it is open.
  [[nodiscard]] std::optional<Link> link() const;
  /// Once it has ended it does nothing more.
  [[nodiscard]] std::optional<Ending> ending() const { return ending_; }

 private:
  enum class Stage { initiating, requesting };

  void receive_discovery(const PppoeFrame& frame);
  void take_offer(base::MacAddress concentrator, const std::vector<Tag>& tags);
  void take_confirmation(std::uint16_t session_id, const std::vector<Tag>& tags);
  void send_discovery();
  void send_in_session(Protocol protocol, base::Bytes packet);
  void send_frame(PppoeFrame::Code code, base::Bytes payload);
  void hang_up_if_ended();
  void end(Ending ending);
  [[nodiscard]] Ending blame() const;

  Line line_;
  base::MacAddress own_address_;
  Transmit transmit_;
  std::array<std::uint8_t, 4> host_uniq_{};

  Stage stage_ = Stage::initiating;
  base::MacAddress concentrator_ = base::MacAddress::broadcast();
  /// Those of the PADI, and then of the PADR.
  Buffer tags_;
  std::size_t times_sent_ = 0;
  Time discovery_due_;

  std::uint16_t session_id_ = 0;
  std::optional<Session> session_;
  std::optional<Ending> ending_;
};

}  // namespace host::ppp
