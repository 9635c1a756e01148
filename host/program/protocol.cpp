// Requests from JSON, and replies and events as JSON.
#include "host/program/protocol.h"

#include <array>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "base/hex.h"

namespace host::protocol {
namespace {

using Json = nlohmann::json;

// In the order of their enumerations.
constexpr std::array kPortNames = {"lan", "pc"};
constexpr std::array kFaultNames = {"power-cut", "flash-stuck", "dsp-hang", "dsp-dead",
                                    "flash-worn"};
constexpr std::array kCauseNames = {"chip", "watchdog", "power"};

// The limit is in bytes, so the longest "hex" text has 131070 digits.
constexpr std::size_t kLongestFrame = 65535;

// The message names the field and what it takes, such as "port" must be lan or pc. The callers
// below rely on this never returning: they use the value right after the check.
[[noreturn]] void refuse(const char* field, const std::string& wanted) {
  throw Refusal('"' + std::string(field) + "\" must be " + wanted);
}

// A missing field and one of another type get the same refusal. The result refers into `request`
// and must not outlive it.
const std::string& text(const Json& request, const char* field) {
  const auto value = request.find(field);
  if (value == request.end() || !value->is_string()) refuse(field, "a text");
  return value->get_ref<const std::string&>();
}

bool flag(const Json& request, const char* field) {
  const auto value = request.find(field);
  if (value == request.end() || !value->is_boolean()) refuse(field, "true or false");
  return value->get<bool>();
}

// The parser stores only whole numbers without a minus sign as unsigned, so -1 and 5.0 are
// refused, as is 4294967296. The range is checked in 64 bits, before the value is narrowed.
std::uint32_t count(const Json& request, const char* field) {
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint32_t>::max();
  const auto value = request.find(field);
  if (value == request.end() || !value->is_number_unsigned() ||
      value->get<std::uint64_t>() > kMost) {
    refuse(field, "a whole number from 0 to " + std::to_string(kMost));
  }
  return value->get<std::uint32_t>();
}

// The place of the text in `names` becomes the enumerator's value: "pc" is at 1 in `kPortNames`
// and gives `EthernetPort` 1. A list in another order than its enumeration would pick the wrong
// choice without any error.
template <class Choice>
Choice choice(const Json& request, const char* field, std::span<const char* const> names) {
  const auto found = std::ranges::find(names, text(request, field));
  if (found != names.end()) return static_cast<Choice>(found - names.begin());
  std::string all;
  for (const char* name : names) all += (all.empty() ? "" : " or ") + std::string(name);
  refuse(field, all);
}

EthernetPort port_of(const Json& request) {
  return choice<EthernetPort>(request, "port", kPortNames);
}

// "ms" is required. "until" has one legal value, so its presence alone sets the flag once the text
// is checked. "peek" may be left out, but when given it must be true or false.
Run run(const Json& request) {
  const bool until_event = request.contains("until");
  if (until_event && text(request, "until") != "event") refuse("until", "event");
  return {std::chrono::milliseconds(count(request, "ms")), until_event,
          request.contains("peek") && flag(request, "peek")};
}

Frame frame(const Json& request) {
  const std::string& hex = text(request, "hex");
  // Checked before the buffer is allocated, so that an overlong text costs no second block of
  // memory.
  if (hex.size() / 2 > kLongestFrame) refuse("hex", "no longer than 64 KB");
  Frame frame{port_of(request), std::vector<std::uint8_t>(hex.size() / 2)};
  if (!base::from_hex(hex, frame.bytes)) refuse("hex", "pairs of hexadecimal digits");
  return frame;
}

// Without "hold" no key is held, but a name that is not known is refused rather than taken as
// none.
Power power(const Json& request) {
  if (!request.contains("hold")) return {BootKey::none};
  const auto key = boot_key_named(text(request, "hold"));
  if (!key) refuse("hold", "diagnose or setup or linktest");
  return {*key};
}

// A field that belongs to another kind of fault is refused, not ignored. A power cut must give
// "after" and a worn word must give "at", since `count` refuses a missing field; where a field
// does not apply, its value is 0.
Fault fault(const Json& request) {
  const auto kind = choice<Fault::Kind>(request, "kind", kFaultNames);
  if (kind != Fault::Kind::power_cut && request.contains("after")) {
    throw Refusal(R"(only a power cut has "after")");
  }
  if (kind != Fault::Kind::flash_worn && request.contains("at")) {
    throw Refusal(R"(only a worn flash word has "at")");
  }
  return {kind, kind == Fault::Kind::power_cut ? count(request, "after") : 0,
          kind == Fault::Kind::flash_worn ? count(request, "at") : 0};
}

/// The fields that each request may have besides "do".
struct Fields {
  std::string_view verb;
  // Shorter rows are filled up with empty names, which `refuse_unknown_fields` must not take for a
  // field.
  std::array<std::string_view, 3> names;
};
// A new request needs a row here as well as a branch in `parse_request`; without the row it is
// refused as unknown.
constexpr Fields kFields[] = {
    {"run", {"ms", "until", "peek"}},
    {"frame", {"port", "hex"}},
    {"key", {"name", "down"}},
    {"hook", {"lifted"}},
    {"link", {"port", "up"}},
    {"console", {"text"}},
    {"power", {"hold"}},
    {"fault", {"kind", "after", "at"}},
    {"quit", {}},
};

[[noreturn]] void refuse_field(const std::string& verb, const std::string& name) {
  throw Refusal(R"(a ")" + verb + R"(" request has no field ")" + name + '"');
}

// Refuses a misspelt optional field, such as "peak" for "peek", which would otherwise be dropped
// in silence. The values are left to the function that reads each request.
void refuse_unknown_fields(const Json& request, const std::string& verb) {
  const auto* const row = std::ranges::find(kFields, verb, &Fields::verb);
  if (row == std::end(kFields)) throw Refusal("there is no request \"" + verb + '"');
  for (const auto& [name, value] : request.items()) {
    const bool known =
        name == "do" || (!name.empty() && std::ranges::find(row->names, name) != row->names.end());
    if (!known) refuse_field(verb, name);
  }
}

/// Nothing for a line that is not one JSON object, or that gives a field twice.
std::optional<Json> object_of(std::string_view line) {
  // The JSON parser takes a zero byte for the end of its input, so whatever followed one would go
  // unnoticed.
  if (line.find('\0') != std::string_view::npos) return std::nullopt;
  std::set<std::string, std::less<>> names;
  bool repeats = false;
  // The parser keeps just one value of a repeated key, so repeats have to be caught while it
  // reads. Depth 1 is the outermost object; keys nested deeper are not compared.
  const auto note_names = [&](int depth, Json::parse_event_t event, Json& parsed) {
    if (depth == 1 && event == Json::parse_event_t::key) {
      // The insertion stands first so that it happens for every key, and one repeat is remembered
      // to the end.
      repeats = !names.insert(parsed.get<std::string>()).second || repeats;
    }
    return true;
  };
  // With exceptions off, a syntax error yields a discarded value, which is not an object and so
  // fails the next test.
  Json request = Json::parse(line, note_names, false);
  if (!request.is_object() || repeats) return std::nullopt;
  return request;
}

/// Bytes that are not UTF-8 become U+FFFD.
std::string quoted(std::string_view text) {
  // Line breaks in the text are escaped and no indentation is added, so the result stays on one
  // line, as the protocol needs. The default error handler would throw on bytes that are not
  // UTF-8.
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Rounds down, so 12.9 ms is written as 12.
std::string whole_ms(Time time) {
  return std::to_string(std::chrono::floor<std::chrono::milliseconds>(time).count());
}

// `fields` must be finished JSON members and not empty, because a comma always goes before it. A
// lamp gives {"event":"lamp","ms":12,"name":"a","colour":1} and a line break.
std::string event(const char* kind, const std::string& fields) {
  return R"({"event":")" + std::string(kind) + R"(","ms":)" + whole_ms(now()) + ',' + fields +
         "}\n";
}

/// The lab writes each frame in this one form, many times a second, so that form is read without
/// building a JSON document. Any other spelling of a frame takes the general road.
std::optional<Frame> plain_frame(std::string_view line) {
  constexpr std::string_view kBegin = R"({"do":"frame","port":")";
  constexpr std::string_view kMiddle = R"(","hex":")";
  constexpr std::string_view kEnd = R"("})";
  // The order of the fields and the absence of spaces matter here: one space after a colon already
  // sends the line to `object_of`.
  if (!line.starts_with(kBegin) || !line.ends_with(kEnd)) return std::nullopt;
  line = line.substr(kBegin.size(), line.size() - kBegin.size() - kEnd.size());
  const std::size_t middle = line.find(kMiddle);
  if (middle == std::string_view::npos) return std::nullopt;
  const auto* const port = std::ranges::find(kPortNames, line.substr(0, middle));
  const std::string_view hex = line.substr(middle + kMiddle.size());
  // Nothing is refused in this function. A wrong port or length goes on to the general road, which
  // finds the same mistake and words the refusal.
  if (port == kPortNames.end() || hex.size() % 2 != 0 || hex.size() / 2 > kLongestFrame) {
    return std::nullopt;
  }
  Frame frame{static_cast<EthernetPort>(port - kPortNames.begin()),
              std::vector<std::uint8_t>(hex.size() / 2)};
  if (!base::from_hex(hex, frame.bytes)) return std::nullopt;
  return frame;
}

}  // namespace

