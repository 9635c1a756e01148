// The texts that set IPsec up, and the definitions that they leave for later texts to name.
#include "host/net/ipsec/configuration.h"

#include <utility>

#include "base/hex.h"

namespace host::net::ipsec {
namespace {

using base::Ipv4Address;

/// Reads fields in order. As with `base::ByteReader`, one that does not fit spoils the whole.
class Fields {
 public:
  // The text is viewed, not copied, so it has to outlive the reader.
  explicit Fields(std::string_view text, char separator = ',')
      : rest_(text), separator_(separator) {}

  // Also false once a field has failed, which is what ends the attribute loops at the first bad
  // field.
  [[nodiscard]] bool more() const { return ok_ && !rest_.empty(); }
  /// Whether all was read, and all was well.
  [[nodiscard]] bool done() const { return ok_ && rest_.empty(); }
  // A failure sticks: nothing sets `ok_` back to true, so callers may read on and check `done()`
  // once at the end.
  void require(bool condition) { ok_ = ok_ && condition; }

  // An empty field spoils the text.
  std::string word() {
    const std::string_view field = base::take_field(rest_, separator_);
    require(!field.empty());
    return std::string(field);
  }

  /// Separators and all.
  std::string_view rest() {
    // Emptying `rest_` lets `done()` hold afterwards, though no separator was looked at.
    require(more());
    return std::exchange(rest_, {});
  }

  /// Takes the next field if it is this one.
  bool takes(std::string_view keyword) {
    // Works on a copy, so that a field that does not match stays in place for the next keyword to
    // be tried. A mismatch alone spoils nothing.
    std::string_view after = rest_;
    if (base::take_field(after, separator_) != keyword) return false;
    rest_ = after;
    return true;
  }

  void expect(std::initializer_list<std::string_view> keywords) {
    for (const std::string_view keyword : keywords) require(takes(keyword));
  }

  /// Never 0.
  template <class T>
  T number() {
    // 0 stands in for a field that is no number, so the one check below refuses that, a literal 0
    // and anything negative.
    const T value = base::parse_number<T>(word()).value_or(0);
    require(value > 0);
    return value;
  }

  /// 0 for "ANY", and when the text has ended.
  template <class T>
  T number_or_any() {
    // Optional fields rely on this: "17/500" gives protocol 17, a first port of 500 and a second
    // port of 0.
    return !more() || takes("ANY") ? 0 : number<T>();
  }

  Ipv4Address host() {
    // A field that does not parse becomes the unspecified address, which the next line refuses
    // together with broadcast.
    const Ipv4Address address = Ipv4Address::parse(word()).value_or(Ipv4Address{});
    require(!address.is_any() && address != Ipv4Address::broadcast());
    return address;
  }

  Ipv4Address host_or_any() { return takes("0.0.0.0/0") ? Ipv4Address{} : host(); }

  Group group() {
    if (takes("G2")) return Group::modp1024;
    expect({"G1"});
    return Group::modp768;
  }

  /// What the next field names.
  template <class Map>
  typename Map::mapped_type defined_in(const Map& definitions) {
    // A name that is not defined spoils the text, so `ok_` is false whenever `found` is the end,
    // and the iterator is not followed then.
    const auto found = definitions.find(word());
    require(found != definitions.end());
    return ok_ ? found->second : typename Map::mapped_type{};
  }

