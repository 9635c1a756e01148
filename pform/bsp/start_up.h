// The start-up chain, from the first instruction to the application. Each step runs once.
#pragma once

namespace orv {

/// Before the kernel: clocks, the serial port, the settings and the flash section map. Returns the
/// result of building the map.
int sysHwInit();

/// The rest of the hardware: the boot key, the watchdog, keys, lamps and display, and the files.
void sysHwInit2();

/// The root task: the operating system's services and its shell, and then `usrSystemInit`.
void usrRoot();

/// Settles the network type, restores the configuration record, attaches the interfaces and
/// enters the application.
void usrSystemInit();

}  // namespace orv
