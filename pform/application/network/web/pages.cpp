// Which setting or gain stands behind each marker and each field.
#include "pform/application/network/web/pages.h"

#include <limits>
#include <span>

#include "pform/application/dsp/channel/gain_tables.h"
#include "pform/application/network/web/request.h"
#include "pform/bsp/env/environment.h"
#include "pform/bsp/own_address.h"

namespace orv {
namespace {

constexpr std::string_view kMarker = "UNKNOWN";

struct GainRow {
  const char* name;
  std::span<std::int32_t> gains;
};

/// In the order of the page's markers. The tone levels follow them.
constexpr GainRow kGainRows[] = {
    {"hs_tx_dg", {&HandSet_tx_dg, 1}},
    {"hs_tx_analog", dHandSet_AnalogTx_Gain_T},
    {"hs_tx_digital", dHandSet_Aer_tx_d_Gain_T},
    {"hs_rx_dg", {&HandSet_rx_dg, 1}},
    {"hs_rx_analog", HandSet_AnalogRx_Gain_T},
    {"hs_rx_digital", HandSet_Aer_rx_d_Gain_T},
    {"hs_rx_nlp_clipp", HandSet_Aer_nlp_clipp_T},
    {"hs_rx_nlp_clt", HandSet_Aer_nlp_clt_T},
    {"hs_rx_thresh", HandSet_Aer_rx_thresh_T},
    {"hf_tx_dg", {&Speaker_tx_dg, 1}},
    {"hf_tx_analog", Speaker_AnalogTx_Gain_T},
    {"hf_tx_digital", Speaker_Aer_tx_d_Gain_T},
    {"hf_rx_dg", {&Speaker_rx_dg, 1}},
    {"hf_rx_analog", Speaker_AnalogRx_Gain_T},
    {"hf_rx_digital", Speaker_Aer_rx_d_Gain_T},
    {"hf_rx_nlp_clipp", Speaker_Aer_nlp_clipp_T},
    {"hf_rx_nlp_clt", Speaker_Aer_nlp_clt_T},
    {"hf_rx_thresh", Speaker_Aer_rx_thresh_T},
};

void write_escaped(base::ByteWriter& out, std::string_view text) {
  constexpr std::string_view kSpecial = "&<>\"'";
  constexpr std::array kEntities{"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"};
  for (const char c : text) {
    const std::size_t special = kSpecial.find(c);
    out.text(special == std::string_view::npos ? std::string_view(&c, 1) : kEntities[special]);
  }
}

/// Writes the page up to its next marker and then the value, and takes both off `page`.
void sendHTML_partial(base::ByteWriter& out, std::string_view& page, std::string_view value) {
  const std::size_t marker = page.find(kMarker);
  if (marker == std::string_view::npos) return;
  out.text(page.substr(0, marker));
  write_escaped(out, value);
  page.remove_prefix(marker + kMarker.size());
}

base::FixedText<17> mac_address_text() {
  const auto [a, b, c, d, e, f] = hwu_get_mac_address().bytes;
  return base::FixedText<17>::format("%02x-%02x-%02x-%02x-%02x-%02x", a, b, c, d, e, f);
}

/// The fields of a table are numbered from 01. A value stops at the ends of `Word`, the DSP's type.
template <class Word, class Entry>
void apply_row(std::string_view form, const char* name, std::span<Entry> row) {
  using Name = base::FixedText<31>;
  using Limits = std::numeric_limits<Word>;
  for (unsigned step = 0; step < row.size(); ++step) {
    const Name field = row.size() == 1 ? Name(name) : Name::format("%s_%02u", name, step + 1);
    const std::optional<FormValue> value = form_value(form, field);
    if (!value || base::equal_ignoring_case(*value, kVoidValue)) continue;
    const auto number = base::leading_number<std::int64_t>(*value);
    row[step] = static_cast<Entry>(std::clamp<std::int64_t>(number, Limits::min(), Limits::max()));
  }
}

}  // namespace

void changeHTML_index(base::ByteWriter& out, std::string_view page) {
  for (const char* const key : {"SYSTEM_IP", "PHONE_ID"})
    sendHTML_partial(out, page, env_text(key));
  sendHTML_partial(out, page, mac_address_text());
  for (const char* const key : {"NETWORK_MODE", "IPA", "SUBNET_MASK", "IPA_GATEWAY", "ADSL_ID"}) {
    sendHTML_partial(out, page, env_text(key));
  }
  out.text(page);
}

void changeHTML_gain(base::ByteWriter& out, std::string_view page) {
  const auto show = [&](int value) {
    sendHTML_partial(out, page, base::FixedText<11>::format("%d", value));
  };
  for (const GainRow& row : kGainRows) std::ranges::for_each(row.gains, show);
  std::ranges::for_each(hf_tone_level, show);
  out.text(page);
}

void POST_gain(std::string_view form) {
  for (const GainRow& row : kGainRows) apply_row<std::int16_t>(form, row.name, row.gains);
  apply_row<std::uint16_t, std::uint16_t>(form, "tone_level", hf_tone_level);
}

}  // namespace orv
