#include "LowLatency.h"

#include "IoctlRetry.h"

namespace quillon {
namespace {

class SystemSerialInfo final : public SerialInfoIo {
public:
    int get(int fd, serial_struct& info) override { return ioctlRetry(fd, TIOCGSERIAL, &info); }
    int set(int fd, const serial_struct& info) override {
        serial_struct copy = info;
        return ioctlRetry(fd, TIOCSSERIAL, &copy);
    }
};

}  // namespace

SerialInfoIo& systemSerialInfo() {
    static SystemSerialInfo io;
    return io;
}

bool setLowLatency(SerialInfoIo& io, int fd) {
    serial_struct info{};
    if (io.get(fd, info) != 0) return false;
    if (info.flags & ASYNC_LOW_LATENCY) return false;
    info.flags |= ASYNC_LOW_LATENCY;
    return io.set(fd, info) == 0;
}

void restoreLowLatency(SerialInfoIo& io, int fd) {
    serial_struct info{};
    if (io.get(fd, info) != 0) return;
    info.flags &= ~ASYNC_LOW_LATENCY;
    io.set(fd, info);
}

}  // namespace quillon