Request parse_request(std::string_view line) {
  // The move spares a copy of the frame's bytes into the variant.
  if (auto plain = plain_frame(line)) return std::move(*plain);
  const std::optional<Json> parsed = object_of(line);
  if (!parsed) throw Refusal("a request is one JSON object on one line, each field once");
  const Json& request = *parsed;
  // `verb` refers into `parsed`, which lives until the request has been built.
  const std::string& verb = text(request, "do");
  // Comes before the values are read, so an unknown field is reported ahead of a wrong value.
  refuse_unknown_fields(request, verb);
  if (verb == "run") return run(request);
  if (verb == "frame") return frame(request);
  if (verb == "key") return Key{text(request, "name"), flag(request, "down")};
  if (verb == "hook") return Hook{flag(request, "lifted")};
  if (verb == "link") return Link{port_of(request), flag(request, "up")};
  if (verb == "console") return Console{text(request, "text")};
  if (verb == "power") return power(request);
  if (verb == "fault") return fault(request);
  if (verb == "quit") return Quit{};
  // Reached only by a verb that has a row in `kFields` but no branch above.
  throw Refusal("there is no request \"" + verb + '"');
}

// "next" is left out when no time is given: {"ok":true,"ms":12} as against
// {"ok":true,"ms":12,"next":20}.
std::string ok_reply(std::optional<Time> next_activity) {
  const std::string next = next_activity ? R"(,"next":)" + whole_ms(*next_activity) : "";
  return R"({"ok":true,"ms":)" + whole_ms(now()) + next + "}\n";
}

