// The telephone's private MIB. docs/ORV7700-MIB.txt describes the same objects to managers.
#include "pform/application/core/reboot.h"
#include "pform/application/network/snmp/mib_rows.h"
#include "pform/application/network/snmp/snmp.h"
#include "pform/application/network/upgrade/upgrade.h"
#include "pform/bsp/own_address.h"
#include "pform/models/model.h"
#include "port/console.h"
#include "port/shell.h"
#include "port/task.h"

namespace orv {
namespace {

using namespace mib;
using Writes = std::span<const port::MibWrite>;

std::size_t apply(Writes writes) {
  std::size_t applied = 0;
  for (const auto& [object, value] : writes) {
    if (!object->set(value)) break;
    ++applied;
  }
  return applied;
}

/// For a group whose values are in the record, which only then count as stored.
std::size_t apply_and_store(Writes writes) {
  const std::size_t applied = apply(writes);
  if (applied < writes.size()) return applied;
  if (appConfigStore() == 0) return 0;
  port::printf("OK\n");
  return applied;
}

/// For a group whose values are in the environment, and stored already when the record is saved.
std::size_t apply_and_save_record(Writes writes) {
  const std::size_t applied = apply(writes);
  if (applied == writes.size() && appConfigStore() != 0) port::printf("OK\n");
  return applied;
}

/// The place of a setting's value among the words, from 1; 0 for any other value.
int place_among(std::span<const std::string_view> words, std::string_view value) {
  const auto word = std::ranges::find(words, value);
  return word == words.end() ? 0 : static_cast<int>(word - words.begin()) + 1;
}

// The call server

enum : std::uint32_t {
  l_hxr_server_ip = 1,
  l_phone_number,
  l_phone_password,
  l_hxr_port,
  l_model_type,
  l_lcd_type,
};

SnmpValue lcd_type() {
  constexpr std::string_view kLcdTypes[] = {"KOR", "ENG"};
  return {.number = place_among(kLcdTypes, env_text("LCD_TYPE"))};
}

constexpr MibObject hxr_information[] = {
    address_setting<"SYSTEM_IP">(l_hxr_server_ip),
    text_setting<"PHONE_ID", 15>(l_phone_number),
    password_setting<"PHONE_PASS", 7>(l_phone_password),
    {l_hxr_port, SnmpType::integer, always<6000>},
    {l_model_type, SnmpType::integer, [] { return SnmpValue{.number = model().mib_model_type}; }},
    {l_lcd_type, SnmpType::integer, lcd_type},
};

// Voice coding

enum : std::uint32_t {
  l_preferred_codec = 1,
  l_rtp_port,
  l_packet_time,
  l_vad,
  l_cng,
  l_echo_canceller,
  l_agc,
  l_nlp,
};

constexpr MibObject voice_codec[] = {
    record_byte<&ConfigRecord::coding_type, kCodingG726>(l_preferred_codec),
    {l_rtp_port, SnmpType::integer, always<9000>},
    record_byte<&ConfigRecord::packet_time, 255>(l_packet_time),
    record_byte<&ConfigRecord::vad, 1>(l_vad),
    record_byte<&ConfigRecord::cng, 1>(l_cng),
    record_byte<&ConfigRecord::ec, 1>(l_echo_canceller),
    record_byte<&ConfigRecord::agc, 1>(l_agc),
    record_byte<&ConfigRecord::nlp, 1>(l_nlp),
};

/// Values that could not be saved must not stay in use, nor go to flash with somebody's next save.
std::size_t voice_codec_set(Writes writes) {
  std::array<std::int32_t, l_nlp + 1> before{};
  for (const auto& [object, value] : writes) before[object->number] = object->get().number;
  const std::size_t stored = apply_and_store(writes);
  if (stored == writes.size()) return stored;
  for (const auto& [object, value] : writes) object->set({.number = before[object->number]});
  return stored;
}

// Volumes

enum : std::uint32_t {
  l_ring_volume = 1,
  l_handset_rx_volume,
  l_speaker_rx_volume,
  l_ring_frequency,
  l_sidetone_volume,
  l_key_volume,
  l_tx_volume,
  l_off_ring_volume,
};

constexpr MibObject volume[] = {
    volume_word<&app_channel_rec::ring_vol>(l_ring_volume),
    volume_word<&app_channel_rec::hs_rx_vol>(l_handset_rx_volume),
    volume_word<&app_channel_rec::spk_rx_vol>(l_speaker_rx_volume),
    volume_word<&app_channel_rec::ring_freq>(l_ring_frequency),
    volume_word<&app_channel_rec::side_vol>(l_sidetone_volume),
    volume_word<&app_channel_rec::key_vol>(l_key_volume),
    volume_word<&app_channel_rec::tx_vol>(l_tx_volume),
    volume_word<&app_channel_rec::off_ring_vol>(l_off_ring_volume),
};

// The upgrade

enum : std::uint32_t { l_upgrade_server_ip = 1, l_upgrade_status, l_sw_download };

SnmpValue upgrade_status() {
  constexpr std::string_view kStates[] = {"FAIL", "SUCCESS", "PROGRESS"};
  const EnvValue state = env_text("UPGRADE");
  const auto is_it = [&](std::string_view word) { return base::equal_ignoring_case(word, state); };
  return {.number = static_cast<int>(std::ranges::find_if(kStates, is_it) - std::begin(kStates))};
}

/// The server is read after the pause, as the same request may be about to set it.
void start_upgrade_by_snmp() {
  port::taskDelay(port::ms_to_ticks(1000));
  if (kp_upgrade_by_tftp(env_text("IPA_SVR")) == 1) reset_reason("SNMP Upgrade");
}

int upgrade_task_init() {
  constexpr int kPriority = 24;
  constexpr std::size_t kStack = 8000;
  const auto task = port::taskSpawn("upgrade_task", kPriority, kStack, start_upgrade_by_snmp);
  if (task != port::TaskId::none) return 0;
  port::printf("[TASKMSG]SNMP: Can not create upgrade task.\n");
  return -1;
}

bool order_download(const SnmpValue& value) {
  if (value.number == 1) upgrade_task_init();
  return true;
}

constexpr MibObject upgrade[] = {
    address_setting<"IPA_SVR">(l_upgrade_server_ip),
    {l_upgrade_status, SnmpType::integer, upgrade_status},
    {l_sw_download, SnmpType::integer, always<0>, in_range<0, 1>, order_download},
};

// The network

enum : std::uint32_t {
  l_mac_address = 1,
  l_mode,
  l_ip_address,
  l_netmask,
  l_gateway,
  l_pppoe_id,
  l_pppoe_pw,
  l_dns_1st,
  l_dns_2nd,
  l_trap_server,
};

constexpr std::string_view kNetworkModes[] = {"STATIC", "DHCP", "PPPD", "PPPS"};

SnmpValue mac_address() {
  const auto mac = hwu_get_mac_address().bytes;
  return {.text = EnvValue::format("%02x%02x%02x%02x%02x%02x", mac[0], mac[1], mac[2], mac[3],
                                   mac[4], mac[5])};
}

SnmpValue network_mode() {
  return {.number = place_among(kNetworkModes, env_text("NETWORK_MODE"))};
}

bool set_network_mode(const SnmpValue& value) {
  return value.number == 0 || sys_setenv("NETWORK_MODE", kNetworkModes[value.number - 1]) == 0;
}

constexpr MibObject network[] = {
    {l_mac_address, SnmpType::octet_string, mac_address},
    {l_mode, SnmpType::integer, network_mode, in_range<0, std::ssize(kNetworkModes)>,
     set_network_mode},
    {l_ip_address, SnmpType::ip_address, [] { return address_value(hwu_get_ip_address()); }},
    {l_netmask, SnmpType::ip_address, [] { return address_value(hwu_get_netmask()); }},
    {l_gateway, SnmpType::ip_address, [] { return address_value(hwu_get_gateway_ip_address()); }},
    text_setting<"ADSL_ID", 100>(l_pppoe_id),
    password_setting<"ADSL_PASS", 100>(l_pppoe_pw),
    address_setting<"DNS1">(l_dns_1st),
    address_setting<"DNS2">(l_dns_2nd),
    address_setting<"TRAP_IP">(l_trap_server),
};

// The restart

enum : std::uint32_t { l_restart = 1 };

bool order_restart(const SnmpValue& /*either*/) {
  reset_task_init();
  return true;
}

constexpr MibObject reset[] = {
    {l_restart, SnmpType::integer, always<0>, in_range<1, 2>, order_restart},
};

/// The restart has the last turn, so all else in its request is in flash before it is ordered.
constexpr port::MibGroup n_velmoraORV7700[] = {
    {1, hxr_information, apply_and_save_record},
    {2, voice_codec, voice_codec_set},
    {3, volume},
    {4, upgrade, apply},
    {5, network, apply_and_save_record},
    {6, reset, apply},
};

}  // namespace

int ORV7700_mib_attach() {
  if (port::Add_Node_From_Root(objid_n_velmoraORV7700_mib, n_velmoraORV7700) == port::OK) return 0;
  port::logMsg("Could not add ORV7700 MIB\n");
  return -1;
}

SHELL_ROUTINE(upgrade_task_init);

}  // namespace orv
