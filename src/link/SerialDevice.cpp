#include "SerialDevice.h"

#include "WakeSignal.h"

namespace quillon {

bool SerialDevice::waitReadableOrWake(WakeSignal& wake, int timeoutMs) {
    if (waitReadable(0)) return true;
    if (wake.wait(timeoutMs)) return false;
    return waitReadable(0);
}

bool SerialDevice::waitHangUp(WakeSignal& wake) {
    wake.wait(-1);
    return false;
}

}  // namespace quillon