std::string error_reply(std::string_view why) {
  return R"({"error":)" + quoted(why) + "}\n";
}

// Each text is quoted by itself, so a UTF-8 character split between two calls shows up as
// replacement characters.
std::string console_event(std::string_view text) {
  return event("console", R"("text":)" + quoted(text));
}

std::string frame_event(EthernetPort port, base::Bytes frame) {
  // Two digits for each byte; the text gets its full size first because `to_hex` fills it in
  // place.
  std::string hex(2 * frame.size(), '\0');
  base::to_hex(frame, hex);
  const std::string name = kPortNames.at(static_cast<std::size_t>(port));
  return event("frame", R"("port":")" + name + R"(","hex":")" + hex + '"');
}

std::string lcd_event(std::span<const std::string> lines) {
  std::string list;
  // Even an empty line adds its two quotation marks, so `list` is empty only before the first one,
  // and no comma leads.
  for (const std::string_view line : lines) list += (list.empty() ? "" : ",") + quoted(line);
  return event("lcd", R"("lines":[)" + list + ']');
}

std::string lamp_event(std::string_view name, int colour) {
  return event("lamp", R"("name":)" + quoted(name) + R"(,"colour":)" + std::to_string(colour));
}

std::string reset_event(ResetCause cause) {
  // Here the enumerator is the index, the reverse of `choice`. A cause without a name makes `at`
  // throw.
  const std::string_view name = kCauseNames.at(static_cast<std::size_t>(cause));
  return event("reset", R"("cause":)" + quoted(name));
}

}  // namespace host::protocol
