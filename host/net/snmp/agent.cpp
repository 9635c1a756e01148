// GET, GET-NEXT, GET-BULK and SET, as RFC 3416 has them, and for version 1 as RFC 3584 does.
#include "host/net/snmp/agent.h"

#include <algorithm>

namespace host::snmp {
namespace {

using port::SnmpError;

/// The name of the group that holds an instance of one of its objects.
std::span<const std::uint32_t> group_of(const Name& instance) {
  constexpr std::size_t kObjectAndInstance = 2;
  return std::span(instance).first(instance.size() - kObjectAndInstance);
}

Binding absent(const Name& name, Absence why) {
  return {name, encode_element(static_cast<std::uint8_t>(why))};
}

bool is_absent(const Binding& binding) {
  return binding.value.front() >= static_cast<std::uint8_t>(Absence::noSuchObject);
}

Binding present(const Name& name, const port::MibObject& object) {
  return {name, encode_value(object.type, object.get())};
}

Message response_to(const Message& request, std::vector<Binding> bindings = {}) {
  return {.version = request.version,
          .community = request.community,
          .type = PduType::response,
          .request_id = request.request_id,
          .bindings = std::move(bindings)};
}

bool fits(const Message& message) {
  return encode(message).size() <= kLargestMessage;
}

Message too_big(const Message& request) {
  Message response = response_to(request);
  response.error_status = static_cast<int>(SnmpError::tooBig);
  if (request.version == Version::v1) response.bindings = request.bindings;
  return response;
}

SnmpError in_version_1(SnmpError error) {
  switch (error) {
    case SnmpError::wrongType:
    case SnmpError::wrongLength:
    case SnmpError::wrongValue:
      return SnmpError::badValue;
    case SnmpError::noAccess:
    case SnmpError::notWritable:
      return SnmpError::noSuchName;
    case SnmpError::commitFailed:
      return SnmpError::genErr;
    default:
      return error;
  }
}

}  // namespace

bool Agent::add_subtree(port::Oid root, std::span<const port::MibGroup> groups) {
  Leaves grown = leaves_;
  for (const port::MibGroup& group : groups) {
    for (const port::MibObject& object : group.objects) {
      Name name(root.begin(), root.end());
      name.insert(name.end(), {group.number, object.number, 0});
      if (!grown.emplace(std::move(name), Leaf{&group, &object}).second) return false;
    }
  }
  leaves_.merge(grown);
  return true;
}

void Agent::add_community(std::string_view name, port::SnmpAccess access) {
  communities_.insert_or_assign(std::string(name), access);
}

bool Agent::remove_community(std::string_view name, port::SnmpAccess access) {
  const auto community = communities_.find(name);
  if (community == communities_.end() || community->second != access) return false;
  communities_.erase(community);
  return true;
}

Octets Agent::answer(base::Bytes datagram) const {
  const auto request = datagram.size() <= kLargestMessage ? decode(datagram) : std::nullopt;
  if (!request) return {};
  const auto community = communities_.find(request->community);
  if (community == communities_.end()) return {};

  Message response;
  if (request->type == PduType::get || request->type == PduType::get_next) {
    response = answer_get(*request);
  } else if (request->type == PduType::get_bulk && request->version == Version::v2c) {
    response = answer_bulk(*request);
  } else if (request->type == PduType::set) {
    response = answer_set(*request, community->second);
  } else {
    return {};
  }
  return encode(fits(response) ? response : too_big(*request));
}

Agent::Leaves::const_iterator Agent::object_of(const Name& name) const {
  return std::ranges::find_if(leaves_, [&](const Leaves::value_type& leaf) {
    const auto object = std::span(leaf.first).first(leaf.first.size() - 1);
    return std::ranges::mismatch(object, name).in1 == object.end();
  });
}

Binding Agent::get(const Name& name) const {
  const auto leaf = object_of(name);
  if (leaf == leaves_.end()) return absent(name, Absence::noSuchObject);
  if (leaf->first != name) return absent(name, Absence::noSuchInstance);
  return present(name, *leaf->second.object);
}

Binding Agent::get_next(const Name& name) const {
  const auto leaf = leaves_.upper_bound(name);
  if (leaf == leaves_.end()) return absent(name, Absence::endOfMibView);
  return present(leaf->first, *leaf->second.object);
}

Message Agent::answer_get(const Message& request) const {
  std::vector<Binding> found;
  for (const Binding& asked : request.bindings) {
    found.push_back(request.type == PduType::get ? get(asked.name) : get_next(asked.name));
    if (request.version == Version::v1 && is_absent(found.back())) {
      return refusal(request, {SnmpError::noSuchName, found.size() - 1});
    }
  }
  return response_to(request, std::move(found));
}

/// The answer ends where the message is full, or after a round in which every column has ended.
Message Agent::answer_bulk(const Message& request) const {
  const int asked = static_cast<int>(request.bindings.size());
  std::vector<Binding> row = request.bindings;
  const std::span singles = std::span(row).first(std::clamp(request.error_status, 0, asked));
  const std::span columns = std::span(row).subspan(singles.size());

  Message response = response_to(request);
  const auto advance = [&](Binding& binding) {
    binding = get_next(binding.name);
    response.bindings.push_back(binding);
    if (fits(response)) return true;
    response.bindings.pop_back();
    return false;
  };
  if (!std::ranges::all_of(singles, advance)) return response;
  for (int round = 0; round < request.error_index; ++round) {
    if (!std::ranges::all_of(columns, advance) || std::ranges::all_of(columns, is_absent)) break;
  }
  return response;
}

/// The answer to a success is no longer than the request, so it always fits.
Message Agent::answer_set(const Message& request, port::SnmpAccess access) const {
  std::vector<port::MibWrite> writes(request.bindings.size());
  for (std::size_t position = 0; position < writes.size(); ++position) {
    const SnmpError error = access == port::SnmpAccess::read_write
                                ? test(request.bindings[position], writes[position])
                                : SnmpError::noAccess;
    if (error != SnmpError::noError) return refusal(request, {error, position});
  }
  const auto failure = commit(request, writes);
  return failure ? refusal(request, *failure) : response_to(request, request.bindings);
}

bool Agent::is_in_writable_group(const Name& name) const {
  return std::ranges::any_of(leaves_, [&](const Leaves::value_type& leaf) {
    const auto group = group_of(leaf.first);
    return leaf.second.group->set != nullptr && name.size() > group.size() &&
           std::ranges::equal(group, std::span(name).first(group.size()));
  });
}

SnmpError Agent::test(const Binding& binding, port::MibWrite& write) const {
  const auto leaf = object_of(binding.name);
  // A group that can be written judges every name below it, and knows none but its objects.
  if (leaf == leaves_.end()) {
    return is_in_writable_group(binding.name) ? SnmpError::genErr : SnmpError::notWritable;
  }
  if (leaf->second.object->test == nullptr) return SnmpError::notWritable;
  if (leaf->first != binding.name) return SnmpError::noSuchName;
  write.object = leaf->second.object;
  const SnmpError error = decode_value(binding.value, write.object->type, write.value);
  return error == SnmpError::noError ? write.object->test(write.value) : error;
}

std::optional<Agent::Failure> Agent::commit(const Message& request,
                                            std::span<const port::MibWrite> writes) const {
  struct Share {
    const port::MibGroup* group = nullptr;
    std::vector<port::MibWrite> writes;
    std::vector<std::size_t> positions;
  };
  std::map<Name, Share> shares;
  for (std::size_t position = 0; position < writes.size(); ++position) {
    const Name& name = request.bindings[position].name;
    const auto group = group_of(name);
    Share& share = shares[Name(group.begin(), group.end())];
    share.group = leaves_.at(name).group;
    share.writes.push_back(writes[position]);
    share.positions.push_back(position);
  }
  for (const auto& [name, share] : shares) {
    const std::size_t stored = share.group->set(share.writes);
    if (stored < share.writes.size()) {
      return Failure{SnmpError::commitFailed, share.positions[stored]};
    }
  }
  return std::nullopt;
}

Message Agent::refusal(const Message& request, Failure failure) {
  Message response = response_to(request, request.bindings);
  const bool is_old = request.version == Version::v1;
  response.error_status = static_cast<int>(is_old ? in_version_1(failure.error) : failure.error);
  response.error_index = static_cast<int>(failure.position + 1);
  return response;
}

}  // namespace host::snmp
