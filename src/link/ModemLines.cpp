#include "ModemLines.h"

#include <cerrno>

namespace quillon {

bool driverLacksModemLines(int error) {
    return error == ENOTTY || error == EINVAL;
}

}  // namespace quillon
