// What no order from outside can bring about in the voice engine.
#include <gmock/gmock.h>

#include <numeric>
#include <string>
#include <vector>

#include "host/board/bus.h"
#include "pform/application/core/main_mcb.h"
#include "pform/application/core/media_actions.h"
#include "pform/application/dsp/channel/address_text.h"
#include "pform/application/dsp/loader/fifos.h"
#include "pform/application/dsp/rtp/rtp_manager.h"
#include "pform/application/dsp/rtp/srtp_sessions.h"
#include "pform/application/dsp/tone/tone_tables.h"
#include "pform/application/signalling/kp_mcb.h"
#include "tests/support/console_listener.h"
#include "tests/support/new_program.h"
#include "tests/support/on_network.h"

namespace orv {
namespace {

using testing::ElementsAre;

TEST(VoiceSession, DoesNotStartWhenItsSrtpSessionsCannotBeCreated) {
  // The library has not been started in a new program, so it refuses every session.
  tests::in_a_new_program([] {
    tests::in_task([] {
      kp_mcb.srtp_on = true;
      rtp_start_action_api(3, 20, {{}, 9000}, {{10, 0, 0, 9}, 9000});

      EXPECT_FALSE(main_mcb.mcb_rtp_run);
      EXPECT_FALSE(get_rtp_status());
      EXPECT_EQ(main_mcb.channels[0].state, ChannelState::CLOSE);

      const std::array<std::uint8_t, 16> packet{0x80};
      SrtpBuffer<16> buffer;
      EXPECT_TRUE(protect_packet(packet, buffer).packet.empty());
    });
  });
}

// The protection library is started by the first start of the media tasks alone; a later start
// says that it has been.
TEST(VoiceSession, TheProtectionLibraryStartsOnceWhateverTheStartsOfTheMediaTasks) {
  tests::in_a_new_program([] {
    tests::in_task([] {
      tests::Console console;
      initRTPTask();
      EXPECT_EQ(console.take(), "srtp_init(): Success\nTx/RX semaphore initialization\n");
      initRTPTask();
      EXPECT_EQ(console.take(), "srtp_init() is already called \n");
    });
  });
}

// A session needs a key and salt of 30 bytes: with a key of another size none is open, the
// library's refusal is told, and a send session made already is freed again.
TEST(VoiceSession, AKeyOfAnotherSizeOpensNoSessionAndSaysSo) {
  tests::in_a_new_program([] {
    tests::in_task([] {
      initRTPTask();
      tests::Console console;
      const std::array<std::uint8_t, 30> key{1, 2, 3};
      const std::array<std::uint8_t, 29> short_key{1, 2, 3};
      EXPECT_FALSE(srtp_open(SrtpSuite::tag_80_bits, short_key, key));
      EXPECT_EQ(console.take(), "srtp_create_status: 2\n");
      EXPECT_FALSE(srtp_open(SrtpSuite::tag_32_bits, key, short_key));
      EXPECT_EQ(console.take(), "srtp_create_status: 2\nsrtp_dealloc tx sucess\n");
      EXPECT_FALSE(srtp_is_open());
      ASSERT_TRUE(srtp_open(SrtpSuite::tag_32_bits, key, key));
      EXPECT_EQ(console.take(), "");
      srtp_close();
      EXPECT_EQ(console.take(), "srtp_dealloc tx sucess\nsrtp_dealloc rx sucess\n");
    });
  });
}

/// Memory in the DSP's place, with a voice FIFO to the host, and a command FIFO and a voice FIFO
/// from it, which take each command and each record as soon as the host has written it.
class VoiceFifo : public testing::Test {
 protected:
  using Words = std::vector<std::uint16_t>;
  static constexpr base::Endpoint kPeer{tests::kOwnAddress, 20000};

  void start_stream(std::uint32_t direction = RTP_SEND) {
    put(kHpi, {19, 0x0100, 1, 2,     0,     0x20, 2,  //
               0,  0x8000, 0, 0x100, 200,   0,        //
               0,  4,      0, 0x200, 200,   0,        //
               0,  0x8000, 0, 0x300, kSize, 0});
    ASSERT_EQ(dsp_hpi_mgr_init(kHpi), 1);
    initRTPTask();
    rtp_manager_control(RtpCommand::start, 0, {{}, 9000}, kPeer, 20, direction, RTP_START_NORMAL);
  }

  /// The records that the host has written into the DSP's voice FIFO since the last call.
  std::vector<Words> records_taken() { return std::exchange(memory_.records, {}); }

