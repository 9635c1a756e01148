// Choosing, confirming and ageing addresses.
#include "pform/application/network/dhcp_server/lease_table.h"

#include <algorithm>

#include "base/hex.h"
#include "pform/bsp/config_record.h"
#include "port/console.h"

namespace orv::dhcps {
namespace {

using Entry = dhcps_lease_entry;

// The first clean-up may come at once, so it does not count.
constexpr std::uint16_t kOfferCleanUps = 1 + 1;
constexpr std::uint16_t kLeaseCleanUps = kLeaseSeconds / kCleanUpSeconds + 1;

bool is_held_by(const Entry& entry, const Request& request) {
  return entry.clean_ups_left != 0 && entry.client_id == request.key();
}

bool is_available(const Entry& entry) {
  return entry.clean_ups_left == 0 && !entry.reserved;
}

void set_free(Entry& entry) {
  entry.clean_ups_left = 0;
  entry.client_id.clear();
  if (!entry.reserved) entry.hardware.clear();
}

std::optional<base::MacAddress> search_was_reserved(base::Ipv4Address address) {
  for (const DhcpReservation& reservation : gw_config_record.dhcp_reservations) {
    base::MacAddress mac;
    if (reservation.in_use == 0 || base::Ipv4Address::parse(reservation.address) != address ||
        !base::from_hex(reservation.mac, mac.bytes)) {
      continue;
    }
    port::printf("DHCPS: Reserved: ip=%s, mac=%02x%02x%02x%02x%02x%02x\n", address.text().c_str(),
                 mac.bytes[0], mac.bytes[1], mac.bytes[2], mac.bytes[3], mac.bytes[4],
                 mac.bytes[5]);
    return mac;
  }
  return std::nullopt;
}

}  // namespace

template <class Predicate>
Entry* LeaseTable::find(Predicate wanted) {
  const auto found = std::ranges::find_if(entries_, wanted);
  return found != entries_.end() ? &*found : nullptr;
}

void LeaseTable::fill() {
  base::Ipv4Address address = kServerAddress;
  for (Entry& entry : entries_) {
    ++address.value;
    entry = {.address = address};
    if (const auto mac = search_was_reserved(address)) {
      entry.hardware = base::as_text(mac->bytes);
      entry.reserved = true;
    }
  }
}

void LeaseTable::dhcps_ClearLeaseTable() {
  std::ranges::for_each(entries_, set_free);
}

std::optional<Answer> LeaseTable::discover(const Request& request) {
  Entry* entry = find([&](const Entry& each) {
    return each.reserved && each.hardware == base::as_text(request.mac.bytes);
  });
  // A client is offered again what it holds, and nothing else changes.
  Entry* const held = entry != nullptr
                          ? nullptr
                          : find([&](const Entry& each) { return is_held_by(each, request); });
  if (held != nullptr) {
    held->clean_ups_left = std::max(held->clean_ups_left, kOfferCleanUps);
    return Answer{dhcp::Type::offer, held->address};
  }
  if (entry == nullptr) {
    entry = find(
        [&](const Entry& each) { return is_available(each) && request.requested == each.address; });
  }
  if (entry == nullptr) entry = find(is_available);
  if (entry == nullptr) return std::nullopt;

  entry->clean_ups_left = std::max(entry->clean_ups_left, kOfferCleanUps);
  entry->client_id = request.key();
  if (!entry->reserved) entry->hardware = request.hardware;
  return Answer{dhcp::Type::offer, entry->address};
}

Answer LeaseTable::request(const Request& request) {
  Entry* const entry = find([&](const Entry& each) {
    return is_held_by(each, request) &&
           (request.ciaddr == each.address || request.requested == each.address);
  });
  if (entry == nullptr) return {dhcp::Type::nak, request.yiaddr};
  entry->clean_ups_left = kLeaseCleanUps;
  return {dhcp::Type::ack, entry->address};
}

void LeaseTable::release(const Request& request) {
  if (Entry* entry = find([&](const Entry& each) { return is_held_by(each, request); })) {
    set_free(*entry);
  }
}

void LeaseTable::clean_up() {
  for (Entry& entry : entries_) {
    if (entry.clean_ups_left != 0 && --entry.clean_ups_left == 0) set_free(entry);
  }
}

void LeaseTable::print() const {
  constexpr const char* kRule =
      "----------------------------------------------------------------------\n";
  constexpr std::array kStates = {"    FREE  ", "    PEND  ", "  IN USE  "};
  port::printf("[DHCP LEASE Table]\n");
  port::printf("Idx         IP addr  Status     HW addr        Client ID     Reserved\n%s", kRule);
  int index = 0;
  for (const Entry& entry : entries_) {
    port::printf("%3d %15s%s", index++, entry.address.text().c_str(),
                 kStates[std::min<std::size_t>(entry.clean_ups_left, kStates.size() - 1)]);
    print_hex(entry.hardware, 15);
    print_hex(entry.client_id, 15);
    port::printf("%s\n", entry.reserved ? "  Reserved" : "");
  }
  port::console_write(kRule);
}

}  // namespace orv::dhcps
