// The key matrix, behind the keypad controller and on the GPIO lines that share its pins.
#pragma once

#include <array>
#include <string_view>

#include "host/board/board.h"
#include "host/board/bus.h"

namespace host {

/// The rows are on GPIO 8 up and bits 0 up of the drive register; the columns are on GPIO 16 up
/// and bits 8 up of the input register. A key that is down joins its row to its column.
class Keypad : RegisterBlock {
 public:
  static constexpr port::Address kBase = 0xA8612200;
  static constexpr std::uint32_t kControl = 0;
  static constexpr std::uint32_t kDebounce = 4;
  static constexpr std::uint32_t kInput = 8;
  static constexpr std::uint32_t kDrive = 12;

  static constexpr std::size_t kRows = 7;
  static constexpr std::size_t kColumns = 8;

  explicit Keypad(BoardKind kind);
  ~Keypad();
  Keypad(const Keypad&) = delete;
  Keypad& operator=(const Keypad&) = delete;

  /// Returns false when the board has no key with that cap.
  bool set_key(std::string_view cap, bool down);
  /// The key is let go when the controller leaves its reset.
  void hold(BootKey key);

 private:
  std::optional<std::uint32_t> read_register(std::uint32_t offset) override;
  bool write_register(std::uint32_t offset, std::uint32_t value) override;
  /// The columns that a key joins to one of these rows, each as a bit.
  [[nodiscard]] unsigned columns_on(unsigned rows) const;
  void pull_gpio_columns() const;

  BoardKind kind_;
  /// For each row, the columns whose key is down.
  std::array<unsigned, kRows> down_{};
  std::string_view held_;
  /// In the order of their addresses.
  std::array<std::uint32_t, 4> registers_{};
};

}  // namespace host
