// Fibers on Boost.Context's bare switch. Its `fiber` class ends a fiber by unwinding it with an
// exception, which is not what deleting a task means and not what firmware is compiled for.
#include "host/kernel/fiber.h"

#include <execinfo.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#include <sys/mman.h>

#include <boost/context/detail/fcontext.hpp>
#include <new>
#include <utility>

// Null unless a sanitizer's runtime is linked.
#pragma weak __asan_unpoison_memory_region
#pragma weak __lsan_register_root_region
#pragma weak __lsan_unregister_root_region
#pragma weak __sanitizer_finish_switch_fiber
#pragma weak __sanitizer_start_switch_fiber

namespace host {
namespace {

namespace context = boost::context::detail;

// Pages that are never touched cost nothing, so both of these can be generous.
constexpr std::size_t kGuardBytes = 64 * 1024;
constexpr std::size_t kLibraryRoom = 512 * 1024;
constexpr int kDeepestTrace = 48;

bool sanitized() {
  return &__sanitizer_start_switch_fiber != nullptr;
}

char* writable(const void* address) {
  return static_cast<char*>(const_cast<void*>(address));
}

}  // namespace

Fiber::Fiber(std::size_t stack_bytes, void (*body)()) : body_(body) {
  const std::size_t size = (stack_bytes / kGuardBytes + 1) * kGuardBytes + kLibraryRoom;
  void* const mapping = mmap(nullptr, kGuardBytes + size, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE, -1, 0);
  if (mapping == MAP_FAILED || mprotect(mapping, kGuardBytes, PROT_NONE) != 0) {
    throw std::bad_alloc();
  }
  stack_ = {writable(mapping) + kGuardBytes, size};
  if (sanitized()) __lsan_register_root_region(stack_.bottom, stack_.size);
}

Fiber::~Fiber() {
  if (sanitized()) {
    __lsan_unregister_root_region(stack_.bottom, stack_.size);
    __asan_unpoison_memory_region(stack_.bottom, stack_.size);
  }
  munmap(writable(stack_.bottom) - kGuardBytes, kGuardBytes + stack_.size);
}

void Fiber::prepare() {
  if (sanitized()) __asan_unpoison_memory_region(stack_.bottom, stack_.size);
  const auto enter = [](context::transfer_t from) {
    Fiber& self = *static_cast<Fiber*>(from.data);
    self.caller_ = from.fctx;
    if (sanitized()) {
      __sanitizer_finish_switch_fiber(nullptr, &self.caller_stack_.bottom,
                                      &self.caller_stack_.size);
    }
    self.body_();
  };
  context_ = context::make_fcontext(writable(stack_.bottom) + stack_.size, stack_.size, enter);
}

void Fiber::resume() {
  if (context_ == nullptr) prepare();
  void* fake_stack = nullptr;
  if (sanitized()) __sanitizer_start_switch_fiber(&fake_stack, stack_.bottom, stack_.size);
  context_ = context::jump_fcontext(context_, this).fctx;
  if (sanitized()) __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
}

void Fiber::yield() {
  for (;;) {
    void* fake_stack = nullptr;
    if (sanitized()) {
      __sanitizer_start_switch_fiber(&fake_stack, caller_stack_.bottom, caller_stack_.size);
    }
    caller_ = context::jump_fcontext(caller_, nullptr).fctx;
    if (sanitized()) {
      __sanitizer_finish_switch_fiber(fake_stack, &caller_stack_.bottom, &caller_stack_.size);
    }
    // An unwinder walks only the stack that it runs on, so a trace is a short visit here.
    if (wanted_trace_ == nullptr) return;
    *std::exchange(wanted_trace_, nullptr) = trace_here();
  }
}

std::vector<void*> Fiber::trace() {
  std::vector<void*> frames;
  if (context_ != nullptr) {
    wanted_trace_ = &frames;
    resume();
  }
  return frames;
}

std::vector<void*> trace_here() {
  std::vector<void*> frames(kDeepestTrace);
  frames.resize(static_cast<std::size_t>(backtrace(frames.data(), kDeepestTrace)));
  return frames;
}

}  // namespace host
