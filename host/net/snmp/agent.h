// What the SNMP agent answers. It has no socket and no task: a datagram goes in, and one comes out.
#pragma once

#include <map>
#include <string>

#include "host/net/snmp/message.h"

namespace host::snmp {

class Agent {
 public:
  /// Returns false, and adds nothing, when one of the objects is there already.
  bool add_subtree(port::Oid root, std::span<const port::MibGroup> groups);

  void add_community(std::string_view name, port::SnmpAccess access);
  bool remove_community(std::string_view name, port::SnmpAccess access);

  /// Takes any bytes. The answer is empty, and none is due, unless they are a request from a known
  /// community.
  [[nodiscard]] Octets answer(base::Bytes datagram) const;

 private:
  struct Leaf {
    const port::MibGroup* group;
    const port::MibObject* object;
  };
  /// By the name of the object's one instance, which is the order of a walk.
  using Leaves = std::map<Name, Leaf>;

  struct Failure {
    port::SnmpError error;
    std::size_t position;  ///< Of the binding in the request, from 0.
  };

  /// The object that the name lies under, whichever instance it asks for; or the end.
  [[nodiscard]] Leaves::const_iterator object_of(const Name& name) const;
  /// Whether the name lies below a group that has objects to set.
  [[nodiscard]] bool is_in_writable_group(const Name& name) const;
  [[nodiscard]] Binding get(const Name& name) const;
  [[nodiscard]] Binding get_next(const Name& name) const;

  [[nodiscard]] Message answer_get(const Message& request) const;
  [[nodiscard]] Message answer_bulk(const Message& request) const;
  [[nodiscard]] Message answer_set(const Message& request, port::SnmpAccess access) const;

  [[nodiscard]] port::SnmpError test(const Binding& binding, port::MibWrite& write) const;
  [[nodiscard]] std::optional<Failure> commit(const Message& request,
                                              std::span<const port::MibWrite> writes) const;
  static Message refusal(const Message& request, Failure failure);

  Leaves leaves_;
  std::map<std::string, port::SnmpAccess, std::less<>> communities_;
};

}  // namespace host::snmp
