// The messages to the call server that only a developer sends, from the shell, to try a server
// with.
#include <map>

#include "tests/system/signalling/support.h"

namespace tests::signalling {
namespace {

using Developer = InEachDialect<Registered>;
INSTANTIATE_TEST_SUITE_P(Both, Developer, kDialects, dialect_name);

constexpr std::uint8_t kWide = 0x29;
constexpr std::uint8_t kHxrWide = 0x27;

// Each reaches the server with its id, its family and its payload, in both dialects; those that
// reserve a feature's id carry only zeros, in a size of their own.
TEST_P(Developer, EachShellMessageReachesTheServerAsItsRowSays) {
  const struct {
    const char* line;
    std::uint8_t id;
    std::size_t kp_bytes, hxr_bytes;
    std::uint8_t hxr_family;
    Octets payload;  // Its first bytes; the rest are zero.
  } rows[] = {
      {R"(kp_fn_wide_digit_str "123", 1, 1)", 5, 18, 18, kHxrWide,
       octets("'123' 00 00000000 00000000 00000000 01 01")},
      // A call type other than 0, 1 and 255 goes as 0; the digits are cut to 15.
      {R"(kp_fn_wide_digit_str "1234567890123456789", 0, 255)", 5, 18, 18, kHxrWide,
       octets("'123456789012345' 00 00 ff")},
      {R"(kp_fn_wide_digit_str "9", 7, 7)", 5, 18, 18, kHxrWide,
       octets("'9'" + zeros(15) + "01 00")},
      {"kp_fn_wide_program_busy 1", 4, 2, 2, kWide, {1}},
      {"kp_fn_wide_program_busy 0", 4, 2, 2, kWide, {}},
      {"kp_fn_wide_initial_req", 2, 1, 1, kWide, {}},
      {"kp_fn_wide_initial_end", 39, 0, 0, kHxrWide, {}},
      {"kp_fn_wide_phone_db0", 6, 202, 58, kHxrWide, {}},
      {"kp_fn_wide_program_msg_t", 10, 80, 80, kHxrWide, {}},
      {"kp_fn_wide_vdial_number", 11, 262, 262, kHxrWide, {}},
      {"kp_fn_wide_soft_key", 13, 1, 1, kHxrWide, {}},
      {"kp_fn_wide_prog_key", 14, 1, 1, kHxrWide, {}},
      {"kp_fn_wide_conf_group", 15, 1216, 1216, kHxrWide, {}},
      {"kp_fn_wide_conf_dial", 17, 1, 1, kHxrWide, {}},
      {"kp_fn_wide_conf_set", 18, 12, 44, kHxrWide, {}},
      {"kp_fn_wide_conf_delete", 19, 12, 1, kHxrWide, {}},
      {"kp_fn_wide_conf_add", 20, 12, 12, kHxrWide, {}},
      {"kp_fn_wide_conf_trans", 21, 4, 4, kHxrWide, {}},
      {"kp_fn_wide_text_msg", 22, 160, 160, kHxrWide, {}},
      {"kp_fn_wide_text_send", 23, 6, 6, kHxrWide, {}},
      {"kp_fn_wide_sms_send", 24, 96, 96, kHxrWide, {}},
      {"kp_fn_wide_sms_open", 25, 2, 2, kHxrWide, {}},
      {"kp_fn_wide_sms_cancel", 26, 8, 12, kHxrWide, {}},
      {"kp_fn_wide_sms_buff", 27, 96, 96, kHxrWide, {}},
      {"kp_fn_wide_spot_choice", 33, 10, 10, kHxrWide, {}},
      {"kp_fn_wide_exec_state", 34, 6, 6, kHxrWide, {}},
      {"kp_fn_wide_exec_data", 35, 4, 4, kHxrWide, {}},
  };
  // Each is traced by its name as it leaves.
  const std::map<std::uint8_t, std::string> names{
      {2, "WIDE_INITIAL_REQ"}, {4, "WIDE_PROGRAM_BUSY"}, {5, "WIDE_DIGIT_STR"},
      {6, "WIDE_PHONE_DB0"},   {10, "WIDE_PROGRAM_MSG"}, {11, "WIDE_VDIAL_NUMBER"},
      {13, "WIDE_SOFT_KEY"},   {14, "WIDE_PROG_KEY"},    {15, "WIDE_CONF_GROUP"},
      {17, "WIDE_CONF_DIAL"},  {18, "WIDE_CONF_SET"},    {19, "WIDE_CONF_DELETE"},
      {20, "WIDE_CONF_ADD"},   {21, "WIDE_CONF_TRANS"},  {22, "WIDE_TEXT_MSG"},
      {23, "WIDE_TEXT_SEND"},  {24, "WIDE_SMS_SEND"},    {25, "WIDE_SMS_OPEN"},
      {26, "WIDE_SMS_CLEAR"},  {27, "WIDE_SMS_TEXT"},    {33, "WIDE_SPOT_CHOICE"},
      {34, "WIDE_EXEC_STATE"}, {35, "WIDE_EXEC_DATA"},   {39, "WIDE_INITIAL_END"},
  };
  phone().shell(R"(dbgcmd "set sys spylevel 1")");
  for (const auto& row : rows) {
    server.forget_reports();
    phone().history().console.clear();
    phone().shell(row.line);
    lab.run(200ms);
    const std::string& name = names.at(row.id);
    EXPECT_TRUE(
        phone().has_printed("KP: [" + std::string(20 - name.size(), ' ') + name + "]  ========> "))
        << row.line;
    const std::vector<lab::Report> sent = server.reports(row.id);
    ASSERT_EQ(sent.size(), 1U) << row.line;
    EXPECT_EQ(sent[0].header.at(10), is_kp() ? kWide : row.hxr_family) << row.line;
    Octets payload = row.payload;
    payload.resize(is_kp() ? row.kp_bytes : row.hxr_bytes);
    EXPECT_EQ(sent[0].payload, payload) << row.line;
  }
}

// Only the HXR server knows the handset's mode, and only an HXR telephone tells of it.
TEST_P(Developer, TheHandsetModeGoesToAnHxrServerAlone) {
  server.forget_reports();
  phone().shell("kp_fn_wide_handset_mode");
  lab.run(200ms);
  const std::vector<lab::Report> sent = server.reports(101);
  if (is_kp()) {
    EXPECT_THAT(sent, IsEmpty());
  } else {
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].header.at(10), kHxrWide);
    EXPECT_EQ(sent[0].payload, Octets(2, 0));
  }
}

