// The four call-server slots and the hot-desk login, as the settings hold them.
//
// Any task may call these. Those that store wait for the flash; where they return a result, it is
// 1 when everything was stored.
#pragma once

#include <string_view>

#include "base/text.h"

namespace orv {

inline constexpr int kPrimaryServer = 1;
inline constexpr int kServerSlots = 4;

struct ServerSlot {
  base::FixedText<18> address;
  base::FixedText<15> id;
  base::FixedText<19> password;
};

/// The names of the settings that hold a slot.
struct SlotKeys {
  const char* address;
  const char* id;
  const char* password;
};

/// A number that is no slot gives the primary's.
const SlotKeys& server_slot_keys(int slot);

/// Reads the slot `current_server_index`, and copies it into `main_mcb` and `kp_mcb` too.
ServerSlot getServer();
/// Stores the primary server.
int setServer(std::string_view address, std::string_view id, std::string_view password);
/// The next slot after `slot` that has an address, going round; `slot` itself when no other has.
int next_server_check(int slot);

/// The slot of the last registration.
void save_current_server_index(int slot);
int get_current_server_index();

bool isHotdeskMode();
int setHotdeskLoginInfo(std::string_view id, std::string_view password);
void clearHotdeskLoginInfo();
/// Makes the stored login the one that the client registers with.
void getHotdeskLoginInfo();

/// The version of the running image, or "99.99" when the settings do not say.
base::FixedText<15> getCurrentImageVersion();

}  // namespace orv
