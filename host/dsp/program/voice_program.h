// The DSP's program: it takes the host's commands and packets from the FIFOs, and answers there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/dsp/fifo.h"
#include "host/dsp/program/commands.h"

namespace host::dsp {

class VoiceProgram {
 public:
  using Complaints = std::function<void(const std::string&)>;

  /// `complain` hears of each message that the host got wrong.
  VoiceProgram(const Fifos& fifos, Sound& sound, Complaints complain);

  /// Sends the restart indication, once the host has cleared the FIFOs.
  void start();

  /// Takes and carries out all that the host has written.
  void serve_fifos();

  void catch_up() { machine_.mixer.catch_up(); }
  void set_sidetone(std::uint32_t codec_register);

 private:
  void take_commands(base::Bytes messages);
  void take_packets(base::Bytes records);
  void send(int channel, const Answer& answer);
  bool send_packet(int channel, base::Bytes packet);
  void complain(const std::string& fault) const;

  Fifos fifos_;
  Machine machine_;
};

}  // namespace host::dsp
