#pragma once
// Line settings in test names and failure messages as "9600 8N1"-style text
// (1.5 stop bits as "1.5", mark and space parity as M and S).
#include "LineSettings.h"

#include <ostream>

namespace quillon {

inline void PrintTo(const LineSettings& s, std::ostream* os) {
    static const char kParity[] = "NOEMS";
    static const char* const kStop[] = {"1", "1.5", "2"};
    *os << s.baudRate << ' ' << int(s.byteSize) << (s.parity < 5 ? kParity[s.parity] : '?')
        << (s.stopBits < 3 ? kStop[s.stopBits] : "?");
}

}  // namespace quillon
