// The ticker's text.
#include "pform/application/signalling/spot_news.h"

#include <optional>

#include "base/text.h"
#include "pform/models/model.h"
#include "port/task.h"

namespace orv {
namespace {

/// In Korean: "Waiting for a message from the server. Please wait a moment."
constexpr std::string_view kWaiting =
    "\xBC\xAD\xB9\xF6\xB7\xCE\xBA\xCE\xC5\xCD\x20\xB8\xDE\xBC\xBC\xC1\xF6\xB8\xA6\x20\xB1"
    "\xE2\xB4\xD9\xB8\xAE\xB0\xED\x20\xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9\x2E\x20\xC0\xE1\xBD"
    "\xC3\xB8\xB8\x20\xB1\xE2\xB4\xD9\xB7\xC1\x20\xC1\xD6\xBD\xCA\xBD\xC3\xBF\xE4\x2E";

std::optional<base::FixedText<298>> news;

}  // namespace

std::string_view spot_news() {
  const port::PreemptionLock lock;
  if (!news) {
    news = base::FixedText<298>::format("[%s]", model().image_models);
    news->append(kWaiting);
  }
  return *news;
}

void set_spot_news(std::string_view text) {
  const port::PreemptionLock lock;
  news.emplace(text);
}

}  // namespace orv
