// The families of signalling messages, their ids, and the names that the trace gives them.
#pragma once

#include <cstdint>

namespace orv {

enum kp_family : std::uint8_t {
  FAMILY_EMERGENCY = 0x01,
  FAMILY_NORMAL = 0x10,
  FAMILY_LARGE = 0x11,
  FAMILY_WIDE_HXR = 0x27,  ///< Most of what the telephone sends in HXR.
  FAMILY_WIDE = 0x29,
  FAMILY_SPOT = 0xFF,
};

/// From the server. This and the next list only the ids that the telephone acts on or sends.
enum kp_normal_id : std::uint8_t {
  NORMAL_DGP_DATE = 15,
  NORMAL_DURATION = 16,
  NORMAL_DGP_MSG = 18,
  NORMAL_DGP_LCD = 19,
  NORMAL_DGP_TONE = 20,
  NORMAL_DGP_VOL = 21,
  NORMAL_DGP_BRNG = 22,
  NORMAL_DGP_BTON = 23,
  NORMAL_DGP_RING = 24,
  NORMAL_DGP_INST = 25,
  NORMAL_DGP_RINGLED = 34,
  NORMAL_DISP_INFO = 62,
  NORMAL_DSP_VALUE = 71,
  NORMAL_TBV_ALIVE = 143,
};

/// From the server, and to and from an add-on module.
enum kp_large_id : std::uint8_t {
  LARGE_INITIAL_IND = 0,
  LARGE_VERS_CHECK = 1,
  LARGE_CALL_NUMBER = 5,
  LARGE_DIAL_NUMBER = 7,
  LARGE_LED_DATA = 30,
  LARGE_SPOT_NEWS = 31,
  LARGE_SVR_RECONN = 48,
  LARGE_SYS_RESET = 49,
  LARGE_AUDIO_CTRL = 51,
  LARGE_LINK_TEST = 54,
  LARGE_LOGOUT_RESP = 110,
  LARGE_LOGOUT_REQ = 111,
  LARGE_RR_MSG = 114,
  LARGE_GKIP_CHANGE = 130,
  LARGE_IPPHONE_RESET = 160,
  LARGE_AOM_ALIVE_REQ = 170,
  LARGE_AOM_ALIVE_RES = 171,
  LARGE_AOM_SETUP_REQ = 172,
  LARGE_AOM_SETUP_RES = 173,
  LARGE_SERVER_ALIVE = 176,
};

/// To the server.
enum kp_wide_id : std::uint8_t {
  WIDE_EVENT_DATA = 0,
  WIDE_PHONE_START = 1,
  WIDE_INITIAL_REQ = 2,
  WIDE_UPGRADE_LOCK = 3,
  WIDE_PROGRAM_BUSY = 4,
  WIDE_DIGIT_STR = 5,
  WIDE_PHONE_DB0 = 6,
  WIDE_PROGRAM_MSG = 10,
  WIDE_VDIAL_NUMBER = 11,
  WIDE_SOFT_KEY = 13,
  WIDE_PROG_KEY = 14,
  WIDE_CONF_GROUP = 15,
  WIDE_CONF_DIAL = 17,
  WIDE_CONF_SET = 18,
  WIDE_CONF_DELETE = 19,
  WIDE_CONF_ADD = 20,
  WIDE_CONF_TRANS = 21,
  WIDE_TEXT_MSG = 22,
  WIDE_TEXT_SEND = 23,
  WIDE_SMS_SEND = 24,
  WIDE_SMS_OPEN = 25,
  WIDE_SMS_CLEAR = 26,
  WIDE_SMS_TEXT = 27,
  WIDE_DATA_REQ = 28,
  WIDE_SPOT_CHOICE = 33,
  WIDE_EXEC_STATE = 34,
  WIDE_EXEC_DATA = 35,
  WIDE_INITIAL_END = 39,
  WIDE_LOGOUT_RESP = 49,
  WIDE_LINK_TEST = 54,
  WIDE_HANDSET_MODE = 101,
  WIDE_RR_MSG = 114,
};

/// Empty for an id that has no name.
const char* kp_message_name(std::uint8_t family, std::uint8_t id);

}  // namespace orv
