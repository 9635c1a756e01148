// Brings an image or a file into RAM, from the flash or from a server. Tasks only.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace orv {

enum class ImageSource { tftp = 1, flash = 5 };

/// What was loaded. It stays until the next load into the same record.
struct hwu_image_buf {
  std::vector<std::uint8_t> bytes;
};

struct RetrievalMethod {
  ImageSource source;
  std::string_view name;
};

/// Where the DSP image comes from.
constexpr RetrievalMethod hwu_get_retrieval_method() {
  return {ImageSource::flash, "flash"};
}

/// Says on the console what it loads. `flash` is the first DSP_SIZE bytes of the section DSP, and
/// fails when they do not lie in it; `tftp` is the file `name` of the server IPA_SVR.
bool hwu_retrieve_image(ImageSource source, hwu_image_buf& image, std::string_view name);

}  // namespace orv
