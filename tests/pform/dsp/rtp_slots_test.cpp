// Which media slots run, for which channel and logical channel, as the starts, stops and changes
// of a call come: what the shell's slot list and the console say.
#include <gmock/gmock.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "host/program/events.h"
#include "pform/application/core/main_mcb.h"
#include "pform/application/dsp/api/indications.h"
#include "pform/application/dsp/rtp/rtp_manager.h"
#include "pform/bsp/config_record.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "port/shell.h"
#include "tests/pform/dsp/command_log.h"
#include "tests/pform/dsp/trace_key.h"
#include "tests/support/on_network.h"
#include "tests/support/trace_lines.h"

namespace orv {
namespace {

using tests::trace_lines;

using testing::ElementsAre;

constexpr base::Endpoint kLocal{{}, 9000};
constexpr base::Endpoint kPeer{tests::kOwnAddress, 20000};
constexpr base::Endpoint kOtherPeer{tests::kOwnAddress, 20010};
constexpr base::Endpoint kPeerOtherPort{tests::kOwnAddress, 20002};
constexpr base::Endpoint kAnyone{{}, 20000};

class RtpSlots : public CommandLog, host::Events {
 protected:
  RtpSlots() { host::report_events_to(this); }
  ~RtpSlots() override {
    host::report_events_to(nullptr);
    main_mcb.mcb_spy_rtp = key_;
    gw_config_record.spy_level = 0;
  }

  /// Runs `body` on the network, with a DSP that takes every command, the transmit task and the
  /// trace key "RTP", and no slot running. The media sockets are made once and kept for the life
  /// of the program, so the slots run in a program of their own.
  void with_slots(const std::function<void()>& body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
          run_slots(body);
          std::exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
  }

  void run_slots(const std::function<void()>& body) {
    with_fifos([&] {
      tests::attach_to_network();
      main_mcb.mcb_spy_rtp = start_with_trace_key("RTP", SPY_EVENT);
      initRTPTask();
      for (const int channel : {0, 1}) stop(channel, RTP_STOP_ALL);
      printed();
      body();
      for (const int channel : {0, 1}) stop(channel, RTP_STOP_ALL);
      XspyRestoreLevels();
    });
  }

  static int start(int channel, base::Endpoint remote, RtpMode mode = RTP_START_NORMAL) {
    return rtp_manager_control(RtpCommand::start, channel, kLocal, remote, 20, RTP_SEND_RECEIVE,
                               mode);
  }
  static int stop(int channel, RtpMode mode, base::Endpoint remote = kPeer) {
    return rtp_manager_control(RtpCommand::stop, channel, kLocal, remote, 20, 0, mode);
  }

  /// The line of each slot that the shell's "rtpc" traces, without its time.
  std::vector<std::string> slots() {
    port::taskDelay(2);
    printed_.clear();
    const port::ShellSymbol* symbol = port::ShellSymbol::first;
    while (symbol != nullptr && std::string_view(symbol->name) != "rtpc") symbol = symbol->next;
    EXPECT_NE(symbol, nullptr);
    if (symbol != nullptr) symbol->invoke({});
    port::taskDelay(2);
    std::vector<std::string> lines = trace_lines(printed_);
    printed_.clear();
    return lines;
  }

  /// The trace lines that the console has shown since the last call, without their times.
  std::vector<std::string> traced() {
    port::taskDelay(2);
    std::vector<std::string> lines = trace_lines(printed_);
    printed_.clear();
    return lines;
  }

  /// What the console has shown since the last call, with the trace lines left out.
  std::string printed() {
    port::taskDelay(2);
    static const std::regex kTraceLine(".{13} : [^\r]*\r\n");
    return std::regex_replace(std::exchange(printed_, {}), kTraceLine, "");
  }

 private:
  void console(std::string_view text) override { printed_ += text; }

