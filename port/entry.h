// Where the platform enters the firmware.
#pragma once

#include <string_view>

namespace port {

struct Image {
  /// "ORV7750K" or "ORV7730M". It also says which board the image is made for.
  std::string_view name;
  /// Runs first, with interrupts locked. It must not wait.
  void (*hardware_init)();
  /// The body of the first task, "tRootTask".
  void (*root_task)();
};

/// Each image defines this once.
extern const Image kImage;

}  // namespace port
