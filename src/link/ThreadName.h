#pragma once
// Names the calling thread as `top -H`, `ps -L`, gdb and /proc show it, so
// that a user or a benchmark can tell which of the program's threads wakes
// and works. Linux keeps at most 15 characters; longer names are cut.
namespace quillon {

void nameThisThread(const char* name);

}  // namespace quillon