  std::string printed_;
  SpyKey key_ = main_mcb.mcb_spy_rtp;
};

std::string slot(int index, int channel, int logical, const char* direction, bool running) {
  return "RTP index = " + std::to_string(index) + "(TCID:" + std::to_string(channel) +
         ", LC:" + std::to_string(logical) + ", TX/RX:" + direction +
         ") Status = " + (running ? "Run" : "Stop");
}

// A start while a stream runs to the same remote end is refused; to another, every stream stops
// first and the new one takes slot 0.
TEST_F(RtpSlots, AStartForAnotherRemoteEndStopsWhatRunsAndOneForTheSameIsRefused) {
  with_slots([&] {
    EXPECT_EQ(start(0, kPeer), 1);
    EXPECT_TRUE(get_rtp_status());
    const std::vector<std::string> first = slots();
    ASSERT_EQ(first.size(), 3U);
    EXPECT_EQ(first[0], slot(0, 0, 1, "11", true));
    EXPECT_THAT(first[1], testing::EndsWith("Status = Stop"));
    EXPECT_THAT(first[2], testing::EndsWith("Status = Stop"));
    printed();

    EXPECT_EQ(start(0, kPeer), 0);
    EXPECT_EQ(printed(), "Now RTP Running... ### Same Network Information\n");
    EXPECT_EQ(start(1, kPeer, RTP_START_ADDITIONAL), 0) << "the same remote end";
    printed();

    EXPECT_EQ(start(0, kPeerOtherPort), 1);
    EXPECT_EQ(printed(),
              "Now RTP Running... ### Other Network Information....\n### Close All RTP\n");
    const std::vector<std::string> second = slots();
    EXPECT_EQ(second[0], slot(0, 0, 1, "11", true));
    EXPECT_THAT(second[1], testing::EndsWith("Status = Stop"));
  });
}

// A stream is logical channel 1 on channel 0 and 2 on channel 1; an additional one is 2 on
// channel 0 and 1 on any other.
TEST_F(RtpSlots, EachStopModeEndsItsOwnStreamsOfTheChannelAlone) {
  with_slots([&] {
    const struct {
      int channel;
      RtpMode start_mode;
      int logical;
      int stop_channel;
      RtpMode stop_mode;
      base::Endpoint stop_remote;
      bool runs;
      int logical_after;
    } cases[] = {
        {0, RTP_START_ADDITIONAL, 2, 0, RTP_STOP_ADDITIONAL, kPeer, false, 2},
        {0, RTP_START_NORMAL, 1, 0, RTP_STOP_ADDITIONAL, kPeer, true, 1},
        {1, RTP_START_ADDITIONAL, 1, 1, RTP_STOP_ADDITIONAL, kPeer, true, 1},
        {0, RTP_START_ADDITIONAL, 2, 0, RTP_STOP_KEEP_ADDITIONAL, kPeer, true, 1},
        {1, RTP_START_NORMAL, 2, 1, RTP_STOP_KEEP_ADDITIONAL, kPeer, true, 1},
        {0, RTP_START_NORMAL, 1, 0, RTP_STOP_KEEP_ADDITIONAL, kPeer, false, 1},
        {1, RTP_START_ADDITIONAL, 1, 1, RTP_STOP_KEEP_ADDITIONAL, kPeer, false, 1},
        {0, RTP_START_ADDITIONAL, 2, 1, RTP_STOP_ADDITIONAL, kPeer, true, 2},
        {0, RTP_START_NORMAL, 1, 1, RTP_STOP_ALL, kPeer, true, 1},
        {0, RTP_START_NORMAL, 1, 0, RTP_STOP_ALL, kPeer, false, 1},
        {0, RTP_START_NORMAL, 1, 0, RTP_STOP_REMOTE, kPeer, false, 1},
        {0, RTP_START_NORMAL, 1, 0, RTP_STOP_REMOTE, kAnyone, false, 1},
        {0, RTP_START_NORMAL, 1, 0, RTP_STOP_REMOTE, {{}, 1234}, false, 1},
        {0, RTP_START_NORMAL, 1, 0, RTP_STOP_REMOTE, kOtherPeer, true, 1},
        {0, RTP_START_NORMAL, 1, 0, RTP_STOP_REMOTE, kPeerOtherPort, true, 1},
        {1, RTP_START_NORMAL, 2, 0, RTP_STOP_REMOTE, kPeer, true, 2},
        {0, RTP_START_NORMAL, 1, 0, static_cast<RtpMode>(4), kPeer, true, 1},
    };
    for (const auto& [channel, start_mode, logical, stop_channel, stop_mode, stop_remote, runs,
                      logical_after] : cases) {
      const std::string what = "start " + std::to_string(channel) + "/" +
                               std::to_string(start_mode) + ", stop " +
                               std::to_string(stop_channel) + "/" + std::to_string(stop_mode);
      ASSERT_EQ(start(channel, kPeer, start_mode), 1) << what;
      EXPECT_EQ(slots().at(0), slot(0, channel, logical, "11", true)) << what;
      EXPECT_EQ(stop(stop_channel, stop_mode, stop_remote), 1) << what;
      EXPECT_EQ(slots().at(0), slot(0, channel, logical_after, "11", runs)) << what;
      EXPECT_EQ(get_rtp_status(), runs) << what;
      stop(channel, RTP_STOP_ALL);
    }
  });
}

TEST_F(RtpSlots, AChangeGivesTheStreamsOfItsChannelTheNewDirection) {
  with_slots([&] {
    ASSERT_EQ(start(1, kPeer), 1);
    EXPECT_EQ(
        rtp_manager_control(RtpCommand::change, 0, kLocal, kPeer, 20, RTP_RECEIVE, RTP_STOP_ALL),
        1);
    EXPECT_EQ(slots().at(0), slot(0, 1, 2, "11", true)) << "another channel";
    EXPECT_EQ(
        rtp_manager_control(RtpCommand::change, 1, kLocal, kOtherPeer, 20, RTP_SEND, RTP_STOP_ALL),
        1);
    EXPECT_EQ(slots().at(0), slot(0, 1, 2, "10", true)) << "whatever its remote end and mode";
  });
}

// Each command is traced with its addresses, channel, mode and direction, the direction word read
// as a row of the media attribute names; a start that opens its tasks traces nothing more.
TEST_F(RtpSlots, EachCommandIsTracedWithWhatItCarries) {
  with_slots([&] {
    const struct {
      RtpCommand command;
      const char* title;
      int channel;
      std::uint32_t direction;
      RtpMode mode;
      const char* direction_text;
    } cases[] = {
        {RtpCommand::change, " [CHANGE RTP]", 2, 0, RTP_STOP_ALL, "default-sendrecv"},
        {RtpCommand::change, " [CHANGE RTP]", 2, 1, RTP_STOP_ALL, "inactive"},
        {RtpCommand::stop, " [STOP RTP]", 1, 2, RTP_STOP_KEEP_ADDITIONAL, "sendrecv"},
        {RtpCommand::stop, " [STOP RTP]", 0, 3, RTP_STOP_ADDITIONAL, "sendonly"},
        {RtpCommand::change, " [CHANGE RTP]", 2, 4, RTP_STOP_ALL, "recvonly"},
        {RtpCommand::change, " [CHANGE RTP]", 2, 5, RTP_STOP_ALL, "default-sendrecv"},
        {RtpCommand::change, " [CHANGE RTP]", 2, 6, RTP_STOP_ALL, "default-sendrecv"},
        {RtpCommand::change, " [CHANGE RTP]", 2, RTP_SEND_RECEIVE, RTP_STOP_ALL,
         "default-sendrecv"},
        {RtpCommand::start, " [START RTP]", 1, 2, RTP_START_ADDITIONAL, "sendrecv"},
    };
    for (const auto& [command, title, channel, direction, mode, direction_text] : cases) {
      SCOPED_TRACE(direction);
      rtp_manager_control(command, channel, kLocal, kPeer, 20, direction, mode);
      EXPECT_THAT(traced(),
                  ElementsAre(std::string(38, '-'), title, " Local  Addr = 0.0.0.0, Port = 9000",
                              " Remote Addr = 192.168.100.10, Port = 20000",
                              " TCID = " + std::to_string(channel) +
                                  ", RTP MODE    = " + std::to_string(mode),
                              std::string(" Direction = ") + direction_text + "             ",
                              " " + std::string(38, '-') + "\n"));
    }
  });
}

// A stream begins in silence: any tone of channel 0 stops as a stream of either channel starts.
TEST_F(RtpSlots, AStartEndsTheToneOfChannel0) {
  with_slots([&] {
    for (const int channel : {0, 1}) {
      taken();
      ASSERT_EQ(start(channel, channel == 0 ? kPeer : kOtherPeer), 1);
      EXPECT_THAT(taken(), testing::Contains(Command{10, 0x0801, 9, {0x1001}})) << channel;
    }
  });
}

// While a stream runs, the DSP is asked for its receive and transmit figures every five seconds,
// for the sender report; after its end, never again.
TEST_F(RtpSlots, TheFiguresAreAskedForEveryFiveSecondsWhileAStreamRuns) {
  const auto asked = [&] {
    std::vector<std::uint32_t> at;
    const std::vector<std::uint32_t> when = ticks();
    const std::vector<Command> sent = taken();
    for (std::size_t i = 0; i < sent.size(); ++i) {
      if (sent[i] == Command{14, 0x0801, 2067, {0, 2, 0}}) at.push_back(when[i]);
    }
    return at;
  };
  with_slots([&] {
    taken();
    ASSERT_EQ(start(0, kPeer), 1);
    const std::uint32_t opened = port::tickGet();
    port::taskDelay(5 * 2500 + 100);
    const std::vector<std::uint32_t> at = asked();
    ASSERT_EQ(at.size(), 5U);
    for (std::size_t i = 0; i < at.size(); ++i) {
      EXPECT_NEAR(at[i] - opened, (i + 1) * 2500, 2) << i;
    }
    stop(0, RTP_STOP_ALL);
    port::taskDelay(3 * 2500);
    EXPECT_THAT(asked(), testing::IsEmpty());
  });
}

// As a stream's report task ends it has the DSP's figures of channel 0 reset, asking for none of
// them: an answer then could go out as a report to the next call's peer.
TEST_F(RtpSlots, AStreamThatEndsResetsTheFiguresOfChannel0AndAsksForNone) {
  with_slots([&] {
    ASSERT_EQ(start(1, kPeer), 1);
    port::taskDelay(10);
    taken();
    stop(1, RTP_STOP_ALL);
    port::taskDelay(10);
    std::vector<Command> requests = taken();
    std::erase_if(requests, [](const Command& each) { return each.code != 2067; });
    EXPECT_THAT(requests, ElementsAre(Command{14, 0x0801, 2067, {0, 0, 1}}));
  });
}

// Each answer with the receive and transmit figures sends the peer a sender report, from the
// telephone's RTCP port to the peer's, while a stream runs: a pause of one tick follows each, and
// the reader goes on with the DSP's next answer after it. With no stream nothing goes, at once.
TEST_F(RtpSlots, EachAnswerWithTheFiguresSendsTheRunningStreamsPeerAReportAndPausesATick) {
  with_slots([&] {
    const port::ScopedSocket peer(port::SocketType::udp);
    ASSERT_EQ(port::bind(peer, {kPeer.address, kPeer.port + 1}), port::OK);
    port::setsockopt(peer, port::SocketOption::non_blocking, 1);
    // Two answers of 52 words each, in one read from the FIFO.
    std::vector<std::uint8_t> answers(2 * (8 + 104));
    base::ByteWriter out(answers);
    for (int answer = 0; answer < 2; ++answer) {
      out.be16(8 + 104).be16(0x0801).be16(67).be16(0).fill(104);
    }
    const auto reports = [&] {
      std::vector<int> lengths;
      std::array<std::uint8_t, 200> datagram{};
      base::Endpoint from;
      for (int length; (length = port::recvfrom(peer, datagram, &from)) > 0;) {
        EXPECT_EQ(from.port, 9001);
        lengths.push_back(length);
      }
      return lengths;
    };

    ASSERT_EQ(start(0, kPeer), 1);
    port::taskDelay(2);
    reports();
    std::uint32_t before = port::tickGet();
    dsp_recv_msg(answers);
    EXPECT_EQ(port::tickGet() - before, 2U);
    port::taskDelay(2);
    EXPECT_THAT(reports(), ElementsAre(72, 72));

    stop(0, RTP_STOP_ALL);
    port::taskDelay(10);
    reports();
    before = port::tickGet();
    dsp_recv_msg(answers);
    EXPECT_EQ(port::tickGet() - before, 0U);
    port::taskDelay(2);
    EXPECT_THAT(reports(), testing::IsEmpty());
  });
}

}  // namespace
}  // namespace orv
