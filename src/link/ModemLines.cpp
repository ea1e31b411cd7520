#include "ModemLines.h"

#include <cerrno>

namespace quillon {

bool driverLacksModemLines(int error) {
    return error == ENOTTY || error == EINVAL;
}

bool ringUnseen(std::uint32_t rngBefore, std::uint32_t rngNow, bool riBefore, bool riNow) {
    const std::uint32_t counted = rngNow - rngBefore;
    const std::uint32_t seen = riBefore != riNow ? 1 : 0;
    return counted > seen;
}

}  // namespace quillon
