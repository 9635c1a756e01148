// Interrupts. Handlers do not nest, the lowest line goes first, and none may wait.
#pragma once

namespace port {

using InterruptHandler = void (*)();

/// Lines run from 0 to 39. A request on a line that is disabled stays pending.
int intConnect(int line, InterruptHandler handler);
int intEnable(int line);
int intDisable(int line);

/// True at interrupt level.
bool intContext();

/// Holds off interrupts and other tasks until `intUnlock` is given the key. The lock belongs to
/// the task: it lapses while that task waits.
int intLock();
void intUnlock(int key);

class [[nodiscard]] InterruptLock {
 public:
  InterruptLock() : key_(intLock()) {}
  ~InterruptLock() { intUnlock(key_); }
  InterruptLock(const InterruptLock&) = delete;
  InterruptLock& operator=(const InterruptLock&) = delete;

 private:
  int key_;
};

}  // namespace port
