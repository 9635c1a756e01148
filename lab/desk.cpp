// Setting the desk up, and the two ways to use it.
#include "lab/desk.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "lab/dhcp_server.h"
#include "lab/lab.h"
#include "lab/panel/panel.h"
#include "lab/sound.h"

namespace lab {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr base::Ipv4Address kServerAddress{192, 168, 100, 2};
constexpr Time kTidyEvery = 60s;

struct Extension {
  std::string number;
  std::string mac;
  /// What its microphone hears in the scripted call.
  int hertz;
};
// plug_in tells 201 by its place in this array, and print_displays pairs entries with telephones
// by index. So pass references to these entries, not copies, and plug them in in this order.
const std::array<Extension, 2> kExtensions = {
    {{"201", "00:E0:A6:77:20:10", 440}, {"202", "00:E0:A6:77:20:20", 660}}};

bool has_sound_card() {
  std::error_code absent;
  // With an error code, a missing directory gives an empty range instead of an exception, so it
  // counts as no card. The directory alone is not enough: an entry for PCM must be in it.
  return std::ranges::any_of(fs::directory_iterator("/dev/snd", absent), [](const auto& entry) {
    return entry.path().filename().string().starts_with("pcm");
  });
}

/// A device, or "none".
std::string audio_device(const DeskSetup& setup) {
  if (setup.audio != "auto") return setup.audio;
  return has_sound_card() ? "default" : "none";
}

/// Since its latest reset, if it has had one.
Time last_start(const Telephone& phone) {
  const auto& resets = phone.history().resets;
  return resets.empty() ? Time{} : resets.back().at;
}

// The members are built in the order of their declaration: the host needs the LAN, and both
// servers need the host. They are destroyed in reverse, so keep that order.
class Desk {
 public:
  Desk(const DeskSetup& setup, Clock clock)
      : lab({.clock = clock}),
        host(lab.lan(), kServerAddress),
        dhcp(host, {.routers = {kServerAddress}, .call_server = kServerAddress}),
        server(host, at_local_time(setup.server)),
        setup_(setup) {
    fs::create_directories(setup.folder);
  }

  Telephone& plug_in(const Extension& extension, TelephoneSetup phone) {
    phone.name = extension.number;
    // This compares addresses, not contents, so a copy of the first entry would lose the held key.
    if (&extension == &kExtensions.front()) phone.hold = setup_.hold;
    if (const std::string audio = audio_device(setup_); audio != "none") {
      phone.arguments = {"--audio", audio};
    }
    // 7750K and 7740K run the same image and differ only in BOARD_TYPE.
    phone.image = setup_.model == "7730M" ? "orv7730m" : "orv7750k";
    // For example 201-orv7750k.bin. Extensions never share a file, but 7750K and 7740K do, as the
    // name holds the image and not the model.
    phone.flash = setup_.folder / (extension.number + '-' + phone.image + ".bin");
    phone.settings = {{"LCD_TYPE", setup_.lcd}, {"BOARD_TYPE", setup_.model}};
    // From then on the network settings are the user's to change.
    if (!fs::exists(phone.flash)) {
      // The password is the default of Account, which the account added below keeps too, so the
      // two match on a first start. Deleting the flash file brings these settings back.
      phone.settings.insert({{"HWA_0", extension.mac},
                             {"NETWORK_MODE", "DHCP"},
                             {"PNP_ENABLE", "TRUE"},
                             {"PHONE_PASS", Account{}.password}});
    }
    // The telephone's login is its MAC address without colons, such as 00E0A6772010.
    std::string login = extension.mac;
    std::erase(login, ':');
    server.add_account({.number = extension.number, .login = login});
    return lab.add_telephone(phone);
  }

  Lab lab;
  IpHost host;
  DhcpServer dhcp;
  CallServer server;

 private:
  // Only a reference, so the setup must outlive the desk.
  const DeskSetup& setup_;
};

void print_displays(const char* step, const Lab& lab) {
  std::printf("%5.1f s  %s\n", std::chrono::duration<double>(lab.now()).count(), step);
  for (std::size_t index = 0; index < kExtensions.size(); ++index) {
    const Screen& lines = lab.telephones()[index]->lcd();
    std::printf("         %s  | %s\n              | %s\n", kExtensions[index].number.c_str(),
                lines.at(0).c_str(), lines.at(1).c_str());
  }
}

void report_earpiece(const Extension& listener, const Extension& talker, const Sound& heard) {
  std::printf("%s heard %d Hz at %.0f dB; the microphone of %s was given %d Hz.\n",
              listener.number.c_str(), heard.frequency(), heard.level(), talker.number.c_str(),
              talker.hertz);
  // The tones differ by far more than this tolerance: 201 must hear 660 Hz and 202 must hear 440
  // Hz. A telephone that hears its own microphone therefore fails as well.
  if (std::abs(heard.frequency() - talker.hertz) > 2) {
    throw std::runtime_error(listener.number + " did not hear " + talker.number);
  }
}

}  // namespace

CallServerSetup at_local_time(CallServerSetup server) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Adding the offset makes a clock that is read as UTC show local time. Nine hours east of UTC,
  // 32400 seconds are added, and 12:00 becomes 21:00.
  server.epoch = std::chrono::sys_seconds(std::chrono::seconds(now + local.tm_gmtoff));
  return server;
}

