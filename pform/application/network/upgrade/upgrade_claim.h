// The right to run an upgrade, which one task has at a time.
#pragma once

#include <utility>

#include "pform/application/network/upgrade/upgrade.h"
#include "port/task.h"

namespace orv {

/// Sets the busy flag for a scope, unless another upgrade has it.
class [[nodiscard]] UpgradeClaim {
 public:
  UpgradeClaim() {
    const port::PreemptionLock lock;
    granted_ = !std::exchange(upgrade_param.busy, true);
  }
  ~UpgradeClaim() {
    if (granted_) upgrade_param.busy = false;
  }
  UpgradeClaim(const UpgradeClaim&) = delete;
  UpgradeClaim& operator=(const UpgradeClaim&) = delete;

  [[nodiscard]] bool granted() const { return granted_; }

 private:
  bool granted_ = false;
};

}  // namespace orv
