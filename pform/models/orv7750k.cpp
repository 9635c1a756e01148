// The image ORV7750K, for models 7740K and 7750K.
#include "pform/bsp/start_up.h"
#include "pform/models/model.h"
#include "port/entry.h"

namespace orv {
namespace {

constexpr const ModelFacts* kModels[] = {&kModel7740K, &kModel7750K};

}  // namespace

constexpr std::span<const ModelFacts* const> kImageModels = kModels;

}  // namespace orv

constexpr port::Image port::kImage{"ORV7750K", [] { orv::sysHwInit(); }, orv::usrRoot};