 private:
  std::string_view rest_;
  char separator_;
  bool ok_ = true;
};

/// "protocol/port/port,destination,source,direction"
Selector read_selector(Fields& in) {
  // `traffic` only views this string, so it needs a name and must live as long as the reader does.
  const std::string traffic_text = in.word();
  Fields traffic(traffic_text, '/');
  // Braced initializers run from left to right, so the fields are taken in the order written here.
  Selector selector{.protocol = traffic.number_or_any<std::uint8_t>(),
                    .remote_port = traffic.number_or_any<std::uint16_t>(),
                    .local_port = traffic.number_or_any<std::uint16_t>()};
  // `traffic` keeps its own success flag, which has to be carried over to `in`.
  in.require(traffic.done());
  selector.remote = in.host_or_any();
  selector.local = in.host_or_any();
  selector.inbound = in.takes("IN");
  selector.outbound = !selector.inbound;
  // The fields were read as if outbound, with the destination as the remote end. For inbound
  // traffic the destination is the local end, so both pairs change places: "17/500,A,B,IN" ends
  // with local A, local port 500, remote B and remote port 0.
  if (selector.inbound) {
    std::swap(selector.remote, selector.local);
    std::swap(selector.remote_port, selector.local_port);
  } else {
    in.expect({"OUT"});
  }
  return selector;
}

/// "ANY,peer,local,OUT": the only traffic that can be protected is all of it.
Terms read_ends(Fields& in) {
  in.expect({"ANY"});
  Terms terms;
  terms.peer = in.host();
  terms.local = in.host();
  in.expect({"OUT"});
  return terms;
}

// Comes after the last read, since it stores only when the whole text was understood; a bad text
// leaves the earlier definition as it was. A name used again replaces its definition.
template <class Map, class Key>
bool define(const Fields& in, Map& definitions, const Key& name, typename Map::mapped_type value) {
  if (in.done()) definitions[name] = std::move(value);
  return in.done();
}

/// The name that a text begins with.
std::string subject_of(std::string_view text) {
  // Reads the name a second time, for callers whose own reader has already used it up in
  // `defined_in`.
  return Fields(text).word();
}

}  // namespace

bool Configuration::set_ike_address(std::string_view text) {
  Fields in(text);
  const Ipv4Address address = in.host();
  if (in.done()) ike_address_ = address;
  return in.done();
}

bool Configuration::set_ike_transform(std::string_view text) {
  Fields in(text);
  const std::string name = in.word();
  in.expect({"3DES", "SHA"});
  // Only the name is kept, because a single combination of cipher and hash is accepted.
  if (in.done()) ike_transforms_.insert(name);
  return in.done();
}

bool Configuration::set_ike_proposal(std::string_view text) {
  Fields in(text);
  const std::string name = in.word();
  // The transform must have been defined earlier, but there is nothing in it to copy. Defining a
  // proposal again puts its attributes back to their defaults.
  in.require(ike_transforms_.contains(in.word()));
  return define(in, ike_proposals_, name, {});
}

bool Configuration::set_ike_attributes(std::string_view text) {
  Fields in(text);
  // A copy is changed, and replaces the definition only once the whole text has been read.
  IkeTerms terms = in.defined_in(ike_proposals_);
  while (in.more()) {
    if (in.takes("DHGROUP")) {
      terms.group = in.group();
    } else if (in.takes("LIFETIME")) {
      terms.lifetime = seconds(in.number<std::int32_t>());
    } else {
      // Seconds are the only unit, so there is nothing to store.
      in.expect({"UNITOFTIME", "SECS"});
    }
  }
  return define(in, ike_proposals_, subject_of(text), terms);
}

bool Configuration::add_peer_key(std::string_view text) {
  Fields in(text);
  const Ipv4Address peer = in.host();
  // Until `set_ike_address` has succeeded the optional is empty and equals no host, so the key is
  // refused.
  in.require(in.host() == ike_address_);
  // The peer gets a copy: attributes set on the proposal later do not reach it.
  IkeTerms terms = in.defined_in(ike_proposals_);
  in.expect({"NOPFS", "PSK"});
  // The key is all that is left of the text, commas included, and must not be empty.
  terms.key = join({base::as_bytes(in.rest())});
  return define(in, peer_keys_, peer, terms);
}

bool Configuration::delete_peer_key(std::string_view text) {
  const auto peer = Ipv4Address::parse(text);
  return peer && peer_keys_.erase(*peer) != 0;
}

bool Configuration::set_ah_transform(std::string_view text) {
  Fields in(text);
  const std::string name = in.word();
  in.expect({"AHMD5"});
  return define(in, transforms_, name, Transform::ah_md5);
}

bool Configuration::set_esp_transform(std::string_view text) {
  Fields in(text);
  const std::string name = in.word();
  const bool is_null = in.takes("ESPNULL");
  // ESP3DES is only looked for when ESPNULL was not there, so exactly one of them is consumed.
  in.require(is_null || in.takes("ESP3DES"));
  in.expect({"MD5"});
  return define(in, transforms_, name, is_null ? Transform::esp_null_md5 : Transform::esp_3des_md5);
}

bool Configuration::set_proposal(std::string_view text) {
  Fields in(text);
  const std::string name = in.word();
  const Transform transform = in.defined_in(transforms_);
  // A suite of one transform, with the default mode and lifetimes until `set_attributes` changes
  // them.
  return define(in, proposals_, name, {{transform}});
}

bool Configuration::set_attributes(std::string_view text) {
  Fields in(text);
  Suite proposal = in.defined_in(proposals_);
  while (in.more()) {
    if (in.takes("DHGROUP")) {
      in.group();  // It would serve forward secrecy, which no peer is set up with.
    } else if (in.takes("HARDLIFETIME")) {
      proposal.hard_lifetime = seconds(in.number<std::int32_t>());
    } else if (in.takes("SOFTLIFETIME")) {
      proposal.soft_lifetime = seconds(in.number<std::int32_t>());
    } else {
      in.expect({"ENCAP"});
      // Transport is assumed when the word is not TUNNEL, and the next line makes sure that it was
      // written.
      proposal.mode = in.takes("TUNNEL") ? Mode::tunnel : Mode::transport;
      in.require(proposal.mode == Mode::tunnel || in.takes("TRANSPORT"));
    }
  }
  // Checked after the loop because the lifetimes may come in either order, or only one of them may
  // be given and is then compared with the value already held.
  in.require(proposal.soft_lifetime < proposal.hard_lifetime);
  return define(in, proposals_, subject_of(text), proposal);
}

/// One proposal, or one for AH and then one for ESP with the same number.
bool Configuration::set_suite(std::string_view text) {
  Fields in(text);
  const std::string name = in.word();
  Suite suite = in.defined_in(proposals_);
  const auto number = in.number<std::uint8_t>();
  if (in.more()) {
    const Suite inner = in.defined_in(proposals_);
    const std::vector ah{Transform::ah_md5};
    // AH must come first and ESP second, under one number and in one mode. A third proposal would
    // stay unread, and `define` would refuse the text.
    in.require(in.number<std::uint8_t>() == number && suite.transforms == ah &&
               inner.transforms != ah && inner.mode == suite.mode);
    std::ranges::copy(inner.transforms, std::back_inserter(suite.transforms));
    // The suite lasts no longer than its shorter part: hard lifetimes of 3600 and 1800 with soft
    // ones of 3000 and 1500 give 1800 and 1500.
    suite.hard_lifetime = std::min(suite.hard_lifetime, inner.hard_lifetime);
    suite.soft_lifetime = std::min(suite.soft_lifetime, inner.soft_lifetime);
  }
  return define(in, suites_, name, suite);
}

bool Configuration::add_protection(std::string_view text, Mode mode) {
  Fields in(text);
  Terms terms = read_ends(in);
  in.expect({"PACKET", mode == Mode::tunnel ? "IKE" : "MANUAL"});
  terms.suite = in.defined_in(suites_);
  in.require(terms.suite.mode == mode);
  if (mode == Mode::tunnel) {
    // The tunnel's far end must be the peer itself, and the near end the address set for IKE. The
    // peer's key must already be there, which also keeps `at` below from throwing.
    in.require(in.host() == terms.peer && terms.local == ike_address_ &&
               peer_keys_.contains(terms.peer));
    if (in.done()) terms.ike = peer_keys_.at(terms.peer);
  }
  if (in.done()) table_->protect(terms);
  return in.done();
}

bool Configuration::add_bypass(std::string_view text) {
  Fields in(text);
  Selector selector = read_selector(in);
  if (!in.takes("NOTMIRRORED")) {
    in.expect({"MIRRORED"});
    // One selector serves both directions, since its ends are already sorted into local and
    // remote.
    selector.inbound = selector.outbound = true;
  }
  if (in.done()) table_->add_bypass(selector);
  return in.done();
}

bool Configuration::delete_policies(std::string_view text) {
  Fields in(text);
  const Terms ends = read_ends(in);
  in.expect({"MIRRORED"});
  if (!in.done()) return false;
  // Keys still waiting for this peer go too. Left behind, they would make `commit_manual_keys`
  // refuse the whole set for want of a policy.
  std::erase_if(manual_keys_, [&](const auto& entry) { return entry.second.peer == ends.peer; });
  return table_->remove(ends.peer, ends.local);
}

bool Configuration::add_manual_transport(std::string_view text) {
  Fields in(text);
  const std::string number = in.word();
  const Terms ends = read_ends(in);
  in.require(in.host() == ends.local);
  // Starts with no associations in either direction; using the number again discards keys already
  // given under it.
  return define(in, manual_keys_, number, {ends.peer});
}

bool Configuration::set_manual_key(std::string_view text,
                                   std::vector<Association> Bundle::*direction) {
  Fields in(text);
  ManualKeys keys = in.defined_in(manual_keys_);
  const auto spi = in.number<std::uint32_t>();
  in.expect({"ESPNULL", "AUTHALG", "MD5", "AUTHKEY"});
  Octets key(kMd5KeySize);
  in.require(base::from_hex(in.word(), key));
  // Replaces what the direction held, so the last text for a direction counts.
  keys.bundle.*direction = {{Transform::esp_null_md5, spi, key}};
  return define(in, manual_keys_, subject_of(text), keys);
}

bool Configuration::commit_manual_keys() {
  auto& peers = table_->peers();
  // Everything is checked before anything is handed out. A refusal therefore changes no peer and
  // keeps the definitions for another try.
  for (const auto& [number, keys] : manual_keys_) {
    const auto found = peers.find(keys.peer);
    if (found == peers.end() || keys.bundle.inbound.empty() || keys.bundle.outbound.empty()) {
      return false;
    }
    const Terms& terms = found->second.terms();
    // Manual keys fit only a policy without IKE whose suite is null ESP alone.
    if (terms.ike || terms.suite.transforms != std::vector{Transform::esp_null_md5}) return false;
  }
  // The exchange leaves `manual_keys_` empty, so a second commit does not install the same keys
  // again. The first loop has found each peer, so `at` succeeds.
  for (const auto& [number, keys] : std::exchange(manual_keys_, {})) {
    peers.at(keys.peer).set_manual_keys(keys.bundle);
  }
  return true;
}

}  // namespace host::net::ipsec
