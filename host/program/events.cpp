// The one listener of a telephone's events.
#include "host/program/events.h"

namespace host {
namespace {

Events nobody;
Events* current = &nobody;

}  // namespace

Events& events() {
  return *current;
}

void report_events_to(Events* listener) {
  current = listener != nullptr ? listener : &nobody;
}

}  // namespace host
