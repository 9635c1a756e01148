// Every message id at every length, with random contents, from the server and from a stranger.
#include <fstream>
#include <random>
#include <sstream>

#include "tests/system/signalling/support.h"

namespace tests::signalling {
namespace {

constexpr std::size_t kLongest = 512;
constexpr int kIdsInShare = 64;
/// Few enough to wait in the telephone's socket together.
constexpr std::size_t kBatch = 32;
constexpr std::uint8_t kEcho = 114;

/// The parameter is the dialect, and the first of the ids that the test takes.
class Barrage : public Registered, public testing::WithParamInterface<std::tuple<Dialect, int>> {
 protected:
  using Tamper = std::function<void(lab::Order&)>;

  Barrage() : Registered({.dialect = std::get<Dialect>(GetParam())}) {
    for (std::uint8_t& byte : noise_) byte = static_cast<std::uint8_t>(random_());
  }

  void send_every_id(lab::CallServer& from, const Tamper& tamper) {
    const int first = std::get<int>(GetParam());
    for (int id = first; id < first + kIdsInShare; ++id) {
      for (const std::uint8_t family : {lab::kNormal, lab::kLarge}) {
        ASSERT_NO_FATAL_FAILURE(send_every_length(from, family, id, tamper));
      }
    }
    // These take no notice of the id.
    for (const std::uint8_t family : {lab::kEmergency, lab::kSpot, lab::kWide}) {
      ASSERT_NO_FATAL_FAILURE(send_every_length(from, family, first, tamper));
    }
  }

  std::uint8_t pick(std::initializer_list<std::uint8_t> choices) {
    return std::data(choices)[random_() % choices.size()];
  }

 private:
  void send_every_length(lab::CallServer& from, std::uint8_t family, int id, const Tamper& tamper) {
    for (std::size_t length = 0; length <= kLongest; ++length) {
      const std::uint8_t* const noise = &noise_[random_() % (noise_.size() - kLongest)];
      lab::Order message{family, static_cast<std::uint8_t>(id), {noise, noise + kLongest}};
      message.payload.resize(std::max<std::size_t>(length, 13) - 12);
      message.header_class = pick({0x00, 0x40, 0x40, 0xA7, 0xA8});
      message.header_code = static_cast<std::uint8_t>(random_() % 13);
      tamper(message);
      const Octets datagram = lab::to_datagram(message);
      from.send_bytes(address_of(201), base::Bytes(datagram).first(length));
      if (length % kBatch == 0) {
        // A call that the noise has started would only slow the rest.
        if (id == lab::order::stop_media().id) from.send(address_of(201), lab::order::stop_media());
        ASSERT_TRUE(has_read_it_all())
            << "family " << int{family} << ", id " << id << ", " << length;
      }
    }
  }

  /// The telephone answers this order only after all that came before it.
  bool has_read_it_all() {
    server.forget_reports();
    server.send(address_of(201), large(kEcho, ""));
    return lab.run_until([&] { return !server.reports(kEcho).empty(); }, 60s);
  }

  std::minstd_rand random_{4};
  Octets noise_ = Octets(1 << 16);
};

using FromTheServer = Barrage;
using FromAStranger = Barrage;

std::string share_name(const testing::TestParamInfo<Barrage::ParamType>& info) {
  return (std::get<Dialect>(info.param) == Dialect::kp ? "KP_" : "HXR_") +
         std::to_string(std::get<int>(info.param));
}
const auto kShares = testing::Range(0, 256, kIdsInShare);
INSTANTIATE_TEST_SUITE_P(Ids, FromTheServer, testing::Combine(kDialects, kShares), share_name);
// HXR is the dialect with the header orders.
INSTANTIATE_TEST_SUITE_P(Ids, FromAStranger,
                         testing::Combine(testing::Values(Dialect::hxr), kShares), share_name);

TEST_P(FromTheServer, NothingCrashesOrHangsTheTelephone) {
  // Orders that rightly reboot it, or send it to another server, have tests of their own.
  const bool is_kp = server.setup().dialect == Dialect::kp;
  send_every_id(server, [&](lab::Order& message) {
    std::uint8_t& first = message.payload.front();
    const bool upgrades = message.id == 1 && (!is_kp || first == 1);
    const bool moves = message.id == 48 && first == 52;
    if (message.family == lab::kLarge && (upgrades || moves)) first = 0;
  });

  order(large(48, "00"));
  lab.run(15s);
  order(lab::order::show("Still here"));
  EXPECT_TRUE(phone().has_shown("Still here"));
  phone().press("5");
  EXPECT_EQ(server.reports(lab::kEventReport).size(), 1);
  EXPECT_THAT(phone().history().resets, IsEmpty());
}

TEST_P(FromAStranger, NothingChanges) {
  lab::IpHost elsewhere(lab.lan(), {192, 168, 100, 66});
  lab::CallServer stranger(elsewhere);
  const auto flash = [&] {
    return (std::ostringstream() << std::ifstream(phone().flash_file()).rdbuf()).str();
  };
  order(lab::order::switches({lab::order::kClockOff}));
  const std::string status = phone().shell("kp_show_status 1");
  const std::string stored = flash();
  phone().history() = {};

  send_every_id(stranger, [&](lab::Order& message) {
    if (message.header_class != 0) return;
    message.header_class = 0x0B;
    message.header_code = pick({0xA0, 0xA3});
  });

  EXPECT_THAT(phone().history().screens, IsEmpty());
  EXPECT_THAT(phone().history().lamps, IsEmpty());
  EXPECT_THAT(phone().history().resets, IsEmpty());
  EXPECT_EQ(phone().console(), "");
  EXPECT_THAT(stranger.reports(), IsEmpty());
  EXPECT_TRUE(flash() == stored);
  const auto steady = [](std::string text) { return text.erase(text.find("LINK TEST fail"), 19); };
  EXPECT_EQ(steady(phone().shell("kp_show_status 1")), steady(status));
}

}  // namespace
}  // namespace tests::signalling
