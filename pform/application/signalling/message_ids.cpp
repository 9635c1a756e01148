// The names of signalling messages, for the trace.
#include "pform/application/signalling/message_ids.h"

#include <algorithm>
#include <span>

namespace orv {
namespace {

struct Name {
  std::uint8_t id;
  const char* text;
};

constexpr Name KP_NORMAL_EVENT_str[] = {
    {15, "NORMAL_DGP_DATE"}, {16, "NORMAL_DURATION"},  {17, "NORMAL_LED"},
    {18, "NORMAL_DGP_MSG"},  {19, "NORMAL_DGP_LCD"},   {20, "NORMAL_DGP_TONE"},
    {21, "NORMAL_DGP_VOL"},  {22, "NORMAL_DGP_BRNG"},  {23, "NORMAL_DGP_BTON"},
    {24, "NORMAL_DGP_RING"}, {25, "NORMAL_DGP_INST"},  {34, "NORMAL_DGP_RINGLED"},
    {37, "NORMAL_PAGE_ALL"}, {62, "NORMAL_DISP_INFO"}, {71, "NORMAL_DSP_VALUE"},
};

constexpr Name KP_LARGE_EVENT_str[] = {
    {0, "LARGE_INITIAL_IND"},   {1, "LARGE_VERS_CHECK"},     {2, "LARGE_CALL_RESP"},
    {3, "LARGE_CALL_STATUS"},   {4, "LARGE_IDLE_STATUS"},    {5, "LARGE_CALL_NUMBER"},
    {6, "LARGE_CALL_NAME"},     {7, "LARGE_DIAL_NUMBER"},    {8, "LARGE_DIAL_NAME"},
    {9, "LARGE_PHONE_DB0"},     {10, "LARGE_PHONE_DB1"},     {11, "LARGE_PHONE_DB2"},
    {12, "LARGE_PHONE_DB3"},    {13, "LARGE_ONOFF_DISP"},    {14, "LARGE_PMSG_TXT"},
    {15, "LARGE_VDIAL_NUMBER"}, {17, "LARGE_SOFT_MENU"},     {18, "LARGE_SOFT_LIST"},
    {19, "LARGE_PROG_KEY"},     {21, "LARGE_KEY_ENBLOC"},    {22, "LARGE_CONF_START"},
    {23, "LARGE_CONF_END"},     {24, "LARGE_CONF_GROUP"},    {26, "LARGE_CONF_STATUS"},
    {28, "LARGE_CONF_TRANS"},   {29, "LARGE_IDLE_SCREEN"},   {30, "LARGE_LED_DATA"},
    {31, "LARGE_SPOT_NEWS"},    {32, "LARGE_SPOT_CALL"},     {34, "LARGE_TEXT_MSG"},
    {35, "LARGE_TEXT_RECV"},    {36, "LARGE_TEXT_START"},    {37, "LARGE_SMS_RECV"},
    {38, "LARGE_SMS_SEND"},     {39, "LARGE_SMS_OPEN"},      {40, "LARGE_SMS_CLEAR"},
    {41, "LARGE_SMS_TEXT"},     {42, "LARGE_SMS_ALLREQ"},    {49, "LARGE_SYS_RESET"},
    {50, "LARGE_SMS_CANCEL"},   {51, "LARGE_AUDIO_CTRL"},    {52, "LARGE_CALL_DICONNECT"},
    {53, "LARGE_MISSED_CALL"},  {54, "LARGE_LINK_TEST"},     {55, "LARGE_SPOT_CHOICE"},
    {57, "LARGE_SPOT_INFO"},    {58, "LARGE_EXEC_STATE"},    {59, "LARGE_EXEC_FIXED"},
    {60, "LARGE_EXEC_DATA"},    {62, "LARGE_ERROR_RESP"},    {63, "LARGE_DISP_INFO"},
    {64, "LARGE_SMS_SENDED"},   {66, "LARGE_SMS_CANCELED"},  {67, "LARGE_BGM_STATE"},
    {71, "LARGE_IDLE_DISP"},    {72, "LARGE_TEXT_READ"},     {73, "LARGE_AOM_DISP"},
    {80, "LARGE_VIDEO_CONN"},   {101, "LARGE_ICON_STATUS"},  {102, "LARGE_LCDKEY_MODE"},
    {103, "LARGE_VOL_WINDOW"},  {104, "LARGE_VIDEO_RESEND"}, {110, "LARGE_LOGOUT_RESP"},
    {111, "LARGE_LOGOUT_REQ"},  {118, "LARGE_SOFT_IDLE"},
};

constexpr Name KP_WIDE_EVENT_str[] = {
    {0, "WIDE_EVENT_DATA"},   {1, "WIDE_PHONE_START"},  {2, "WIDE_INITIAL_REQ"},
    {3, "WIDE_UPGRADE_LOCK"}, {4, "WIDE_PROGRAM_BUSY"}, {5, "WIDE_DIGIT_STR"},
    {6, "WIDE_PHONE_DB0"},    {10, "WIDE_PROGRAM_MSG"}, {11, "WIDE_VDIAL_NUMBER"},
    {13, "WIDE_SOFT_KEY"},    {14, "WIDE_PROG_KEY"},    {15, "WIDE_CONF_GROUP"},
    {17, "WIDE_CONF_DIAL"},   {18, "WIDE_CONF_SET"},    {19, "WIDE_CONF_DELETE"},
    {20, "WIDE_CONF_ADD"},    {21, "WIDE_CONF_TRANS"},  {22, "WIDE_TEXT_MSG"},
    {23, "WIDE_TEXT_SEND"},   {24, "WIDE_SMS_SEND"},    {25, "WIDE_SMS_OPEN"},
    {26, "WIDE_SMS_CLEAR"},   {27, "WIDE_SMS_TEXT"},    {28, "WIDE_DATA_REQ"},
    {31, "WIDE_SMS_CANCEL"},  {32, "WIDE_TEXT_STOP"},   {33, "WIDE_SPOT_CHOICE"},
    {34, "WIDE_EXEC_STATE"},  {35, "WIDE_EXEC_DATA"},   {39, "WIDE_INITIAL_END"},
    {43, "WIDE_TEXT_STOP"},   {49, "WIDE_LOGOUT_RESP"}, {54, "WIDE_LINK_TEST"},
};

std::span<const Name> names_of(std::uint8_t family) {
  if (family == FAMILY_NORMAL) return KP_NORMAL_EVENT_str;
  if (family == FAMILY_LARGE) return KP_LARGE_EVENT_str;
  return KP_WIDE_EVENT_str;
}

}  // namespace

const char* kp_message_name(std::uint8_t family, std::uint8_t id) {
  const std::span<const Name> names = names_of(family);
  const auto name = std::ranges::find(names, id, &Name::id);
  return name == names.end() ? "" : name->text;
}

}  // namespace orv
