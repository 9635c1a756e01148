// The upgrade against a real TFTP server, and the auto-upload server against the host's TCP.
#include "lab/call_server/call_server.h"
#include "tests/support/interop_test.h"
#include "tests/support/registered.h"
#include "tests/support/upgrade_files.h"

namespace tests {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Lets a telephone fetch its program from a real in.tftpd, once on the call server's order and
// once on commands typed over TCP. The tests lay out files below the lab's tftp folder with
// provide and bring the server up with tftpd_comes_up, which must come after the first provide
// because that creates the folder. They then check the telephone's flash sections against the
// images and look for version 0207 in what it reports.
class RealUpgrade : public InteropTest {
 protected:
  void provide(const std::string& name, const std::string& content) {
    const std::filesystem::path file = lab.folder() / "tftp" / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << content;
  }

  [[nodiscard]] bool tftpd_comes_up() {
    spawn(lan,
          "in.tftpd --foreground --user root --ipv4 --secure " + (lab.folder() / "tftp").string());
    return comes_to_listen(lan, 69);
  }
};

TEST_F(RealUpgrade, AFullUpgradeFromTftpdEndsInACallWithTheNewVersion) {
  lab::IpHost host(lab.lan(), kServerAddress);
  lab::CallServer server(host);
  join_lab_lan();
  server.order_upgrade(kLanMachine);
  lab::Telephone& phone = start(extension(201));
  const Image application{random_code(150'000)};
  const Image dsp = Image::dsp(dsp_code_of(phone));
  // Each file names the next folder: desk, then new, and orvfile.ini there lists the two images to
  // load.
  provide("loadrun.ini", "[ORV77XX] = desk\r\n");
  provide("desk/orvpath.ini", "[ORV7750K] = new\r\n");
  provide("desk/new/orvfile.ini",
          "[PROGRAM]=MAINAPP,DSP\r\n[MAINAPP]=app.img\r\n[DSP]=dsp.img\r\n");
  provide("desk/new/app.img", application.file());
  provide("desk/new/dsp.img", dsp.file());
  ASSERT_TRUE(tftpd_comes_up());

  ASSERT_TRUE(comes_to_show(phone, "COMPLETE-DSP", 60s));
  lab::Telephone& callee = start(extension(202));
  ASSERT_TRUE(lab.run_until([&] { return server.has_registered("201"); }, 120s));

  EXPECT_TRUE(phone.has_shown("PROGRESS : 50%") && phone.has_shown("SUCCESS : MAIN DSP"));
  EXPECT_TRUE(holds(phone, kBank2, application.code));
  // The section must hold the DSP file from byte 25 on, for the length of its code.
  EXPECT_TRUE(holds(phone, kDspSection, dsp.file().substr(25, dsp.code.size())));
  // The newest request counts, since it comes from the restarted telephone. Its first two bytes
  // are the version, 02 07.
  const lab::Octets request = server.reports(lab::kRegistrationRequest).back().payload;
  EXPECT_THAT(base::Bytes(request).first(2), ElementsAre(0x02, 0x07));

  lab.run(1s);
  phone.lift();
  phone.dial("202");
  ASSERT_TRUE(comes_to_show(callee, "Call from"));
  callee.lift();
  EXPECT_TRUE(comes_to_show(phone, "Talking"));
}

TEST_F(RealUpgrade, APlainTcpClientGoesThroughTheAutoUploadDialogue) {
  const Image application;
  provide("app.img", application.file());
  lab::Telephone& phone = start_on_tap(extension(201));
  ASSERT_TRUE(tftpd_comes_up());
  ASSERT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));

  // Bash opens the connection as descriptor 3. printf repeats its format for each argument, so
  // seven lines go out at once without waiting for replies. sed copies the replies and quits at
  // the one to PgmReset, which ends the client.
  Peer& client = spawn(lan, R"(bash -c 'exec 3<>/dev/tcp/192.168.100.21/7400;
      printf "%s\r\n" jq mxlorpade Model PgmVer "PgmTran -i 192.168.100.1 get app.img x" PgmReset >&3;
      sed "/200 Command/q" <&3')");
  ASSERT_TRUE(ends_well(client, 60s));
  EXPECT_THAT(client.output(), HasSubstr("230 Logged in.\n\r215 ORV7750K \n\r211 V01.00 ["));
  EXPECT_THAT(client.output(), HasSubstr("100%\n\r250 Transfer Completed\n\r200 Command Okay."));
  EXPECT_TRUE(comes_to_print(phone, "starting IMG2, version 0207"));
  EXPECT_TRUE(holds(phone, kBank2, application.code));
}

}  // namespace
}  // namespace tests
