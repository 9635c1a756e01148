// The configuration record: its defaults, its stored form, and the file that holds it.
#include "pform/bsp/config_record.h"

#include <optional>
#include <vector>

#include "base/bytes.h"
#include "pform/bsp/env/environment.h"
#include "pform/bsp/ffs/file_system.h"
#include "pform/bsp/flash/nor_driver.h"
#include "port/console.h"
#include "port/shell.h"

namespace orv {

// One record in memory is turned into a flash file of fixed size and back. `for_each_field` walks
// the layout, and the writer or reader passed to it sets the direction. Loading accepts a file
// with the right size and magic number, and otherwise rebuilds the record from defaults and
// whatever the file offers, then saves it. Loading may call `appConfigStore` while it holds the
// flash lock, so the lock must be one that its holder can take again.
constinit ConfigRecord gw_config_record;

namespace {

// The sum of the fields: 14 bytes up to the volumes, 20497 reserved, 80 for the accounts, 880 for
// the NAT maps, 127 * 30 = 3810 for the reservations, 2 flags and 6001 reserved. A changed field
// must leave this total as it is, or the files already stored no longer match.
constexpr std::size_t kStoredSize = 31284;
constexpr std::uint16_t kMagic = 0x0300;
constexpr std::string_view kFileNameSetting = "gwconfig";
constexpr std::string_view kDefaultFileName = "/etc/gwconf";

using StoredRecord = std::vector<std::uint8_t>;

/// The stored layout, written once for both directions.
template <class Field>
void for_each_field(ConfigRecord& record, Field field) {
  // The order of these calls is the file format. The magic number has to stay first, because the
  // loader checks it before it decodes anything else.
  field(record.magic);
  for (std::uint8_t* const byte :
       {&record.spy_level, &record.coding_type, &record.packet_time, &record.vad, &record.cng,
        &record.ec, &record.agc, &record.nlp, &record.hs_txvol, &record.hs_rxvol, &record.hf_txvol,
        &record.hf_rxvol}) {
    field(*byte);
  }
  field(record.reserved_middle);
  for (WebAccount* const account : {&record.web_admin, &record.web_user}) {
    field(account->name);
    field(account->password);
  }
  for (auto* const maps : {&record.nat_tcp, &record.nat_udp}) {
    // All 20 addresses come before all 20 ports, unlike the reservations below, which are stored
    // entry by entry.
    for (NatPortMap& map : *maps) field(map.address);
    for (NatPortMap& map : *maps) field(map.port);
  }
  for (DhcpReservation& reservation : record.dhcp_reservations) {
    field(reservation.in_use);
    field(reservation.address);
    field(reservation.mac);
  }
  field(record.ipv6);
  field(record.ipsec);
  field(record.reserved_end);
}

// The field's type picks the overload. The writer inside keeps the position, so each call goes on
// where the last one ended.
struct FieldWriter {
  void operator()(std::uint8_t value) { writer.u8(value); }
  void operator()(std::uint16_t value) { writer.be16(value); }
  void operator()(base::Bytes bytes) { writer.bytes(bytes); }
  template <std::size_t N>
  void operator()(const base::FixedText<N>& text) {
    writer.text(text, N);
  }

  base::ByteWriter writer;
};

// The parameters are references into the record, so walking the layout fills it in place.
struct FieldReader {
  void operator()(std::uint8_t& value) { value = reader.u8(); }
  void operator()(std::uint16_t& value) { value = reader.be16(); }
  void operator()(base::MutableBytes bytes) {
    std::ranges::copy(reader.bytes(bytes.size()), bytes.begin());
  }
  template <std::size_t N>
  void operator()(base::FixedText<N>& text) {
    text = reader.text(N);
  }