/// What the shell says a routine returned, as a number.
std::string returned(lab::Telephone& phone, const std::string& line) {
  const std::string said = phone.shell(line);
  const std::size_t at = said.rfind("value = ");
  return at == std::string::npos ? "none" : said.substr(at + 8, said.find(' ', at + 8) - at - 8);
}

// A developer reads the signalling client's state, and stops or restarts parts of it.
TEST_P(Developer, TheStatusRoutinesShowTheClientAsItStands) {
  const std::string port = returned(phone(), "get_v_port");
  const auto status = [&](const char* hook, const char* link_fails) {
    return std::string("proto_search\t= 1\n") + "protocol     \t= " + (is_kp() ? "KP" : "HXR") +
           "\n" +
           "place_mode     \t= 0\n"
           "kp_phone_port   = 6000\n"
           "kp_rtpport      = 9000\n"
           "wqn_port        = " +
           port + "\n" +
           "spk_use         = 0\n"
           "hook_status     = " +
           hook + "\n" +
           "phone_start_time = 10\n"
           "auth_success    = 1\n"
           "link_test_ttl   = 5\n"
           "wan_link        = 1\n"
           "network_error   = 0\n"
           "auth_success    = TRUE\n"
           "PHONE_START fail= 0\n"
           "LINK TEST fail  = " +
           link_fails + "\n" +
           "kp_phone_sock_fd =[0-9]+\n"
           "kp_media_sock_fd =0\n"
           "frame_size =20\n"
           "value = 0 = 0x0\n";
  };
  EXPECT_NE(port, "65535") << "the server assigns it";
  EXPECT_THAT(phone().shell("kp_show_status 1"), testing::MatchesRegex(status("0", "0")));
  phone().lift();
  lab.run(200ms);
  EXPECT_THAT(phone().shell("kp_show_status 1, 0"), testing::MatchesRegex(status("1", "0")));
  EXPECT_EQ(phone().shell("kp_show_status 0"), "value = 0 = 0x0\n");
  phone().hang_up();

  EXPECT_EQ(returned(phone(), "kp_get_current_protocol"), is_kp() ? "0" : "1");
  phone().shell("kp_set_tos 46");
  EXPECT_EQ(returned(phone(), "kp_get_tos"), "46");

  EXPECT_THAT(phone().shell("check_link_test_timer"),
              testing::MatchesRegex(" Link Test timer active !!!\n"
                                    " Link stop line = [0-9]+, Link start line = [0-9]+\n.*"));
  phone().shell("link_test_timer_stop");
  EXPECT_THAT(phone().shell("check_link_test_timer"),
              testing::StartsWith(" Link Test timer stop !!! \n Link stop line = "));
  server.forget_reports();
  lab.run(12s);
  EXPECT_THAT(server.reports(lab::kLinkTest), IsEmpty());
}

