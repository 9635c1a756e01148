// What the trace log says of the DSP's alarm indications, field by field.
#include <gmock/gmock.h>

#include <string>

#include "host/program/events.h"
#include "pform/application/core/main_mcb.h"
#include "pform/application/dsp/api/handlers.h"
#include "pform/bsp/config_record.h"
#include "pform/vxworks/mxp/src/mxp.h"
#include "pform/vxworks/mxp/src/xspy.h"
#include "tests/pform/dsp/trace_key.h"
#include "tests/support/in_task.h"

namespace orv {
namespace {

class AlarmIndication : public testing::Test, host::Events {
 protected:
  AlarmIndication() { host::report_events_to(this); }
  ~AlarmIndication() override {
    host::report_events_to(nullptr);
    gw_config_record.spy_level = 0;
    main_mcb.mcb_spy_dspapi = key_;
  }

  /// The trace of one alarm indication with these two words, on channel 0.
  std::string traced(std::uint16_t kind, std::uint16_t source) {
    static std::array<std::uint8_t, 4> payload;
    payload = {static_cast<std::uint8_t>(kind >> 8), static_cast<std::uint8_t>(kind),
               static_cast<std::uint8_t>(source >> 8), static_cast<std::uint8_t>(source)};
    printed_.clear();
    tests::in_task([] {
      main_mcb.mcb_spy_dspapi = start_with_trace_key("DSPAPI", SPY_MINOR);
      d2m_alarm_indication({.channel = 0, .trace_name = "alarm_indication", .payload = payload});
      port::taskDelay(2);
      XspyRestoreLevels();
    });
    return std::exchange(printed_, {});
  }

 private:
  void console(std::string_view text) override { printed_ += text; }

  std::string printed_;
  SpyKey key_ = main_mcb.mcb_spy_dspapi;
};

// Word 0 names the kind by its first bit of 3, 4 and 7; word 1 holds the code in bits 0 to 8, the
// type in bit 9 and the module in bits 10 to 15.
TEST_F(AlarmIndication, TracesTheKindAndEachFieldOfTheSource) {
  const struct {
    std::uint16_t kind;
    std::uint16_t source;
    const char* line;
  } cases[] = {
      {0x08, 0x0000, "fatal=DSP fatal error, code=0(type=0,module=0)"},
      {0x18, 0x0000, "fatal=DSP fatal error, code=0(type=0,module=0)"},
      {0x10, 0x0000, "fatal=DSP memory error, code=0(type=0,module=0)"},
      {0x90, 0x0000, "fatal=DSP memory error, code=0(type=0,module=0)"},
      {0x80, 0x0000, "fatal=Download Error, code=0(type=0,module=0)"},
      {0x47, 0x0000, "fatal=unknown error, code=0(type=0,module=0)"},
      {0x08, 0x01FF, "fatal=DSP fatal error, code=511(type=0,module=0)"},
      {0x08, 0x0200, "fatal=DSP fatal error, code=0(type=1,module=0)"},
      {0x08, 0x0400, "fatal=DSP fatal error, code=0(type=0,module=1)"},
      {0x08, 0x15AB, "fatal=DSP fatal error, code=427(type=0,module=5)"},
      {0x08, 0x17AB, "fatal=DSP fatal error, code=427(type=1,module=5)"},
      {0x08, 0xFFFF, "fatal=DSP fatal error, code=511(type=1,module=63)"},
  };
  for (const auto& [kind, source, line] : cases) {
    EXPECT_THAT(traced(kind, source),
                testing::HasSubstr(std::string("DSPAPI:TCID(0) Rx='alarm_indication' ") + line))
        << std::hex << kind << " " << source;
  }
}

}  // namespace
}  // namespace orv
