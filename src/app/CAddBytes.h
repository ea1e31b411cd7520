#pragma once
// The append-bytes settings: what follows each message when check box 1033
// is ticked. The send worker reads them at every send.
#include <atomic>
#include <cstdint>

namespace quillon {

class CAddBytes {
public:
    // 0 CR, 1 LF, 2 CR LF, 3 the chosen byte, 4 CRC (appends nothing).
    std::atomic<int> m_nAppendType{0};
    std::atomic<std::uint8_t> m_byAppendByte{1};
};

}  // namespace quillon