// A bench script takes the signal port's semaphore before it uses the port, and gives it back.
TEST_P(Developer, TheSignalPortIsTakenAndGivenInTurn) {
  for (int turn = 0; turn < 2; ++turn) {
    EXPECT_EQ(returned(phone(), "sysSemBGet_signal"), "0") << turn;
    EXPECT_EQ(returned(phone(), "sysSemBRelease_signal"), "0") << turn;
  }
}

// While the client takes the WAN link for down, each sender says that it sent nothing; once the
// link is seen again each says that it sent its message.
TEST_P(Developer, EachSenderSaysWhetherTheLinkLetItSend) {
  // One goes to the server in use, the other in HXR to the address that the answer named.
  const char* const senders[] = {"kp_fn_wide_initial_req", "kp_fn_wide_program_busy 1"};
  phone().set_link(lab::Port::lan, false);
  ASSERT_TRUE(comes_to_show(phone(), "WAN DISCONNECT", 1s));
  for (const char* line : senders) EXPECT_EQ(returned(phone(), line), "0") << line;

  phone().set_link(lab::Port::lan, true);
  ASSERT_TRUE(lab.run_until([&] { return !phone().shows("WAN DISCONNECT"); }, 1s));
  lab.run(100ms);
  server.forget_reports();
  for (const char* line : senders) EXPECT_EQ(returned(phone(), line), "1") << line;
  lab.run(200ms);
  EXPECT_EQ(server.reports(2).size(), 1U);
  EXPECT_EQ(server.reports(4).size(), 1U);
}

// Told that the media path has failed, the client opens its signalling socket again, once; the new
// socket keeps the type of service that the server gave.
TEST_P(Developer, TheSignallingSocketIsOpenedAgainAfterAMediaFailure) {
  order(lab::order::voice_values(20, 0xB8));
  EXPECT_EQ(phone().shell("kp_check_signal"), "value = 0 = 0x0\n");
  phone().shell("rtp_set_media_signal 1");
  EXPECT_THAT(phone().shell("kp_check_signal"),
              testing::MatchesRegex("kp signal port closed. and start\n"
                                    "############### 1. close : kp_mcb.kp_phone_sock_fd = [0-9]+\n"
                                    "############### 2. open  : kp_mcb.kp_phone_sock_fd = [0-9]+\n"
                                    "value = .*"));
  EXPECT_EQ(returned(phone(), "rtp_get_media_signal"), "0");
  EXPECT_EQ(phone().shell("kp_check_signal"), "value = 0 = 0x0\n");
  server.send(address_of(201), lab::order::show("Still heard", ""));
  EXPECT_TRUE(comes_to_show(phone(), "Still heard", 1s));
  server.forget_reports();
  phone().press("5");
  lab.run(500ms);
  EXPECT_FALSE(server.reports().empty());
  ASSERT_EQ(server.reports(lab::kEventReport).size(), 1U);
  EXPECT_EQ(server.reports(lab::kEventReport)[0].tos, 0xB8);
}

// A developer restarts the receive task; the new one, a task of its own, hears the server as the
// old one did.
TEST_P(Developer, TheRestartedReceiveTaskHearsTheServer) {
  const auto receive_task = [&] {
    const std::string tasks = phone().shell("taskShow");
    const std::size_t at = tasks.find("tMVX_KPRX");
    EXPECT_EQ(at, tasks.rfind("tMVX_KPRX")) << "one, however often";
    return at == std::string::npos ? std::string() : tasks.substr(at, tasks.find('\n', at) - at);
  };
  std::string before = receive_task();
  for (int restart = 0; restart < 2; ++restart) {
    phone().shell("kp_signal_restart");
    const std::string after = receive_task();
    EXPECT_NE(after, "");
    EXPECT_NE(after, before) << "the task's id";
    before = after;
    const std::string text = "Heard " + std::to_string(restart);
    server.send(address_of(201), lab::order::show(text, ""));
    EXPECT_TRUE(comes_to_show(phone(), text, 1s));
  }
}

}  // namespace
}  // namespace tests::signalling
