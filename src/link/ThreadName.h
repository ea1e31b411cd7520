#pragma once
// Names the calling thread as `top -H`, `ps -L`, gdb and /proc show it, so
// that a user or a benchmark can tell which of the program's threads wakes
// and works. Linux takes at most 15 characters and refuses a longer name.
namespace quillon {

void nameThisThread(const char* name);

}  // namespace quillon
