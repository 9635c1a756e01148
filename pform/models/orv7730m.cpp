// The image ORV7730M, for model 7730M.
#include "pform/bsp/start_up.h"
#include "pform/models/model.h"
#include "port/entry.h"

namespace orv {
namespace {

constexpr const ModelFacts* kModels[] = {&kModel7730M};

}  // namespace

constexpr std::span<const ModelFacts* const> kImageModels = kModels;

}  // namespace orv

constexpr port::Image port::kImage{"ORV7730M", [] { orv::sysHwInit(); }, orv::usrRoot};
