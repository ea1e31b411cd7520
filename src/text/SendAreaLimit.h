// The send area holds at most this many code page 936 bytes, counted as they
// go out (a line break as CR LF; in hex input the hex byte text's own
// characters), and a message carries at most that many of them. Typing,
// pasting and input methods stop there, the paste warnings count against it,
// and the send worker takes no more, so that what the area shows is what
// goes out.
#pragma once

#include <cstddef>

namespace quillon {

inline constexpr std::size_t kSendAreaBytes = 4096;

}  // namespace quillon
