// The DSP's place in the program: its sound options, its faults, and what outlives a reset.
#pragma once

#include <memory>

#include "host/program/device.h"

namespace host {

std::unique_ptr<Device> make_dsp_device(const Start& start);

}  // namespace host