void open_desk(const DeskSetup& setup) {
  std::string notice = "Lift 201, dial 202, change to it and lift it. Headphones avoid feedback.";
  if (audio_device(setup) == "none") {
    notice = "No sound card, so calls are silent. Lift 201 and dial 202.";
  }

  Desk desk(setup, Clock::real);
  Panel panel(desk.lab, notice);
  for (const Extension& extension : kExtensions) {
    // The lambda below is kept beyond this pass of the loop. It may capture both names by
    // reference because they are references themselves, to a table entry and to the telephone that
    // plug_in returned.
    Telephone& phone = desk.plug_in(extension, {});
    // The server still counts a telephone that is being power-cycled until it registers again.
    panel.add(phone, extension.number + " ORV" + setup.model, [&] {
      return desk.server.has_registered(extension.number, last_start(phone)) ? "registered"
                                                                             : "not registered";
    });
  }
  // The servers keep all that they hear, which only a test has a use for.
  Timer tidy(desk.lab.agenda(), [&] {
    desk.server.forget_reports();
    desk.dhcp.heard().clear();
    // The timer starts itself again, so the clearing goes on for as long as the panel runs.
    tidy.start(kTidyEvery);
  });
  tidy.start(kTidyEvery);
  panel.run();
}

void try_a_call(const DeskSetup& setup) {
  // A sound card plays at its own pace, so the call that it plays keeps to the wall clock.
  const std::string audio = audio_device(setup);
  if (audio != "none") std::printf("The call plays on %s, on the real clock.\n", audio.c_str());
  if (!setup.hold.empty()) std::printf("201 starts holding the %s key.\n", setup.hold.c_str());
  // Shows these lines before the wait for the telephones, even when the output goes to a pipe.
  std::fflush(stdout);
  Desk desk(setup, audio == "none" ? Clock::manual : Clock::real);
  Lab& lab = desk.lab;
  const auto wav = [&](const Extension& extension, const char* what) {
    // 201-mic.wav is what 201's microphone hears, and 201.wav what its earpiece plays.
    return lab.folder() / (extension.number + what + ".wav");
  };
  const auto plug_in = [&](const Extension& extension) -> Telephone& {
    // The tone must be on disk before the telephone that reads it is plugged in.
    Sound::tone(extension.hertz, -15).write(wav(extension, "-mic"));
    return desk.plug_in(extension, {.mic = wav(extension, "-mic"), .earpiece = wav(extension, "")});
  };
  const auto expect = [&](const char* step, Time limit, const std::function<bool()>& done) {
    const bool happened = lab.run_until(done, limit);
    // One more second lets the displays settle. They are printed before the check, so a failed
    // step shows its state too.
    lab.run(1s);
    print_displays(step, lab);
    if (happened) return;
    const std::string held = setup.hold.empty() ? "" : ", with 201 started holding " + setup.hold;
    throw std::runtime_error("this did not happen: " + std::string(step) + held);
  };
  // These names refer to the array's own entries, as the address check in Desk::plug_in needs.
  const auto& [first, second] = kExtensions;
  Telephone& caller = plug_in(first);
  Telephone& callee = plug_in(second);

  expect("Both find the call server and register", 60s,
         [&] { return desk.server.has_registered("201") && desk.server.has_registered("202"); });
  caller.lift();
  caller.dial("202");
  expect("201 dials, and 202 rings", 3s,
         [&] { return callee.shows("Call from 201") && callee.lamp("RING") != 0; });
  callee.lift();
  expect("202 answers", 3s, [&] { return caller.shows("Talking") && callee.shows("Talking"); });
  // Taken after the extra second in expect, when both already show the call. The two seconds that
  // follow cover the stretch from 0.5 to 1.5 seconds that is measured below.
  const Time talking_from = lab.now();
  lab.run(2s);
  caller.hang_up();
  callee.hang_up();
  expect("Both hang up", 3s, [&] { return !caller.shows("Talking") && !callee.shows("Talking"); });

  caller.switch_off();
  callee.switch_off();
  const auto heard_by = [&](const Extension& extension) {
    // Half a second in, whatever the telephones' own clocks began at.
    return Sound::read(wav(extension, "")).between(talking_from + 500ms, talking_from + 1500ms);
  };
  report_earpiece(first, second, heard_by(first));
  report_earpiece(second, first, heard_by(second));
  std::puts("The call worked.");
}

void open_panel(const fs::path& socket) {
  // The telephone runs outside this lab, so only the real clock can keep pace with it.
  Lab lab({.clock = Clock::real});
  // Its number, if the socket is named for it as the README names them.
  const std::string name = socket.stem();
  Telephone& phone = lab.attach(socket, name, [&](const std::string& why) {
    std::printf("Waiting for the telephone at %s: %s. Ctrl-C gives up.\n", socket.c_str(),
                why.c_str());
    // Without this the message could stay in the buffer while attach is still waiting.
    std::fflush(stdout);
  });
  Panel panel(lab, "Attached to " + socket.string() + ". The telephone runs on when you quit.");
  panel.add(phone, name);
  panel.run();
}

}  // namespace lab
