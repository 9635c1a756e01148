// Reads and writes boot lines.
#include "port/boot_line.h"

#include <algorithm>

namespace port {
namespace {

struct NamedField {
  std::string_view key;
  BootParams::Field BootParams::*field;
};

constexpr NamedField kFields[] = {
    {"h", &BootParams::host_address}, {"e", &BootParams::address},   {"g", &BootParams::gateway},
    {"u", &BootParams::user},         {"pw", &BootParams::password}, {"f", &BootParams::flags},
    {"tn", &BootParams::target_name}, {"o", &BootParams::other},
};

/// Reads "device(unit,processor)host:file".
std::optional<BootParams> read_head(std::string_view head) {
  if (head.find(')') == std::string_view::npos) return std::nullopt;
  BootParams params;
  params.device = base::take_field(head, '(');
  const auto unit = base::parse_number<int>(base::take_field(head, ','));
  const auto processor = base::parse_number<int>(base::take_field(head, ')'));
  if (params.device.empty() || !unit || !processor) return std::nullopt;
  params.unit = *unit;
  params.processor = *processor;
  params.host_name = base::take_field(head, ':');
  params.file = head;
  return params;
}

}  // namespace

std::optional<BootParams> bootStringToStruct(std::string_view line) {
  line = base::trim(line);
  std::optional<BootParams> params = read_head(base::take_field(line, ' '));
  while (params && !(line = base::trim(line)).empty()) {
    std::string_view word = base::take_field(line, ' ');
    const auto* const named =
        std::ranges::find(kFields, base::take_field(word, '='), &NamedField::key);
    if (named == std::end(kFields)) return std::nullopt;
    *params.*named->field = word;
  }
  return params;
}

BootLine bootStructToString(const BootParams& params) {
  BootLine line = BootLine::format("%s(%d,%d)%s:%s", params.device.c_str(), params.unit,
                                   params.processor, params.host_name.c_str(), params.file.c_str());
  for (const auto& [key, field] : kFields) {
    if ((params.*field).empty()) continue;
    line.push_back(' ');
    line.append(key);
    line.push_back('=');
    line.append(params.*field);
  }
  return line;
}

}  // namespace port