  base::ByteReader reader;
};

StoredRecord encode_record() {
  StoredRecord stored(kStoredSize);
  for_each_field(gw_config_record, FieldWriter{base::ByteWriter(stored)});
  return stored;
}

/// Lays the bytes of a file, which may be short, over the start of the record.
void overlay_record(base::Bytes file) {
  // Starting from the record as it stands lets fields beyond the end of a short file decode to the
  // values they already had. The file must not be longer than `kStoredSize`, which
  // `flash_config_read` ensures.
  StoredRecord stored = encode_record();
  std::ranges::copy(file, stored.begin());
  for_each_field(gw_config_record, FieldReader{base::ByteReader(stored)});
}

EnvValue flash_config_get_filename() {
  if (const auto name = sys_getenv(kFileNameSetting)) return *name;
  // The default name is stored as well, so later calls find it in the settings.
  sys_setenv(kFileNameSetting, kDefaultFileName);
  return kDefaultFileName;
}

ffs_fcb* flash_config_open(std::string_view mode) {
  return ffs_fopen(flash_config_get_filename(), mode);
}

/// At most a record's worth of the file.
std::optional<StoredRecord> flash_config_read() {
  ffs_fcb* const file = flash_config_open("rb");
  if (file == nullptr) return std::nullopt;
  StoredRecord stored(kStoredSize);
  // The size becomes the count really read, which is how the loader notices a short file. A longer
  // file is cut off and counts as full.
  stored.resize(ffs_fread2(stored, file));
  ffs_fclose(file);
  return stored;
}

int write_failed() {
  port::printf("APPCONFIG: Flash configuration write failed in gw_config_record.\n");
  return 0;
}

int create_missing_file() {
  appconfig_restore_defaults();
  port::printf("APPCONFIG: gw config file does not exist.\n");
  if (appConfigStore() == 0) return 0;
  port::printf("APPCONFIG: default setting.\n");
  return 1;
}

/// Takes what can be trusted from a file that is short or has another magic number.
void rebuild_from(base::Bytes file) {
  if (file.size() != kStoredSize) {
    port::printf("APPCONFIG: Size different, (0x%zx != 0x%zx)\n", file.size(), kStoredSize);
  }
  if (base::ByteReader(file).be16() == kMagic) {
    port::printf("APPCONFIG: Size different, but MagicNumber is same\n");
    // Defaults go in first here, so the file wins as far as it reaches. A file of just the first
    // 14 bytes would keep its audio settings and get the default accounts.
    appconfig_restore_defaults();
    overlay_record(file);
  } else {
    port::printf("APPCONFIG: magic number invalid. default setting.\n");
    // Here the order is reversed and the defaults win. Only the fields they leave alone, `ipv6`,
    // `ipsec` and the reserved bytes, come from the file.
    overlay_record(file);
    appconfig_restore_defaults();
  }
}

}  // namespace

ConfigRecord* appConfig_get_config_record() {
  return &gw_config_record;
}

void appconfig_restore_defaults() {
  ConfigRecord& record = gw_config_record;
  // Setting the magic number here is what lets a rebuilt record pass the check at the next load.
  record.magic = kMagic;
  record.spy_level = 3;
  record.coding_type = kCodingG711Ulaw;
  record.packet_time = 20;
  record.vad = record.cng = 0;
  record.ec = record.agc = record.nlp = 1;
  record.hs_txvol = record.hs_rxvol = record.hf_txvol = record.hf_rxvol = 3;
  record.web_admin = {"admin", "tovel"};
  record.web_user = {"user", "mirk"};
  record.nat_tcp.fill({});
  record.nat_udp.fill({});
  record.dhcp_reservations.fill({});

  sys_setenv("SEND_LOG_ENABLE", "DISABLE");
  sys_setenv("SEND_LOG_SERVER", "0.0.0.0");
  sys_setenv("SAVE_LOG_ENABLE", "ENABLE");
}

int appConfigStore() {
  const FlashLock lock;
  // The old file stands until the new one is whole, so a power cut leaves the one or the other.
  switch (ffs_replace(flash_config_get_filename(), encode_record())) {
    case 0:
      return 1;
    case kReplaceRefused:
      port::printf("APPCONFIG: Flash configuration open failed in gw_config_record.\n");
      return 0;
    default:
      return write_failed();
  }
}

int appConfigRestore() {
  const FlashLock lock;
  const std::optional<StoredRecord> file = flash_config_read();
  if (!file) return create_missing_file();
  if (file->size() == kStoredSize && base::ByteReader(*file).be16() == kMagic) {
    overlay_record(*file);
    return 1;
  }

  rebuild_from(*file);
  // Saving the rebuilt record gives the next start a file of full size, which it can load
  // directly.
  if (appConfigStore() != 0) return 1;
  port::printf("APPCONFIG: Flash configuration(default) write failed.\n");
  return 0;
}

int appConfig_FactorySet() {
  appconfig_restore_defaults();
  // If saving fails, the record in memory holds the defaults all the same.
  return appConfigStore();
}

int appCheck_MacClone(base::MacAddress& /*mac*/) {
  return 0;
}

SHELL_ROUTINE(appconfig_restore_defaults);
SHELL_ROUTINE(appConfigStore);
SHELL_ROUTINE(appConfigRestore);
SHELL_ROUTINE(appConfig_FactorySet);

}  // namespace orv
