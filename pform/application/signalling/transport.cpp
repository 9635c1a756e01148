// The signalling socket, and sending.
#include "pform/application/signalling/transport.h"

#include <optional>

#include "pform/application/dsp/rtp/rtp_manager.h"
#include "pform/application/signalling/aom_setup.h"
#include "pform/bsp/env/environment.h"
#include "pform/bsp/own_address.h"
#include "port/console.h"
#include "port/socket.h"
#include "port/task.h"

namespace orv {
namespace {

base::Endpoint kp_sock_local;
bool rotation_on_media = false;

int transmit(port::SocketId socket, const PhoneMessage& message, base::Endpoint to,
             const char* failure = "Error in sending kp signal") {
  if (!kp_mcb.wan_link) return 0;
  if (port::sendto(socket, message.bytes(), to) == port::ERROR) {
    port::printf("%s\n", failure);
    return 0;
  }
  port::taskDelay(1);
  return 1;
}

int transmit_on_media(const PhoneMessage& message, base::Endpoint to) {
  const port::SocketId socket = get_rtp_fd();
  return socket == port::SocketId::none ? 0 : transmit(socket, message, to);
}

}  // namespace

void init_socket_for_kp() {
  kp_mcb.kp_phone_sock_fd = port::SocketId::none;
  if (aom_setup_start) {
    kp_sock_local = {kAomPhoneAddress, kp_mcb.kp_phone_port};
    kp_sock_server = {kAomModuleAddress, kp_mcb.kp_phone_port};
  } else {
    kp_sock_local = {env_address("IPA").value_or(kp_mcb.phone_ip), kp_mcb.kp_phone_port};
    aim_at_server();
  }
}

int make_socket_for_signal() {
  kp_mcb.kp_phone_sock_fd = port::socket(port::SocketType::udp);
  if (kp_mcb.kp_phone_sock_fd == port::SocketId::none) {
    port::printf("make_socket_for_kp : socket error for manager_info_index\n");
    return 0;
  }
  if (port::bind(kp_mcb.kp_phone_sock_fd, kp_sock_local) == port::ERROR) {
    port::printf("make_socket_for_kp : binding error for kp server\n");
    close_socket_for_signal();
    return 0;
  }
  set_socket_option_for_signal(kp_mcb.tos);
  return 1;
}

void close_socket_for_signal() {
  port::close(kp_mcb.kp_phone_sock_fd);
  kp_mcb.kp_phone_sock_fd = port::SocketId::none;
}

void set_socket_option_for_signal(std::uint8_t tos) {
  port::setsockopt(kp_mcb.kp_phone_sock_fd, port::SocketOption::tos, tos);
}

void aim_at_server() {
  kp_sock_server = {nwx_inet_addr(kp_mcb.server_ip), kp_mcb.kp_phone_port};
}

bool is_server_in_use(base::Ipv4Address source) {
  return source == (aom_setup_start ? kAomModuleAddress : nwx_inet_addr(kp_mcb.server_ip));
}

int tx_with_kp_system(const PhoneMessage& message) {
  return transmit(kp_mcb.kp_phone_sock_fd, message, kp_sock_server);
}

int tx_to_primary_system(const PhoneMessage& message) {
  return transmit(kp_mcb.kp_phone_sock_fd, message, primary_svr_sock,
                  "Error in sending kp signal to primary server");
}

int tx_with_hxr_system(const PhoneMessage& message) {
  const std::optional<base::Ipv4Address> named = base::Ipv4Address::parse(kp_mcb.hxr_server_ip);
  if (!named) return tx_with_kp_system(message);
  return transmit(kp_mcb.kp_phone_sock_fd, message, {*named, kp_mcb.kp_phone_port});
}

int tx_with_media_kp_system(const PhoneMessage& message) {
  return transmit_on_media(message, kp_sock_server);
}

bool is_media_socket_open() {
  return get_rtp_fd() != port::SocketId::none;
}

int tx_with_kp_system_in_rotation(const PhoneMessage& message) {
  const bool on_media = rotation_on_media;
  rotation_on_media = !on_media;
  if (!on_media || !is_media_socket_open()) return tx_with_kp_system(message);
  return transmit_on_media(message, {kp_sock_server.address, kp_mcb.kp_rtpport});
}

}  // namespace orv
