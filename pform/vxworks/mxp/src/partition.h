// Segments of memory, and the partitions of equal buffers that are carved from them.
//
// Results are `mxp_rc` codes. Buffers are taken and freed in constant time, by tasks or interrupts.
// A guard word on each side of a buffer turns an overrun or a second free into a fatal error.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/bytes.h"
#include "pform/vxworks/mxp/src/mxp.h"

namespace orv {

struct mxp_seg;
struct mxp_part;

/// The region belongs to the executive from now on.
int XsegCreate(std::string_view name, base::MutableBytes region, mxp_seg** segment);
int XsegIdentify(std::string_view name, mxp_seg** segment);
int XseggetName(const mxp_seg* segment, mxp_name* name);

/// Sizes are rounded up to a multiple of 8. Only its owner may take buffers from an `owned`
/// partition; a null `owner` is the caller.
int XpCreate(std::string_view name, std::uint32_t buffers, std::uint32_t buffer_size,
             mxp_seg* segment, bool owned, mxp_tcb* owner, mxp_part** partition);
int XpIdentify(std::string_view name, const mxp_seg* segment, mxp_part** partition);
int XpgetName(const mxp_seg* segment, const mxp_part* partition, mxp_name* name);

/// Never waits. The buffer is aligned to 8 bytes.
int XpBalloc(mxp_part* partition, void** buffer);
int XpBfree(mxp_part* partition, void* buffer);

int XpInquiry(const mxp_part* partition, std::uint32_t* free_buffers);
int XpSizeInquiry(const mxp_part* partition, std::uint32_t* buffer_size);

}  // namespace orv
