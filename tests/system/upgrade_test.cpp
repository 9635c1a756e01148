// The software upgrade: ordered by the call server or the developer, with good and bad files.
#include <regex>
#include <thread>

#include "lab/process.h"
#include "lab/tftp_server.h"
#include "tests/support/registered.h"
#include "tests/support/upgrade_files.h"

namespace tests {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Upgrades simulated telephones from a TFTP server and checks what ends up in the flash, the
// settings, the screens and the console. A test puts image files on the server, starts either a
// full upgrade, which finds its files through three provisioning files, or the download of one
// named file, and compares the flash with what it held before. An application goes to the bank
// that is not running, and the index of the starting bank changes last, which the tests with
// faults and power cuts rely on. ImageTool adds the program that packs images and feeds its output
// to the same telephones.
class Upgrade : public WithCallServer {
 protected:
  // The provisioning files form a chain: loadrun.ini gives the directory, orvpath.ini the model's
  // directory inside it, and orvfile.ini the images and their names. A 7750K thus goes from "desk"
  // through "k5" to desk/k5/app.img. The line behind the # must be passed over, or the search
  // would go to "retired".
  Upgrade() {
    tftp.put("loadrun.ini", "#[ORV77XX] = retired\r\n[ORV77XX] =\tdesk\r\n");
    tftp.put("desk/orvpath.ini", "[COMPANY]=Us\n[ORV7730M]=m\n[ORV7740K]=k4\n[ORV7750K]=k5");
    list("MAINAPP");
  }

  // Replaces the whole file list but varies only the programs wanted; the three file names stay.
  // There is no entry for a String image, so asking for one fetches nothing.
  void list(const std::string& programs) {
    tftp.put("desk/k5/orvfile.ini",
             "[PROGRAM]=" + programs + "\n[MAINAPP]=app.img\n[DSP]=dsp.img\n[BOOTROM]=boot.img\n");
  }

  /// Runs a full upgrade from the shell, which does not reboot, and returns its result.
  static bool upgrades(lab::Telephone& phone) {
    // Makes has_shown() speak of this run alone. The console is not cleared here, so a test that
    // compares it has to do that first.
    phone.history().screens.clear();
    // The space after the 1 keeps a longer number, such as 10, from passing for success.
    return phone.shell(R"(kp_upgrade_by_tftp "192.168.100.2")", 600s).find("value = 1 ") !=
           std::string::npos;
  }

  // Fetches one file by its own name, without the provisioning files, and returns what the shell
  // printed. The types used here are 0 for the boot image, 1 for the application and 9 for the
  // DSP.
  static std::string download(lab::Telephone& phone, int type, const std::string& file) {
    return phone.shell("dbgcmd \"dl tftp " + std::to_string(type) + " 192.168.100.2 " + file + '"',
                       600s);
  }

  // Looks for both lines of a screen exactly, at any time in the history, because most upgrade
  // screens are gone again by the time a test can look.
  static bool has_shown(const lab::Telephone& phone, const lab::Screen& screen) {
    return std::ranges::count(phone.history().screens, screen, &lab::Stamped<lab::Screen>::value) >
           0;
  }

  /// The first two bytes of the last registration request are the running image's version.
  [[nodiscard]] lab::Octets registered_version() const {
    // A registration must have been reported before the call, as back() needs a list that is not
    // empty.
    const lab::Octets request = server.reports(lab::kRegistrationRequest).back().payload;
    return {request[0], request[1]};
  }

  // Counts the resets first, so that an earlier one does not end the wait. For the same reason it
  // has to be called before the reset that it waits for.
  bool comes_to_reset(const lab::Telephone& phone, lab::Time limit = 600s) {
    const std::size_t resets = phone.history().resets.size();
    return lab.run_until([&] { return phone.history().resets.size() > resets; }, limit);
  }

