#include "SerialDevice.h"

#include "WakeSignal.h"

#include <cerrno>

namespace quillon {

bool SerialDevice::waitReadableOrWake(WakeSignal& wake, int timeoutMs) {
    if (waitReadable(0)) return true;
    if (wake.wait(timeoutMs)) return false;
    return waitReadable(0);
}

int SerialDevice::outputQueued(int& count) {
    count = 0;
    return 0;
}

int SerialDevice::setModemLines(unsigned, bool) {
    return ENOTTY;
}

int SerialDevice::readModemLines(unsigned& lines) {
    lines = 0;
    return ENOTTY;
}

int SerialDevice::setBreak(bool) {
    return ENOTTY;
}

int SerialDevice::waitModemLineChange(unsigned) {
    return ENOTTY;
}

int SerialDevice::readModemLineCounts(ModemLineCounts& counts) {
    counts = {};
    return ENOTTY;
}

bool SerialDevice::waitHangUp(WakeSignal& wake) {
    wake.wait(-1);
    return false;
}

}  // namespace quillon
