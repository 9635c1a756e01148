// The operating system's shell, and how a module offers it routines and variables:
//
//     SHELL_ROUTINE(sys_setenv);
//     SHELL_VARIABLE(MXCmdEcho);
//
// A routine may take integers, enumerations and texts (`const char*` or `std::string_view`). A
// number that was not typed is 0. A text must be typed, unless its parameter is a
// `std::optional<std::string_view>`. A call that does not fit is refused before the routine runs.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace port {

/// An argument or a result. The text of an argument is followed by a NUL.
struct ShellValue {
  std::int64_t number = 0;
  std::optional<std::string_view> text = std::nullopt;
};

/// A routine or a variable that the shell can reach. Constructing one, before the start, adds it.
struct ShellSymbol {
  enum class Kind { routine, variable };
  /// Calls the routine, or reads the variable after storing an argument, if there is one.
  /// Returns nothing when the arguments do not fit.
  using Invoke = std::optional<ShellValue> (*)(std::span<const ShellValue> arguments);

  ShellSymbol(const char* symbol_name, Kind symbol_kind, Invoke invoker) noexcept
      : name(symbol_name), kind(symbol_kind), invoke(invoker), next(std::exchange(first, this)) {}
  ShellSymbol(const ShellSymbol&) = delete;
  ShellSymbol& operator=(const ShellSymbol&) = delete;

  const char* name;
  Kind kind;
  Invoke invoke;
  const ShellSymbol* next;

  static inline const ShellSymbol* first = nullptr;
};

/// Starts "tShell".
int shellInit(std::size_t stack_bytes);

/// The flags that the boot loader started the system with.
std::uint32_t sysBootFlags();
inline constexpr std::uint32_t kBootFlagNoLogin = 0x20;

/// Makes the shell ask for this login first. `password_hash` is in the form that `crypt` writes.
void shellLoginInstall(std::string_view user, std::string_view password_hash);

/// Calls the routine that the shell lists at `address`. Returns nothing when there is none there,
/// or when it takes a text. Arguments that it has no parameter for are dropped.
std::optional<std::int64_t> shellCallAddress(std::uint32_t address,
                                             std::span<const std::uint32_t> arguments);

namespace shell_detail {

template <class T>
concept Number = std::integral<T> || std::is_enum_v<T>;

/// Something other than a pointer that may hold a value, such as a `std::optional`.
template <class T>
concept Optional = !std::is_pointer_v<T> && requires(const T& value) {
  static_cast<bool>(value);
  *value;
};

template <class T>
bool unpack(std::span<const ShellValue> arguments, std::size_t index, T& out) {
  const ShellValue given = index < arguments.size() ? arguments[index] : ShellValue{};
  if constexpr (Number<T>) {
    out = static_cast<T>(given.number);
    return !given.text;
  } else if constexpr (std::same_as<T, std::optional<std::string_view>>) {
    out = given.text;
    return given.number == 0;
  } else if constexpr (std::same_as<T, const char*>) {
    if (given.text) out = given.text->data();
    return given.text.has_value();
  } else {
    static_assert(std::same_as<T, std::string_view>, "the shell passes only numbers and texts");
    if (given.text) out = *given.text;
    return given.text.has_value();
  }
}

/// A text that is returned by value, kept until the next such result.
template <class T>
inline T kept_result{};

template <class T>
ShellValue pack(const T& value) {
  if constexpr (Number<T>) {
    return {static_cast<std::int64_t>(value)};
  } else if constexpr (Optional<T>) {
    return value ? pack(*value) : ShellValue{};
  } else if constexpr (std::is_pointer_v<T>) {
    return value ? ShellValue{0, std::string_view(value)} : ShellValue{};
  } else {
    kept_result<T> = value;
    return {0, std::string_view(kept_result<T>)};
  }
}

template <class Result, class... Parameters>
std::optional<ShellValue> call(Result (*routine)(Parameters...),
                               std::span<const ShellValue> arguments) {
  std::tuple<std::remove_cvref_t<Parameters>...> values;
  const auto unpack_all = [&](auto&... value) {
    [[maybe_unused]] std::size_t index = 0;
    return (unpack(arguments, index++, value) && ...);
  };
  if (arguments.size() > sizeof...(Parameters) || !std::apply(unpack_all, values)) return {};
  if constexpr (std::is_void_v<Result>) {
    std::apply(routine, values);
    return ShellValue{};
  } else {
    return pack(std::apply(routine, values));
  }
}

template <Number T>
std::optional<ShellValue> access(T& variable, std::span<const ShellValue> arguments) {
  if (arguments.empty()) return pack(variable);
  T value{};
  if (arguments.size() > 1 || !unpack(arguments, 0, value)) return {};
  return pack(variable = value);
}

}  // namespace shell_detail
}  // namespace port

/// Offers `function` under another name, where the routine itself takes what cannot be typed.
#define SHELL_ROUTINE_AS(name, function)                           \
  static const ::port::ShellSymbol shell_symbol_##name(            \
      #name, ::port::ShellSymbol::Kind::routine,                   \
      [](std::span<const ::port::ShellValue> arguments) {          \
        return ::port::shell_detail::call(+(function), arguments); \
      })

#define SHELL_ROUTINE(name) SHELL_ROUTINE_AS(name, name)

#define SHELL_VARIABLE(name)                                  \
  static const ::port::ShellSymbol shell_symbol_##name(       \
      #name, ::port::ShellSymbol::Kind::variable,             \
      [](std::span<const ::port::ShellValue> arguments) {     \
        return ::port::shell_detail::access(name, arguments); \
      })