  // Members are built before the constructor's body runs, which already puts files here.
  lab::TftpServer tftp{host};
};

TEST_F(Upgrade, OrderedByTheServerItWritesEveryImageThroughLossAndThenMakesACall) {
  const Image application{random_code(200'000)};
  const Image boot = Image::boot(random_code(20'000));
  lab::Telephone& phone = start(extension(201));
  // The telephone's own DSP code is packed again, because the call at the end runs on whatever
  // this upgrade writes into the DSP section.
  const Image dsp = Image::dsp(dsp_code_of(phone));
  const std::string bank1 = flash_of(phone, kBank1);
  list("MAINAPP, BOOTROM, DSP");
  tftp.put("desk/k5/app.img", application.file());
  tftp.put("desk/k5/boot.img", boot.file());
  tftp.put("desk/k5/dsp.img", dsp.file());

  // Drops one in twenty of the UDP datagrams that do not come from the signalling port. The TFTP
  // transfers have to repeat blocks, while the server's order gets through untouched.
  lab.lan().impair({.loss = 0.05, .only = [](base::Bytes frame) {
                      const auto datagram = lab::read_udp(frame);
                      return datagram && datagram->from.port != lab::kSignallingPort;
                    }});
  server.order_upgrade(kServerAddress);
  ASSERT_TRUE(comes_to_reset(phone));
  // The loss ends before the telephone starts again, so the registration and the call run on a
  // clean network.
  lab.lan().impair({});

  EXPECT_TRUE(holds(phone, kBank2, application.code));
  EXPECT_TRUE(holds(phone, kBootSection, boot.code));
  // The DSP section keeps the image's header, unlike the other two, which start with the code.
  // Skipping the 25 bytes of the vendor line leaves the 36 of the header and then the code;
  // comparing code.size() bytes from there leaves out the last 36 bytes of the code.
  EXPECT_TRUE(holds(phone, kDspSection, dsp.file().substr(25, dsp.code.size())));
  // The bank that was running is still whole after the upgrade.
  EXPECT_TRUE(flash_of(phone, kBank1) == bank1);
  for (const lab::Screen& screen :
       std::vector<lab::Screen>{{"[UPGRADE]DOWNLOADING", "PROGRESS : 80%"},
                                {"[UPGRADE]ERASING", "PROGRESS : 90%"},
                                {"[UPGRADE]WRITING", "PROGRESS : 50%"},
                                {"COMPLETE-MAINAPP", "AFTER 3 SEC, NEXT STEP"},
                                {"SUCCESS : MAIN DSP BOOT", "FAIL :"},
                                {"UPGRADE FINISHED", "NOW REBOOTING ..."}}) {
    EXPECT_TRUE(has_shown(phone, screen)) << screen[0];
  }

  ASSERT_TRUE(comes_to_register(201));
  EXPECT_THAT(registered_version(), ElementsAre(0x02, 0x07));
  EXPECT_TRUE(phone.has_printed("starting IMG2, version 0207"));
  // IMAGE1_VER is here to show that the settings of the bank left alone are not rewritten, and
  // UPGRADE_DIR that the model's directory is remembered.
  for (const auto& [key, value] : lab::Settings{{"IMAGE_INDEX", "2"},
                                                {"IMAGE2_NAME", "app.img"},
                                                {"IMAGE2_SIZE", "200000"},
                                                {"IMAGE2_DATE", "2009-06-30"},
                                                {"IMAGE1_VER", "0100"},
                                                {"DSP_VER", "0207"},
                                                {"BOOT_NAME", "boot.img"},
                                                {"UPGRADE_DIR", "k5"},
                                                {"UPGRADE", "SUCCESS"}}) {
    EXPECT_EQ(phone.setting(key), value) << key;
  }
  call(phone, 202, start_registered(202));
}

TEST_F(Upgrade, OrderedByTheServerItSaysSoWhenThereIsNoFileListAndRebootsAllTheSame) {
  tftp.remove("desk/k5/orvfile.ini");
  server.order_upgrade(kServerAddress);
  lab::Telephone& phone = start(extension(201));
  ASSERT_TRUE(comes_to_reset(phone));
  EXPECT_TRUE(has_shown(phone, {"UPGRADE FAIL", "PLEASE CHECK SERVER ADDR"}));
  EXPECT_TRUE(has_shown(phone, {"UPGRADE FAIL", "NOW REBOOTING ..."}));
  EXPECT_FALSE(phone.has_shown("UPGRADE FINISH"));
}

TEST_F(Upgrade, StartedFromTheBootMenuItShowsItsProgressAsItGoes) {
  const Image image{random_code(300'000)};
  tftp.put("desk/k5/app.img", image.file());
  lab::Telephone& phone =
      start(extension(201, {.settings = {{"IPA_SVR", "192.168.100.2"}}, .hold = "setup"}));
  lab.run(10s);
  // Three steps down reach the fourth item of the main menu, one more the second item inside it;
  // the last OK confirms.
  for (const char* key : {"DOWN", "DOWN", "DOWN", "OK", "DOWN", "OK", "OK"}) phone.press(key);

  // The download and the erase show percentages too, so the writing screen has to come first for
  // the 50 % to be that of the writing. At that moment the bank must not yet hold the whole image,
  // which shows that the display follows the work and does not catch up after it.
  ASSERT_TRUE(comes_to_show(phone, "[UPGRADE]WRITING"));
  ASSERT_TRUE(comes_to_show(phone, "PROGRESS : 50%"));
  EXPECT_FALSE(holds(phone, kBank2, image.code));
  ASSERT_TRUE(comes_to_reset(phone));
  EXPECT_TRUE(holds(phone, kBank2, image.code));
}

TEST_F(Upgrade, EachKindOfBadImageIsRefusedWithItsReasonAndTouchesNoImageSection) {
  // One bad file and what it has to cause: the second line of the failure screen, a text on the
  // console and the UPGRADE setting afterwards. An empty console text is part of anything, so it
  // checks nothing.
  struct Case {
    std::string file;
    const char* screen;
    const char* console;
    const char* status = "FAIL";
    /// False for a file that does not fit the download buffer: the part of it that does is no
    /// download.
    bool fits = true;
  };
  const char* const broken = "DOWNLOAD IMAGE BROKEN";
  // The two rows that expect NONE must stay first: nothing puts the setting back between rows, and
  // the first FAIL remains. The default image has 6000 bytes of code behind a 36-byte header, so
  // an offset of 37 already needs one byte more than there is. An offset of 0xFFFFFFF0 plus the
  // length 0x1770 would wrap to 0x1760 in 32 bits, and must be refused all the same. Code of
  // 0x1B0000 - 60 bytes is one more than a bank takes.
  const Case cases[] = {
      {Image{.prefix = "VELMORB 0207 2009-06-30\r\n"}.file(), "WRONG VENDER NAME", "Wrong vendor",
       "NONE"},
      {"", "NOT ENOUGH IMAGE SIZE", "", "NONE"},
      {Image{random_code(4000)}.file(), "NOT ENOUGH IMAGE SIZE", ""},
      {Image{random_code(60'000)}.file().substr(0, 40'000), "NOT ENOUGH IMAGE SIZE", ""},
      // 117 blocks of code: 80 % needs 8 steps of 11 reads, and one more to begin.
      {Image{random_code(60'000)}.file().substr(0, 88 * 512), "NOT ENOUGH IMAGE SIZE", ""},
      {Image{random_code(60'000)}.file().substr(0, 88 * 512 + 1), broken, "File too short"},
      {Image{}.file() + std::string(452, 'x'), "", "Wrong image length"},
      {Image{.options = 4 | 8}.file(), "MISMATCH CODE ID", "Mismatch Code Image"},
      {Image{.header_sum_error = 1}.file(), broken, "expected=0x28201795  got=0x28201794"},
      {Image{.code_sum_error = 1}.file(), broken, "Bad image checksum"},
      {Image{.length_error = 1}.file(), broken, "File too short"},
      {Image{.offset = 37}.file(), broken, "File too short"},
      {Image{.offset = 0xFFFF'FFF0}.file(), broken, "File too short"},
      {Image{random_code(0x1B'0000 - 60)}.file(), broken, "size big"},
      {Image{random_code(1'769'491 - 61)}.file() + "x", broken, "size big", "FAIL", false},
  };
  lab::Telephone& phone = start_registered(201, {.settings = {{"UPGRADE", "NONE"}}});
  const std::string images = flash_of(phone, kImageSections);

  for (const Case& bad : cases) {
    // The loop variable is a reference into the array, so the difference is the row's index.
    SCOPED_TRACE(&bad - cases);
    tftp.put("desk/k5/app.img", bad.file);
    phone.history().console.clear();
    EXPECT_FALSE(upgrades(phone));
    EXPECT_TRUE(has_shown(phone, {"FAIL-MAINAPP", bad.screen}));
    EXPECT_TRUE(has_shown(phone, {"SUCCESS :", "FAIL : MAIN"}));
    EXPECT_THAT(phone.console(), HasSubstr(bad.console));
    // Only the row whose file does not fit is held to this; the others may report a finished
    // download before the image is refused.
    EXPECT_FALSE(!bad.fits && phone.has_printed("Download Success"));
    EXPECT_EQ(phone.setting("UPGRADE"), bad.status);
    // Compared inside EXPECT_TRUE, a difference does not print whole flash sections.
    EXPECT_TRUE(flash_of(phone, kImageSections) == images);
  }
  EXPECT_EQ(phone.setting("IMAGE_INDEX"), "1");
}

TEST_F(Upgrade, AnImageNeverReachesBeyondItsSectionAndAFailureDoesNotStopTheNext) {
  lab::Telephone& phone = start_registered(201, {.settings = {{"LCD_TYPE", "KOR"}}});
  const std::string dsp = flash_of(phone, kDspSection);
  // The largest code a bank takes: with 25 bytes of vendor line and 36 of header the file is
  // exactly 0x1B0000 bytes, the size of the section. The DSP image below is one byte over by the
  // same sum, for a section of 0x50000.
  const Image largest{random_code(0x1B'0000 - 61)};
  list("DSP MAINAPP");
  tftp.put("desk/k5/dsp.img", Image::dsp(random_code(0x5'0000 - 60)).file());
  tftp.put("desk/k5/app.img", largest.file());

  // One image written is enough for success, although the DSP image listed before it has failed.
  EXPECT_TRUE(upgrades(phone));
  EXPECT_TRUE(has_shown(phone, {"DSP IMAGE UPGRADE FAIL", "DOWNLOAD IMAGE BROKEN"}));
  EXPECT_TRUE(has_shown(phone, {"MAIN IMAGE UPGRADE FINISH", "AFTER 3 SEC, PROCESS NEXT STEP"}));
  // Names the images that were tried, so the refused DSP appears here too.
  EXPECT_TRUE(has_shown(phone, {"UPGRADE FINISH", "TRY IMAGE :MAIN DSP"}));
  EXPECT_TRUE(holds(phone, kBank2, largest.code));
  EXPECT_TRUE(flash_of(phone, kDspSection) == dsp);
}

// Three faults follow one another on the same telephone: a transfer that breaks off, a socket that
// is refused and a flash that does not erase. The images are compared once after all three, which
// covers each of them.
TEST_F(Upgrade, ABrokenTransferOrAFailingFlashChangesNoImageAndTheClockRunsAgain) {
  lab::Telephone& phone = start_registered(201);
  const std::string images = flash_of(phone, kImageSections);
  tftp.put("app.img", Image{}.file());

  tftp.break_off_at(12);
  EXPECT_THAT(download(phone, 1, "app.img"), Not(HasSubstr("Download Success")));
  EXPECT_EQ(phone.setting("UPGRADE"), "FAIL");

  // A transfer that cannot begin, for want of a socket.
  tftp.break_off_at({});
  phone.shell("socketRefuse 1");
  EXPECT_THAT(download(phone, 1, "app.img"),
              AllOf(HasSubstr("[UPGRADE]WARNING: Download fail\n"), Not(HasSubstr("Success"))));
  EXPECT_EQ(phone.setting("UPGRADE"), "FAIL");

  tftp.break_off_at({});
  phone.fault("flash-stuck");
  const std::string printed = download(phone, 1, "app.img");
  EXPECT_THAT(printed, HasSubstr("'Erase Block' operation Failed"));
  EXPECT_THAT(printed, HasSubstr("[UPGRADE]Fail to write image"));
  // The console names the steps Erase, Open, Write and Close in this order, so without Open the
  // writing never began after the failed erase.
  EXPECT_THAT(printed, Not(HasSubstr("Open")));
  EXPECT_TRUE(flash_of(phone, kImageSections) == images);

  lab.run(2s);
  // The screens of the failed upgrade have had two seconds to pass. What is drawn in the next 61
  // seconds, a span that holds a change of the minute, can then only come from the telephone's
  // normal display.
  phone.history().screens.clear();
  lab.run(61s);
  EXPECT_THAT(phone.history().screens, Not(IsEmpty()));
  EXPECT_THAT(phone.history().resets, IsEmpty());
}

TEST_F(Upgrade, AnImageThatTheFlashDoesNotHoldWhenReadBackIsNotTaken) {
  // Running from bank 2 makes bank 1 the one to be written.
  lab::Telephone& phone = start_registered(201, {.settings = {{"IMAGE_INDEX", "2"}}});
  const Image image;
  tftp.put("app.img", image.file());
  // A word inside the code of bank 1, the one that the upgrade writes, loses what it is given.
  constexpr std::uint32_t kAt = 3000;
  // Erased flash reads as FF. If the image had FF FF at this place, the lost word would look right
  // when read back and the test would show nothing.
  ASSERT_NE(image.code.substr(kAt, 2), "\xFF\xFF");
  phone.wear_flash(kBank1.offset + kAt);
  const std::optional<std::string> version = phone.setting("IMAGE1_VER");

  const std::string printed = download(phone, 1, "app.img");
  EXPECT_THAT(printed,
              HasSubstr("Close\n[UPGRADE]WARNING: The flash does not hold what was written"));
  EXPECT_THAT(printed, Not(HasSubstr("upgrade done")));
  EXPECT_EQ(phone.setting("UPGRADE"), "FAIL");
  EXPECT_EQ(phone.setting("IMAGE_INDEX"), "2");
  // Compares the optionals themselves, so a version that was not set has to remain unset.
  EXPECT_EQ(phone.setting("IMAGE1_VER"), version);
}

// Repeats one download with the power failing after more and more flash operations. Bank 2 is
// running and bank 1 is written; after every cut the telephone must come up again with bank 2
// unchanged, whichever bank the index names.
TEST_F(Upgrade, APowerCutLeavesTheIndexOnABankThatIsWhole) {
  const Image image{random_code(5000)};
  tftp.put("app.img", image.file());
  lab::Telephone& phone = start_registered(201, {.settings = {{"IMAGE_INDEX", "2"}}});
  const std::string old_bank = flash_of(phone, kBank2);

  // Setting the status takes some 35 operations, the erase 27, and the code 5000. The cuts then go
  // closely through the image's settings, until one comes too late to stop the change of bank.
  std::vector<unsigned> cuts = {5, 20, 40, 60, 100, 2500};
  for (unsigned cut = 5020; cut < 5300; cut += 13) cuts.push_back(cut);
  for (const unsigned cut : cuts) {
    SCOPED_TRACE(cut);
    // The count starts here, directly before the command, so that the operations of the last start
    // do not use it up.
    phone.cut_power_after(cut);
    download(phone, 1, "app.img");
    ASSERT_EQ(phone.history().resets.back().value, "power");
    phone.history().console.clear();
    ASSERT_TRUE(comes_to_show(phone, "NETWORK CONNECT"));
    ASSERT_TRUE(flash_of(phone, kBank2) == old_bank);
    // Once the index names bank 1, a further download would write bank 2, and the comparison with
    // the old bank would no longer hold.
    if (phone.setting("IMAGE_INDEX") != "2") break;
    // Until the code is written the image's own settings must be untouched; in later cuts the
    // version may be the old or the new one.
    if (cut < 5020) {
      EXPECT_EQ(phone.setting("IMAGE1_VER"), "0100");
    }
  }
  // Also fails if no cut in the list came late enough, so the loop cannot end without having seen
  // the change of bank.
  EXPECT_EQ(phone.setting("IMAGE_INDEX"), "1");
  EXPECT_TRUE(holds(phone, kBank1, image.code));
}

TEST_F(Upgrade, WhatIsOversizedInTheProvisioningFilesIsNeverCutAndUsed) {
  lab::Telephone& phone = start_registered(201);
  // Together with the 8 characters of "desk/k5/" these 183 make a path of 191, the longest that is
  // fetched.
  const std::string fits(191 - std::string("desk/k5/").size(), 'n');
  // Returns the last file asked for. If the telephone refuses the list or a name in it, that is
  // the list itself, desk/k5/orvfile.ini. The padding with empty lines only ever lengthens the
  // text, and so sets the size of the file without changing what it says.
  const auto asks_for = [&](std::string list, std::size_t padded_to = 0) {
    list.resize(std::max(list.size(), padded_to), '\n');
    tftp.put("desk/k5/orvfile.ini", list);
    upgrades(phone);
    return tftp.requests().back();
  };
  const std::string main = "[PROGRAM]=MAINAPP\n[MAINAPP]=";
  // A list of 1023 bytes with a path of 191 characters is still used. One byte more in the list,
  // or one character more in the path, and no image is asked for.
  EXPECT_EQ(asks_for(main + fits, 1023), "desk/k5/" + fits);
  EXPECT_EQ(asks_for(main + "other", 1024), "desk/k5/orvfile.ini");
  EXPECT_EQ(asks_for(main + fits + "n"), "desk/k5/orvfile.ini");
  // Here the value itself is longer than the 199 characters that one may have; no shortened piece
  // of it may turn up in a request.
  EXPECT_THAT(asks_for(main + std::string(200, 'n')), Not(HasSubstr("nn")));
  // A key, its equals sign and its value may stand on different lines, and spaces inside the value
  // drop out: "= d sp" gives dsp.
  EXPECT_EQ(asks_for("x#[MAINAPP]=hidden\n[MAINAPP]=late\n[PROGRAM]=DSP\n[DSP]\n= d sp"),
            "desk/k5/dsp");
}

TEST_F(Upgrade, EachModelLooksInItsOwnDirectoryAndRemembersIt) {
  lab::Telephone& small = start_registered(201, {.image = "orv7730m"});
  lab::Telephone& medium = start_registered(202, {.settings = {{"BOARD_TYPE", "7740K"}}});
  upgrades(small);
  // This must come before the second telephone's upgrade, as the requests of both gather in one
  // list. It ends at the file list because none was put into the directory "m".
  EXPECT_THAT(tftp.requests(),
              ElementsAre("loadrun.ini", "desk/orvpath.ini", "desk/m/orvfile.ini"));
  upgrades(medium);
  EXPECT_EQ(tftp.requests().back(), "desk/k4/orvfile.ini");

  // Without the first file of the chain, only a directory kept across the power cycle can lead
  // back to desk/m.
  tftp.remove("loadrun.ini");
  small.power_cycle();
  ASSERT_TRUE(comes_to_show(small, "NETWORK CONNECT"));
  upgrades(small);
  EXPECT_EQ(tftp.requests().back(), "desk/m/orvfile.ini");
}

TEST_F(Upgrade, TheCommandDlRefusesWrongWords) {
  lab::Telephone& phone = start_registered(201);
  // Among them are a missing file name, another protocol, a type that is not taken and addresses
  // with a part missing or not a number. Type 9 is itself a good one, as the DSP image is
  // installed with it further down; with the same address there, it is the one-letter name that is
  // refused here.
  for (const std::string words : {"", "tftp 1 192.168.100.2", "ftp 1 192.168.100.2 app.img u p",
                                  "tftp 5 192.168.100.2 app.img", "tftp 9 192.168.100.2 a",
                                  "tftp 1 192.168.100 app.img", "tftp 1 192.168.100.x app.img"}) {
    EXPECT_THAT(phone.shell("dbgcmd \"dl " + words + '"'), HasSubstr("Software upgrade commands:"))
        << words;
  }
  EXPECT_THAT(download(phone, 1, "missing.img"), HasSubstr("Start Upgrade"));
  // The list holds this one name, so none of the refused commands has reached the server.
  EXPECT_THAT(tftp.requests(), ElementsAre("missing.img"));
}

// After a single image written by the developer's command, the telephone says so and restarts two
// seconds later.
TEST_F(Upgrade, TheCommandDlRestartsTwoSecondsAfterTheImageIsWritten) {
  lab::Telephone& phone = start_registered(201);
  tftp.put("app.img", Image{}.file());
  // Typed and not run through shell(), so that the test is free to catch the moment of the message
  // while the command is still at work.
  phone.type("dbgcmd \"dl tftp 1 192.168.100.2 app.img\"\n");
  ASSERT_TRUE(comes_to_print(phone, "[UPGRADE]Reboot... for Restart!", 60s));
  const lab::Time said = lab.now();
  ASSERT_TRUE(comes_to_reset(phone, 5s));
  // Uses the time stamped on the reset, which does not depend on how soon the waiting loop notices
  // it.
  EXPECT_NEAR(std::chrono::duration<double>(phone.history().resets.back().at - said).count(), 2.0,
              0.1);
}

// The routine that the SNMP restart object orders, which a developer may call too.
TEST_F(Upgrade, TheRebootTaskRestartsTheTelephoneOneSecondLater) {
  lab::Telephone& phone = start_registered(201);
  const lab::Time ordered = lab.now();
  EXPECT_THAT(phone.shell("reset_task_init"), HasSubstr("value = 0 "));
  // The task exists only until the reset, so the list has to be read within that second.
  EXPECT_THAT(phone.shell("i"), testing::ContainsRegex("\nreset_task +[0-9a-f]+ +24 "));
  ASSERT_TRUE(comes_to_reset(phone, 5s));
  const auto after = std::chrono::duration<double>(phone.history().resets[0].at - ordered);
  EXPECT_NEAR(after.count(), 1.0, 0.1);
}

// The program list may be as long as any value, 199 characters, and it names the images wanted,
// each of which the console announces.
TEST_F(Upgrade, TheProgramListOfTheLongestValueNamesTheImagesToFetch) {
  lab::Telephone& phone = start_registered(201);
  // 192 times x and MAINAPP make 199 characters. The name is at the very end and not set off by a
  // separator, so it is found only if the whole value is kept and searched. In the second row
  // String is announced but not fetched, having no file name in the list.
  const struct {
    std::string programs;
    std::vector<const char*> announced;
    std::vector<std::string> fetched;
  } cases[] = {
      {std::string(192, 'x') + "MAINAPP", {"Main App"}, {"desk/k5/app.img"}},
      {"DSP,BOOTROM,STRING", {"DSP", "Bootrom", "String"}, {"desk/k5/dsp.img", "desk/k5/boot.img"}},
  };
  for (const auto& each : cases) {
    list(each.programs);
    // The requests of both rows add up, so the row's own begin at this index.
    const std::size_t asked = tftp.requests().size();
    phone.history().console.clear();
    upgrades(phone);
    // All four names are checked in each row, so an announcement of an image that was not wanted
    // fails as well.
    for (const char* image : {"Main App", "DSP", "Bootrom", "String"}) {
      const bool wanted =
          std::ranges::find(each.announced, std::string_view(image)) != each.announced.end();
      EXPECT_EQ(phone.has_printed(std::string("Upgrade ") + image + " Image\n"), wanted)
          << each.programs << ": " << image;
    }
    std::vector<std::string> images;
    for (std::size_t index = asked; index < tftp.requests().size(); ++index) {
      if (!tftp.requests()[index].ends_with(".ini")) images.push_back(tftp.requests()[index]);
    }
    EXPECT_EQ(images, each.fetched) << each.programs;
  }
}

// A file may carry up to 512 bytes beyond its header and code; the console shows the header, each
// check that the image passes and each step of its writing.
TEST_F(Upgrade, AnImageWithUpTo512BytesMoreIsTakenAndEachCheckItPassesIsShown) {
  lab::Telephone& phone = start_registered(201);
  // The vendor line of 25 bytes, the header of 36 and these 451 make 512 bytes beyond the code.
  // With 452 the image is refused for its length.
  tftp.put("desk/k5/app.img", Image{}.file() + std::string(451, 'x'));
  phone.history().console.clear();
  EXPECT_TRUE(upgrades(phone));
  std::string console = phone.console();
  std::erase(console, '\r');
  const std::string rule = "-------------------------------\n";
  // The length 0x1770 is the 6000 bytes of code, and the offset 0x24 the 36 bytes of header before
  // it. The lines between this part and the next are not compared.
  EXPECT_THAT(console, HasSubstr("[UPGRADE]Header information:\n" + rule +
                                 "Magic Number:        0xFF544E49\n"
                                 "Code length:         0x00001770\n"
                                 "Offset:              0x00000024\n"
                                 "Destination Address: 0x94100000\n"
                                 "Executable Address:  0x94100000\n"));
  EXPECT_THAT(console, HasSubstr("Next Header Offset:  0x00000000\n"
                                 "Options:             0x00000002\n" +
                                 rule +
                                 "[UPGRADE]Try Upgrade APPLICATION code image.\n"
                                 "[UPGRADE]Recognized the APPLICATION code image.\n"
                                 "[UPGRADE]Good header checksum\n"
                                 "[UPGRADE]Calculating image checksum...\n"
                                 "[UPGRADE]Good image checksum\n"
                                 "Image type : UPGRADE_TYPE_IMAGE\n"
                                 "image index : 2\n"
                                 "Standby for image update.\n"
                                 "section_base=0xb01d0000, section_size=0x1b0000\n"
                                 "write_size=0x1770\n"
                                 "Erase\nOpen\nWrite\nClose\n"
                                 "Application(IMAGE 2) image upgrade done.\n"));
  EXPECT_THAT(console, HasSubstr("[UPGRADE]Download Success!\n[UPGRADE]Header information:\n"));
  EXPECT_THAT(console,
              HasSubstr("Main Upgrading Server : 192.168.100.2\nImage Name : desk/k5/app.img\n"));
}

// An image of 19 blocks of code steps its download screen by 10 % at each read after the first, and
// stops at 100 % although reads remain.
TEST_F(Upgrade, TheDownloadScreenStopsAtAHundredPercent) {
  lab::Telephone& phone = start_registered(201);
  phone.shell("appconfig_restore_defaults");  // It switches the trace on.
  phone.shell(R"(dbgcmd "spy LCD 0")");
  // With the 61 bytes before the code the file takes 20 reads, while 100 % is reached at the
  // eleventh.
  tftp.put("desk/k5/app.img", Image{random_code(19 * 512)}.file());
  phone.history().console.clear();
  EXPECT_TRUE(upgrades(phone));
  std::vector<int> downloading;
  const std::string& console = phone.console();
  const std::string shown = "LCD: LCD_UPGRADE. index(2) progress(";
  // Moving on by one character after a match is enough to find the next. The number is read up to
  // the bracket that closes it.
  for (std::size_t at = 0; (at = console.find(shown, at)) != std::string::npos; ++at) {
    downloading.push_back(std::stoi(console.substr(at + shown.size())));
  }
  // The exact list also rules out that 100 is drawn again for the reads that remain.
  EXPECT_THAT(downloading, ElementsAre(0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100));
}

// Each image goes through the download, erase and write screens, each from 0 % to 100 %, the
// erase raising its own progress by ten after every third block of the section. An image records
// its own settings alone, and only an application changes the bank that starts.
TEST_F(Upgrade, EachImageShowsEveryStageAndRecordsItselfAlone) {
  lab::Telephone& phone = start_registered(201, {.settings = {{"IMAGE_INDEX", "2"}}});
  phone.shell("appconfig_restore_defaults");  // It switches the trace on.
  phone.shell(R"(dbgcmd "spy LCD 0")");
  const std::string code = random_code(19 * 512);  // ten reads and more: a step of one read
  tftp.put("desk/k5/dsp.img", Image::dsp(code).file());
  tftp.put("desk/k5/boot.img", Image::boot(code).file());
  tftp.put("desk/k5/app.img", Image{code}.file());
  // Read before anything is written, because the BOOTROM row expects this setting to come through
  // unchanged.
  const std::string boot_size = phone.setting("BOOT_SIZE").value_or("");
  // The order matters: the first two rows expect the index still at 2, and the application, last,
  // changes it to 1. The blocks follow from the sections: 0x50000 bytes are 5 blocks of 64 KiB,
  // and 0x1B0000 are 27.
  const struct {
    const char* programs;
    int blocks;  ///< In the section: the first 64 KiB of the flash are eight blocks of 8 KiB.
    std::vector<std::string> printed;
    lab::Settings settings;
  } cases[] = {
      {"DSP",
       5,
       {"Image type : UPGRADE_TYPE_DSP\n", "DSP image upgrade done.\n"},
       {{"DSP_NAME", "dsp.img"},
        {"DSP_VER", "0207"},
        {"DSP_SIZE", "9728"},
        {"DSP_DATE", "2009-06-30"},
        {"IMAGE_INDEX", "2"}}},
      {"BOOTROM",
       9,
       {"Image type : UPGRADE_TYPE_PSP\n", "PSP Bootloader upgrade done.\n"},
       {{"BOOT_NAME", "boot.img"},
        {"BOOT_VER", "0207"},
        {"BOOT_SIZE", boot_size},
        {"BOOT_DATE", "2009-06-30"},
        {"IMAGE_INDEX", "2"}}},
      {"MAINAPP",
       27,
       {"Image type : UPGRADE_TYPE_IMAGE\nimage index : 1\n",
        "Application(IMAGE 1) image upgrade done.\n",
        "Main Upgrading Server : 192.168.100.2\nImage Name : desk/k5/app.img\n"},
       {{"IMAGE1_NAME", "app.img"},
        {"IMAGE1_VER", "0207"},
        {"IMAGE1_SIZE", "9728"},
        {"IMAGE1_DATE", "2009-06-30"},
        {"IMAGE_INDEX", "1"}}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.programs);
    list(each.programs);
    phone.history().console.clear();
    EXPECT_TRUE(upgrades(phone));
    std::string console = phone.console();
    std::erase(console, '\r');

    std::vector<std::pair<int, int>> shown;
    // In these traces index 2 is the download, 3 the erase and 4 the writing.
    const std::regex trace(R"(LCD: LCD_UPGRADE. index\((\d+)\) progress\((\d+)\))");
    for (auto found = std::sregex_iterator(console.begin(), console.end(), trace);
         found != std::sregex_iterator(); ++found) {
      shown.emplace_back(std::stoi((*found)[1]), std::stoi((*found)[2]));
    }
    std::vector<std::pair<int, int>> expected;
    for (int percent = 0; percent <= 100; percent += 10) expected.emplace_back(2, percent);
    expected.emplace_back(3, 0);
    // The division drops the remainder, so three blocks share a value: the 5 blocks of the DSP
    // section give 10, 10, 10, 20, 20, and the 27 of a bank end at 90. The 100 follows as a trace
    // of its own.
    for (int block = 0; block < each.blocks; ++block) expected.emplace_back(3, 10 + block / 3 * 10);
    expected.emplace_back(3, 100);
    for (int percent = 0; percent <= 100; percent += 10) expected.emplace_back(4, percent);
    // The writing shows 100 % twice, once as its last step and once when it is done.
    expected.emplace_back(4, 100);
    expected.emplace_back(7, 0);
    EXPECT_EQ(shown, expected);

    for (const std::string& line : each.printed) EXPECT_THAT(console, HasSubstr(line));
    // Holds for the other images too: neither text is found then, and both searches return npos.
    EXPECT_EQ(console.find("image index"), console.find("image index : 1\n"));
    EXPECT_EQ(console.find("Main Upgrading Server") != std::string::npos,
              std::string_view(each.programs) == "MAINAPP");
    for (const auto& [key, value] : each.settings) EXPECT_EQ(phone.setting(key), value) << key;
  }
}

// With a step of one read, the download screen reaches 80 % at the ninth read, and a download that
// stops short of that is refused. The console shows a dot every 80 reads, and the call server hears
// the upgrade lock released after a written image or a wrong vendor's file, and after nothing else.
TEST_F(Upgrade, ASmallImageNeedsNineReadsAndTheServerHearsWhenTheUpgradeLetsGo) {
  lab::Telephone& phone = start_registered(201);
  // The 61 bytes before the code make the first file exactly 8 blocks and the second one byte
  // longer, which brings the ninth read. The next two lie on either side of 80 blocks in the same
  // way: the first dot comes with the first read and the second with the 81st.
  const struct {
    std::string file;
    bool written;
    std::size_t dots;
    std::size_t releases;
  } cases[] = {
      {Image{random_code(8 * 512 - 61)}.file(), false, 1, 0},
      {Image{random_code(8 * 512 - 60)}.file(), true, 1, 1},
      {Image{random_code(80 * 512 - 61)}.file(), true, 1, 1},
      {Image{random_code(80 * 512 - 60)}.file(), true, 2, 1},
      {Image{.prefix = "VELMORB 0207 2009-06-30\r\n"}.file(), false, 1, 1},
      {Image{.code_sum_error = 1}.file(), false, 1, 0},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(&each - cases);
    tftp.put("desk/k5/app.img", each.file);
    // Reports and console start empty in each row, so the releases and dots counted are its own.
    server.forget_reports();
    phone.history().console.clear();
    EXPECT_EQ(upgrades(phone), each.written);
    lab.run(1s);
    std::string console = phone.console();
    std::erase(console, '\r');
    const std::string started = "[UPGRADE]Start Upgrade(TFTP)...\n";
    const std::size_t at = console.find(started) + started.size();
    // If the text is missing, npos plus its size wraps round to one less than the size, which this
    // catches before the position is used.
    ASSERT_GE(at, started.size());
    EXPECT_EQ(console.find_first_not_of('.', at) - at, each.dots);
    const std::vector<lab::Report> releases = server.reports(lab::kUpgradeLock);
    EXPECT_EQ(releases.size(), each.releases);
    // A first byte of 0 is what marks the lock as released.
    for (const lab::Report& release : releases) EXPECT_EQ(release.payload.at(0), 0);
  }
}

// Each provisioning file is traced as it is asked for; without a server the full upgrade asks for
// none, and says so.
TEST_F(Upgrade, AFullUpgradeTracesEachFileItAsksForAndWithoutAServerAsksForNone) {
  lab::Telephone& phone = start_registered(201);
  phone.shell("appconfig_restore_defaults");  // It switches the trace on.
  phone.shell(R"(dbgcmd "spy UPGR 0")");
  phone.history().console.clear();
  phone.history().screens.clear();
  // An empty server address fails at once. The short run after it gives the trace time to reach
  // the console.
  EXPECT_THAT(phone.shell(R"(kp_upgrade_by_tftp "")", 60s), HasSubstr("value = 0 "));
  lab.run(100ms);
  EXPECT_THAT(tftp.requests(), IsEmpty());
  EXPECT_THAT(phone.console(),
              HasSubstr(" : UPGRADE: Error - Parameter(server address or filename) was wrong\r\n"));
  EXPECT_THAT(phone.console(), Not(HasSubstr("Activated")));
  EXPECT_TRUE(has_shown(phone, {"UPGRADE FAIL", "PLEASE CHECK SERVER ADDR"}));

  tftp.put("desk/k5/app.img", Image{}.file());
  phone.history().console.clear();
  EXPECT_TRUE(upgrades(phone));
  lab.run(100ms);
  for (const char* file : {"loadrun.ini", "desk/orvpath.ini", "desk/k5/orvfile.ini"}) {
    EXPECT_THAT(phone.console(),
                HasSubstr(std::string(" : UPGRADE: Activated(192.168.100.2, ") + file + ")\r\n"));
  }
  EXPECT_THAT(phone.console(), Not(HasSubstr("Error - Parameter")));
}

// Each outcome stays on the display for its time: a failure's reason 5 s, a success 3 s, the images
// tried 2 s and the summary 5 s. Each may come a little late, after the progress screens.
TEST_F(Upgrade, EachOutcomeOfAFullUpgradeStaysOnTheDisplayForItsTime) {
  lab::Telephone& phone = start_registered(201);
  list("DSP MAINAPP");
  // Cut to 4000 bytes, the file ends within its eighth block and is refused for its size, which
  // gives a failure to time beside the success.
  tftp.put("desk/k5/dsp.img", Image::dsp(random_code(9000)).file().substr(0, 4000));
  tftp.put("desk/k5/app.img", Image{}.file());
  EXPECT_TRUE(upgrades(phone));
  // A screen's time is measured up to the next one, so something has to be drawn after the summary
  // as well.
  lab.run(1s);
  const std::vector<std::pair<lab::Screen, lab::Time>> outcomes = {
      {{"FAIL-DSP", "NOT ENOUGH IMAGE SIZE"}, 5s},
      {{"COMPLETE-MAINAPP", "AFTER 3 SEC, NEXT STEP"}, 3s},
      {{"UPGRADE FINISH", "TRY IMAGE :MAIN DSP"}, 2s},
      {{"SUCCESS : MAIN", "FAIL : DSP"}, 5s},
  };
  const auto& screens = phone.history().screens;
  for (const auto& [screen, time] : outcomes) {
    SCOPED_TRACE(screen[0]);
    const auto shown = std::ranges::find(screens, screen, &lab::Stamped<lab::Screen>::value);
    ASSERT_NE(shown, screens.end());
    // Checked before the next entry is read, as the list may end with the screen that was found.
    ASSERT_NE(shown + 1, screens.end());
    const lab::Time lasted = (shown + 1)->at - shown->at;
    EXPECT_GE(lasted, time);
    EXPECT_LE(lasted, time + 100ms);
  }
}

// The version is the four characters after the vendor tag and one separator, and the date the ten
// after one more, whatever the separators are.
TEST_F(Upgrade, ReadsTheVersionAndTheDateAtTheirPlacesWhateverSeparatesThem) {
  lab::Telephone& phone = start_registered(201);
  // The separators are digits on purpose of the check: after the tag come 9, then 0007, 9,
  // 2010-01-02, and 99 in place of the line end. Code that looked for a space or for the end of a
  // number would read something else.
  tftp.put("desk/k5/app.img", Image{.prefix = "VELMORA9000792010-01-0299"}.file());
  EXPECT_TRUE(upgrades(phone));
  EXPECT_EQ(phone.setting("IMAGE2_VER"), "0007");
  EXPECT_EQ(phone.setting("IMAGE2_DATE"), "2010-01-02");
}

// Each type of image needs its own bit in the header's Options word; every other bit set does not
// make up for it.
TEST_F(Upgrade, EachTypeOfImageNeedsItsOwnOptionBit) {
  lab::Telephone& phone = start_registered(201);
  const std::string images = flash_of(phone, kImageSections);
  const struct {
    const char* programs;
    const char* file;
    Image image;
    const char* screen;
  } cases[] = {
      {"DSP", "desk/k5/dsp.img", Image::dsp(random_code(6000)), "FAIL-DSP"},
      {"BOOTROM", "desk/k5/boot.img", Image::boot(random_code(6000)), "FAIL-BOOT"},
      {"MAINAPP", "desk/k5/app.img", Image{}, "FAIL-MAINAPP"},
  };
  // Each case is copied, since its options are changed below and the table is constant.
  for (auto each : cases) {
    SCOPED_TRACE(each.programs);
    // Turns every bit round: the image's own bit goes out and all the others come on. For the
    // application, 0x00000002 becomes 0xFFFFFFFD.
    each.image.options = ~each.image.options;
    list(each.programs);
    tftp.put(each.file, each.image.file());
    EXPECT_FALSE(upgrades(phone));
    EXPECT_TRUE(has_shown(phone, {each.screen, "MISMATCH CODE ID"}));
  }
  EXPECT_TRUE(flash_of(phone, kImageSections) == images);
}

// Runs the orv-image program as a real process on files in the lab's folder. pack() writes the
// code and has it packed, orv_image() starts the program and collects its complaints, and the
// tests give the result to a telephone or back to the program's own inspection.
class ImageTool : public Upgrade {
 protected:
  /// Returns what it wrote to its standard error, having checked that its status agrees.
  std::string orv_image(std::vector<std::string> arguments) {
    // The program's path goes in front, so callers give only the command and its options.
    arguments.insert(arguments.begin(), lab::program_path("orv-image"));
    lab::Process tool(arguments, path("errors"));
    while (!tool.has_ended()) std::this_thread::yield();
    const std::string errors = file_content(path("errors"));
    // The two must agree: an error text without a failing status, or a failing status without a
    // text, is a fault of its own.
    EXPECT_EQ(tool.finish().empty(), errors.empty());
    std::filesystem::remove(path("errors"));
    return errors;
  }

  std::string pack(const char* type, const std::string& code, const char* version = "0309") {
    // The temporary stream closes at the end of the statement, so the code is complete on the disk
    // before the program reads it.
    std::ofstream(path("code")) << code;
    return orv_image({"pack", "--type", type, "--version", version, "--date", "2010-01-02",
                      path("code"), path("image")});
  }

  [[nodiscard]] std::string path(const char* name) const { return lab.folder() / name; }
};

TEST_F(ImageTool, PacksImagesThatATelephoneTakesAndRebootsInto) {
  lab::Telephone& phone = start_registered(201);
  // Packs, serves and downloads one image, then waits until the restarted telephone reports to the
  // server, so that the next installation meets a running one. The earlier reports are forgotten
  // first, or the wait would end at once.
  const auto install = [&](const char* name, int type, const std::string& code) {
    EXPECT_EQ(pack(name, code), "");
    tftp.put("image", file_content(path("image")));
    EXPECT_THAT(download(phone, type, "image"), HasSubstr("[UPGRADE]Reboot... for Restart!"));
    phone.history().console.clear();
    server.forget_reports();
    EXPECT_TRUE(lab.run_until([&] { return !server.reports().empty(); }, 30s));
  };
  const std::string code = random_code(9001);
  // The added text makes the end of the code recognisable. The whole of it is compared below, from
  // offset 36, behind the header that the DSP section keeps.
  const std::string dsp = dsp_code_of(phone) + "the very end";
  install("boot", 0, code);
  install("dsp", 9, dsp);
  // The application comes last, and its version, 0309, is what the final registration must carry.
  install("app", 1, code);

  EXPECT_TRUE(holds(phone, kBootSection, code));
  EXPECT_TRUE(holds(phone, {kDspSection.offset + 36, kDspSection.size - 36}, dsp));
  EXPECT_TRUE(holds(phone, kBank2, code));
  EXPECT_THAT(registered_version(), ElementsAre(0x03, 0x09));
}

TEST_F(ImageTool, SaysWhichCheckAnImageFails) {
  // Each row damages one thing and names the complaint it must bring. The DSP code fills its
  // section of 0x50000 bytes by itself, so there is no room for what goes before it.
  const std::pair<std::string, const char*> cases[] = {
      {"VELM", "wrong vendor tag"},
      {Image{random_code(4000)}.file(), "not enough image size"},
      {Image{}.file() + std::string(452, 'x'), "wrong image length"},
      {Image{.options = 1}.file(), "type mismatch"},
      {Image{.header_sum_error = 1}.file(), "bad header checksum"},
      {Image{.offset = 0xFFFF'FFF0}.file(), "too short for its code"},
      {Image{.code_sum_error = 1}.file(), "bad code checksum"},
      {Image::dsp(random_code(0x5'0000)).file(), "too big"},
  };
  for (const auto& [file, fault] : cases) {
    std::ofstream(path("image")) << file;
    EXPECT_THAT(orv_image({"inspect", path("image")}), HasSubstr(fault));
  }
  std::ofstream(path("image")) << Image{}.file();
  EXPECT_EQ(orv_image({"inspect", path("image")}), "");
  // The same file has just passed without a type; it is the type asked for that makes it fail.
  EXPECT_THAT(orv_image({"inspect", "--type", "dsp", path("image")}), HasSubstr("type mismatch"));
  EXPECT_THAT(orv_image({"inspect", path("missing")}), HasSubstr("No such file"));
  EXPECT_THAT(pack("app", random_code(9000), "1.5"), HasSubstr("four digits"));
}

}  // namespace
}  // namespace tests
