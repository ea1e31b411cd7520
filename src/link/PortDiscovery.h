#pragma once
// The serial ports of the machine, by name ("ttyS0", "ttyUSB0", "ttyV0").
//
// Two sources: the kernel's tty devices that sit on real hardware
// (sysRoot/class/tty/* with a `device` link), leaving out the 8250 driver's
// phantom ports, which it registers for every possible legacy port and marks
// with a `type` of 0 (no UART found); and virtual ports, entries of devRoot
// named tty* that are symbolic links to a pseudo-terminal (a pts/N that
// exists), as `socat pty,link=/dev/ttyV0 ...` makes them. The roots are
// parameters so tests can use a fake tree.
#include <string>
#include <vector>

namespace quillon {

// Port names sorted by their text (ttyS10 before ttyS2), each once.
std::vector<std::string> discoverPorts(const std::string& sysRoot = "/sys", const std::string& devRoot = "/dev");

// The path that opens the port: devRoot, a slash, the name; "/dev/" alone
// when there is no name.
std::string devicePath(const std::string& name, const std::string& devRoot = "/dev");

}  // namespace quillon