  void dsp_writes(const Words& words) {
    put(kVoice + in_, words);
    in_ += words.size();
    put(kVoiceIn, {in_});
    port::taskDelay(10);
  }

 private:
  static constexpr unsigned kHpi = 0x100;
  static constexpr unsigned kVoiceIn = 0x122;
  static constexpr unsigned kVoice = 0x200;
  static constexpr unsigned kCommandsIn = 0x126;
  static constexpr unsigned kCommandsOut = 0x128;
  static constexpr unsigned kToDspIn = 0x12A;
  static constexpr unsigned kToDspOut = 0x12C;
  static constexpr unsigned kToDsp = 0x400;
  static constexpr std::uint16_t kSize = 270;

  class Dsp : public host::Memory {
   public:
    Dsp() : host::Memory(0xA4000000, 0x20000, std::chrono::nanoseconds(100)) {}

    bool write(std::uint32_t offset, host::Width width, std::uint32_t value) override {
      const bool written = host::Memory::write(offset, width, value);
      if (offset / 4 == 2 * kCommandsIn / 4) {
        std::ranges::copy(bytes().subspan(2 * kCommandsIn, 2), bytes().begin() + 2 * kCommandsOut);
      }
      if (offset / 4 == 2 * kToDspIn / 4) take_record();
      return written;
    }

    std::vector<Words> records;

   private:
    std::uint16_t at(unsigned word_address) {
      return base::ByteReader(bytes()).seek(2 * word_address).be16();
    }

    void take_record() {
      Words words;
      const unsigned in = at(kToDspIn);
      for (unsigned out = at(kToDspOut); out != in; out = (out + 1) % kSize) {
        words.push_back(at(kToDsp + out));
      }
      base::ByteWriter(bytes().subspan(2 * kToDspOut)).be16(in);
      records.push_back(words);
    }
  };

  void put(unsigned word_address, const Words& words) {
    base::ByteWriter out(memory_.bytes().subspan(2 * word_address));
    for (const std::uint16_t word : words) out.be16(word);
  }

