// Turns the chain of images in the DSP's flash section into descriptors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string_view>

#include "base/bytes.h"
#include "pform/application/dsp/loader/capabilities.h"

namespace orv {

/// An array on the heap, whose allocation can fail without ending the program.
template <class T>
class HeapArray {
 public:
  [[nodiscard]] bool allocate(std::size_t count) {
    items_.reset(new (std::nothrow) T[count]());
    count_ = items_ ? count : 0;
    return items_ != nullptr;
  }
  [[nodiscard]] std::span<T> items() const { return {items_.get(), items_ ? count_ : 0}; }

 private:
  std::unique_ptr<T[]> items_;
  std::size_t count_ = 0;
};

/// A block of DSP code. Id 0 is an image's core.
struct dspld_overlay_desc {
  std::uint32_t id = 0;
  std::uint32_t format = 0;
  std::uint32_t offset = 0;  ///< Of the data, from the start of the converted bytes.
  base::Bytes data;
};

using dspld_overlay_list = HeapArray<dspld_overlay_desc>;
using dspld_codec_list = HeapArray<dspld_codec_desc>;

/// It points into the converted bytes, which must outlive it.
struct dspld_image_desc {
  std::uint32_t id = 0;
  /// Without data when the image has no core. Otherwise it is raw, or every section of it lies
  /// inside the block and inside the DSP's address space.
  dspld_overlay_desc core;
  dspld_overlay_list overlays;
  dspld_codec_list codecs;
  dspld_capability_page capabilities;
  base::Bytes micro_capabilities;  ///< Its length is not recorded: this is all that follows it.
  std::string_view text = "(none)";
};

using dspld_images = HeapArray<dspld_image_desc>;

/// Returns 1; or says why not, leaves the list empty and returns 0. The addresses in its messages
/// are offsets into `code`.
int dspld_convert_images(dspld_images& list, base::Bytes code);

/// Describe images on the debug console: level 1 a line each, 2 every field, 3 the sections, 4
/// their data.
void dspi_display_image(const dspld_image_desc& image, int level);
void dspi_display_images(const dspld_images& list, int level);

}  // namespace orv
