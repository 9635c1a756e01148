// The boot loader: what a new telephone's flash holds, and what happens before the firmware starts.
#include "host/loader/boot_loader.h"

#include <algorithm>
#include <utility>

#include "base/address.h"
#include "host/board/chip.h"
#include "host/board/nor_flash.h"
#include "host/dsp/factory_image.h"
#include "host/loader/flash_layout.h"
#include "host/loader/image_format.h"
#include "host/loader/settings.h"
#include "port/random.h"

namespace host {
namespace {

constexpr const char* kFactoryVersion = "0100";
constexpr const char* kFactoryDate = "2008-01-15";
constexpr std::size_t kFactoryApplicationSize = 0x1000;

/// This program is the loader and the application, so their sections hold only a repeated label.
void fill_with_label(base::MutableBytes bytes, std::string_view label) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(label[i % label.size()]);
  }
}

/// Locally administered, and different for each telephone so that several can share a LAN.
base::MacAddress new_mac_address() {
  base::MacAddress address{{0x02, 0xE0, 0xA6}};
  port::random_bytes(std::span(address.bytes).last(3));
  return address;
}

/// A DSP image begins with its header, which gives its length.
std::size_t dsp_image_size(base::MutableBytes flash) {
  base::ByteReader reader(kDspSection.in(flash));
  const std::uint32_t length = ImageHeader::read(reader).code_length;
  return length <= kDspSection.size ? length : 0;
}

void add_factory_settings(base::MutableBytes flash, std::string_view image_name) {
  Settings settings(flash);
  settings.compact();
  const auto add = [&settings](const std::string& name, std::string_view value) {
    if (!settings.get(name)) settings.set(name, value);
  };
  const auto add_image = [&add](const std::string& key, std::string_view name, std::size_t size) {
    add(key + "_NAME", name);
    add(key + "_VER", kFactoryVersion);
    add(key + "_DATE", kFactoryDate);
    add(key + "_SIZE", std::to_string(size));
  };

  add("HWA_0", new_mac_address().text());
  add("BOARD_TYPE", "7750K");
  add("LCD_TYPE", "ENG");
  add("IMAGE_INDEX", "1");
  add_image("BOOT", "boot.bin", kLoaderSection.size);
  add_image("DSP", "dsp.bin", dsp_image_size(flash));
  add_image("IMAGE1", std::string(image_name) + ".gz", kFactoryApplicationSize);
  add_image("IMAGE2", std::string(image_name) + ".gz", kFactoryApplicationSize);
}

void install_dsp_image(base::MutableBytes flash) {
  const std::vector<std::uint8_t> code = factory_dsp_image();
  const auto file = pack_image(ImageKind::dsp, {kFactoryVersion, kFactoryDate}, code);
  const base::Bytes from_header = base::Bytes(file).last(code.size() + 2 * ImageHeader::kSize);
  base::ByteWriter(kDspSection.in(flash)).bytes(from_header.first(ImageHeader::kSize)).bytes(code);
}

}  // namespace

std::vector<std::uint8_t> factory_flash(std::string_view image_name) {
  std::vector<std::uint8_t> flash(NorFlash::kSize, 0xFF);
  fill_with_label(kLoaderSection.in(flash), "ORV7700 boot loader\n");
  for (const Section& bank : {kBank1Section, kBank2Section}) {
    fill_with_label(bank.in(flash).first(kFactoryApplicationSize), "ORV7700 application\n");
  }
  install_dsp_image(flash);
  add_factory_settings(flash, image_name);
  return flash;
}

std::string run_boot_loader(base::MutableBytes flash, std::string_view image_name) {
  base::ByteWriter(chip().ram.bytes().subspan(Chip::kLoaderSizeOffset)).be32(kLoaderSection.size);

  std::string report;
  const Settings settings(flash);
  if (!settings.formatted()) {
    report = "Boot loader: the environment is damaged; restoring missing factory settings\n";
    add_factory_settings(flash, image_name);
  }
  // As the firmware reckons: whatever is not bank 1 is bank 2.
  const bool first = base::leading_number(settings.get("IMAGE_INDEX").value_or("")) == 1;
  const std::string bank = first ? "1" : "2";
  return report + "Boot loader: starting IMG" + bank + ", version " +
         settings.get("IMAGE" + bank + "_VER").value_or("unknown") + "\n";
}

}  // namespace host
