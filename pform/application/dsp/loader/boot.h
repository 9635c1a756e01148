// Starting the voice DSP: reset, image conversion, download and the boot handshake.
//
// One task at a time, and nothing else may touch DSP memory meanwhile. The calls keep the
// processor busy, but never wait.
#pragma once

#include <cstdint>

namespace orv {

/// Pulses the reset line of the DSP core.
void hwu_dsp_init();

/// The kind of DSP, once `hwu_dsp_init` has run.
int hwu_query_dsp_type();

/// Marks both channels closed, reads the DSP's image from flash and converts it. `spy_level` is
/// the first level of the trace key "DSPLD". Returns 1, or 0 when there is no usable image.
int dsp_init(std::uint32_t spy_level);

/// Downloads the converted image, starts the DSP and sets its FIFOs up; then, when `start_task` is
/// not 0, creates the task that reads its indications. Returns 1, or 0 when the DSP does not run.
int dsp_download(int ignored, int start_task);

/// `dsp_init` and then, whatever its result, `dsp_download` with the task. Reports both on the
/// console, and returns whether the DSP runs.
bool dsp_convert_and_download(std::uint32_t spy_level);

}  // namespace orv
