// Kernel objects by id.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "port/status.h"

namespace host {

/// Sets the caller's errno, and returns ERROR.
inline int fail(port::Errno why) {
  port::errnoSet(why);
  return port::ERROR;
}

/// An id is a slot and the number of times that the slot was filled, so a stale one finds nothing.
/// Tables are never destroyed: when the program ends, tasks are still in the middle of using them.
template <class Id, class T>
class IdTable {
 public:
  static IdTable& instance() {
    static auto* const table = new IdTable;
    return *table;
  }

  /// Returns `Id::none` when the table is full.
  Id add(std::unique_ptr<T> object) {
    std::size_t index = 0;
    while (index < slots_.size() && slots_[index].object) ++index;
    if (index == kSlots) {
      fail(port::Errno::no_resources);
      return Id::none;
    }
    if (index == slots_.size()) slots_.emplace_back();
    Slot& slot = slots_[index];
    const std::size_t uses = static_cast<std::size_t>(slot.id) / kSlots % kUses + 1;
    slot = {static_cast<Id>(uses * kSlots + index), std::move(object)};
    return slot.id;
  }

  T* find(Id id) const {
    const std::size_t index = static_cast<std::size_t>(id) % kSlots;
    return index < slots_.size() && slots_[index].id == id ? slots_[index].object.get() : nullptr;
  }

  std::unique_ptr<T> remove(Id id) {
    return find(id) ? std::move(slots_[static_cast<std::size_t>(id) % kSlots].object) : nullptr;
  }

  /// OK, or ERROR for an id that names nothing.
  int destroy(Id id) { return remove(id) ? port::OK : fail(port::Errno::invalid_id); }

  /// The first object that satisfies `wanted`, or null.
  template <class Predicate>
  T* find_if(Predicate wanted) const {
    for (const Slot& slot : slots_) {
      if (slot.object && wanted(*slot.object)) return slot.object.get();
    }
    return nullptr;
  }

  template <class Visitor>
  void for_each(Visitor visit) const {
    for (const Slot& slot : slots_) {
      if (slot.object) visit(*slot.object);
    }
  }

  /// Takes every object out for good, as a power cut does. Each is kept, never used or destroyed,
  /// for a stack that will never run again may still point into it. Ids go on counting, so an id
  /// from before finds nothing.
  void drop_all() {
    for (Slot& slot : slots_) {
      if (slot.object) dropped_.push_back(std::move(slot.object));
    }
  }

  [[nodiscard]] std::size_t size() const {
    std::size_t count = 0;
    for_each([&](const T&) { ++count; });
    return count;
  }

 private:
  static constexpr std::size_t kSlots = 0x400;
  static constexpr std::size_t kUses = 0x100000;

  struct Slot {
    Id id = Id::none;
    std::unique_ptr<T> object;
  };

  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<T>> dropped_;
};

}  // namespace host