  Dsp memory_;
  std::uint16_t in_ = 0;
};

TEST_F(VoiceFifo, ARecordWithAnImpossibleLengthEndsThatPassAndNoMore) {
  std::vector<std::uint16_t> sent;
  tests::on_network([&] {
    const port::ScopedSocket peer(port::SocketType::udp);
    ASSERT_EQ(port::bind(peer, kPeer), port::OK);
    start_stream();
    for (const std::uint16_t length : {0, 3, 4, 200, 0xFFFF}) {
      // Three records on channel 1: a padded one that carries `length`, the bad one, and another.
      dsp_writes({6, 1, length, 0, length, 1, 6, 1, 0xBAD, 0});
    }
    for (std::array<std::uint8_t, 16> packet{}; port::select(peer, port::NO_WAIT) == 1;) {
      EXPECT_EQ(port::recvfrom(peer, packet), 2);
      sent.push_back(base::ByteReader(packet).be16());
    }
  });
  EXPECT_EQ(sent, (Words{0, 3, 4, 200, 0xFFFF}));
}

// The DSP's records of the stream's logical channel go to the peer while the stream sends; the
// channel word's bits above the logical channel do not count.
TEST_F(VoiceFifo, OnlyAStreamThatSendsTakesTheRecordsOfItsLogicalChannel) {
  std::vector<std::uint16_t> sent;
  tests::in_a_new_program([&] {
    tests::on_network([&] {
      const port::ScopedSocket peer(port::SocketType::udp);
      ASSERT_EQ(port::bind(peer, kPeer), port::OK);
      start_stream(RTP_RECEIVE);
      dsp_writes({6, 1, 1, 0});
      rtp_manager_control(RtpCommand::change, 0, {{}, 9000}, kPeer, 20, RTP_SEND, RTP_STOP_ALL);
      dsp_writes({6, 2, 2, 0});
      dsp_writes({6, 0x7801, 3, 0});
      dsp_writes({6, 0x0802, 4, 0});
      for (std::array<std::uint8_t, 16> packet{}; port::select(peer, port::NO_WAIT) == 1;) {
        EXPECT_EQ(port::recvfrom(peer, packet), 2);
        sent.push_back(base::ByteReader(packet).be16());
      }
      EXPECT_EQ(sent, (Words{3}));
    });
  });
}

/// A voice record of logical channel 1 with a 12-byte RTP header and 8 bytes of voice.
std::vector<std::uint16_t> voice_record(std::uint16_t sequence) {
  return {24, 1, 0x8000, sequence, 0, 160, 0x1234, 0x5678, 0x0102, 0x0304, 0x0506, 0x0708};
}

// The library refuses a sequence number that it has protected before; the telephone then says so
// once a stream, and drops the packet. Without its session a secure stream falls silent, saying
// so for every packet, and never sends in the clear.
TEST_F(VoiceFifo, ASecureStreamSendsEachSequenceNumberOnceAndNothingWithoutItsSession) {
  // The media sockets and the transmit task are made once for the life of the program.
  tests::in_a_new_program([&] {
    std::vector<std::uint16_t> sent;
    std::vector<std::string> said;
    tests::on_network([&] {
      tests::Console console;
      const port::ScopedSocket peer(port::SocketType::udp);
      ASSERT_EQ(port::bind(peer, kPeer), port::OK);
      std::array<std::uint8_t, 30> key{};
      std::iota(key.begin(), key.end(), std::uint8_t{1});
      initRTPTask();
      ASSERT_TRUE(srtp_open(SrtpSuite::tag_80_bits, key, key));
      start_stream();
      const auto receive = [&] {
        for (SrtpBuffer<64> packet{}; port::select(peer, port::NO_WAIT) == 1;) {
          const int length = port::recvfrom(peer, packet);
          ASSERT_EQ(length, 12 + 8 + 10) << "the tag of 80 bits";
          const SrtpResult clear = unprotect_packet(std::span(packet).first(length));
          ASSERT_EQ(clear.status, 0);
          ASSERT_EQ(clear.packet.size(), 20U);
          sent.push_back(base::ByteReader(clear.packet).seek(2).be16());
        }
        said.push_back(console.take());
      };
      console.take();
      for (const std::uint16_t sequence : {7, 7, 8, 7}) dsp_writes(voice_record(sequence));
      receive();

      rtp_manager_control(RtpCommand::stop, 0, {{}, 9000}, kPeer, 20, 0, RTP_STOP_ALL);
      rtp_manager_control(RtpCommand::start, 0, {{}, 9000}, kPeer, 20, RTP_SEND, RTP_START_NORMAL);
      console.take();
      for (const std::uint16_t sequence : {8, 9}) dsp_writes(voice_record(sequence));
      receive();

      srtp_close();
      console.take();
      for (const std::uint16_t sequence : {10, 11}) dsp_writes(voice_record(sequence));
      receive();
    });
    EXPECT_EQ(sent, (Words{7, 8, 9}));
    ASSERT_EQ(said.size(), 3U);
    EXPECT_EQ(said[0], "##rtp_manager_tx_polling - srtp_protect err status:9\n");
    EXPECT_EQ(said[1], "##rtp_manager_tx_polling - srtp_protect err status:9\n");
    EXPECT_EQ(said[2],
              "tx_polling->srtp_protect err status:13\ntx_polling->srtp_protect err status:13\n");
  });
}

// Each of the peer's packets becomes a record of the stream's logical channel, padded to whole
// words. A packet from another address, an empty one and one between two streams are dropped;
// while the stream does not receive or the network is down, the packets wait.
TEST_F(VoiceFifo, ThePeersPacketsReachTheDspAsRecordsOfTheStreamsLogicalChannel) {
  // The media sockets and the transmit task are made once for the life of the program.
  tests::in_a_new_program([&] {
    tests::on_network([&] {
      const port::ScopedSocket peer(port::SocketType::udp);
      ASSERT_EQ(port::bind(peer, kPeer), port::OK);
      kp_mcb.wan_link = true;
      start_stream(RTP_SEND_RECEIVE);
      const auto peer_sends = [&](base::Bytes packet) {
        ASSERT_EQ(port::sendto(peer, packet, {tests::kOwnAddress, 9000}),
                  static_cast<int>(packet.size()));
        port::taskDelay(10);
      };
      const std::array<std::uint8_t, 13> odd{0x80, 0, 0, 7, 1, 2, 3, 4, 5, 6, 7, 8, 0xAB};
      const std::array<std::uint8_t, 16> even{0x80, 8, 0, 9, 1,  2,  3,  4,
                                              5,    6, 7, 8, 11, 12, 13, 14};
      peer_sends(odd);
      peer_sends(even);
      EXPECT_THAT(
          records_taken(),
          ElementsAre(
              Words{17, 0x7801, 0x8000, 7, 0x0102, 0x0304, 0x0506, 0x0708, 0xAB00, 0},
              Words{20, 0x7801, 0x8008, 9, 0x0102, 0x0304, 0x0506, 0x0708, 0x0B0C, 0x0D0E}));

      // What lies beyond 512 bytes is lost.
      std::array<std::uint8_t, 600> long_packet{0x80};
      for (std::size_t at = 1; at < long_packet.size(); ++at) {
        long_packet[at] = static_cast<std::uint8_t>(at);
      }
      peer_sends(long_packet);
      const std::vector<Words> cut = records_taken();
      ASSERT_THAT(cut, testing::SizeIs(1));
      ASSERT_EQ(cut[0].size(), 258U);
      EXPECT_EQ(cut[0][0], 516);
      EXPECT_EQ(cut[0][257], 0xFEFF) << "bytes 510 and 511";

      peer_sends({});
      rtp_manager_control(RtpCommand::change, 0, {{}, 9000}, kPeer, 20, RTP_SEND, RTP_STOP_ALL);
      peer_sends(even);
      rtp_manager_control(RtpCommand::change, 0, {{}, 9000}, kPeer, 20, RTP_RECEIVE, RTP_STOP_ALL);
      kp_mcb.wan_link = false;
      peer_sends(odd);
      port::taskDelay(30);
      EXPECT_THAT(records_taken(), testing::IsEmpty());
      kp_mcb.wan_link = true;
      port::taskDelay(50);
      const std::vector<Words> waited = records_taken();
      ASSERT_THAT(waited, testing::SizeIs(2)) << "what waited, once the stream takes it again";
      EXPECT_EQ(waited[0].at(0), 20);
      EXPECT_EQ(waited[1].at(0), 17);

      // Another stream, of channel 1 and to another port of the peer: logical channel 2.
      rtp_manager_control(RtpCommand::start, 1, {{}, 9000}, {tests::kOwnAddress, 20002}, 20,
                          RTP_SEND_RECEIVE, RTP_START_NORMAL);
      peer_sends(even);
      const std::vector<Words> other = records_taken();
      ASSERT_THAT(other, testing::SizeIs(1));
      EXPECT_EQ(other[0].at(1), 0x7802);
      rtp_manager_control(RtpCommand::start, 1, {{}, 9000}, {{10, 0, 0, 9}, 20000}, 20,
                          RTP_SEND_RECEIVE, RTP_START_NORMAL);
      peer_sends(even);
      EXPECT_THAT(records_taken(), testing::IsEmpty()) << "from another address";

      // What comes between two streams is never played.
      rtp_manager_control(RtpCommand::stop, 1, {{}, 9000}, {}, 20, 0, RTP_STOP_ALL);
      peer_sends(odd);
      peer_sends(even);
      rtp_manager_control(RtpCommand::start, 0, {{}, 9000}, kPeer, 20, RTP_SEND_RECEIVE,
                          RTP_START_NORMAL);
      port::taskDelay(10);
      EXPECT_THAT(records_taken(), testing::IsEmpty()) << "between two streams";
      peer_sends(odd);
      EXPECT_THAT(records_taken(), testing::SizeIs(1));
    });
  });
}

TEST(ToneLevels, FollowTheDecibelScaleAndStopAtItsEnds) {
  const std::pair<int, int> cases[] = {{-9999, 2}, {-800, 2},   {-120, 5827}, {-116, 5827},
                                       {0, 23197}, {30, 32767}, {9999, 32767}};
  for (const auto& [tenths, level] : cases) EXPECT_EQ(dimp_tdb_to_pf16(tenths), level) << tenths;
}

TEST(TypedAddress, NeedsFourNumbersOfWhichTheLastIsNotZero) {
  EXPECT_EQ(IPisValid("1.2.3.4"), 1);
  EXPECT_EQ(check_ip_format("192*168*0*10"), 1);
  for (const char* text : {"", "10.0.0.0", "1.2.3", "1.2.3.a", "1.2.3.256", "1..2.3", "1*2*3*4"}) {
    EXPECT_EQ(IPisValid(text), 0) << text;
  }
  // So is a text far longer than an address, with stars or not.
  for (const std::string& text :
       {"1*2*3*4" + std::string(40, 'x'), "1*2*3*" + std::string(40, '4')}) {
    EXPECT_EQ(check_ip_format(text), 0) << text;
  }
}

}  // namespace
}  // namespace orv
