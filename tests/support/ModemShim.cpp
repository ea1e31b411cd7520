// Kept apart from any other test code: it defines ioctl() itself.
#include "ModemShim.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <linux/serial.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace quillon::test::shim {
namespace {

using RealIoctl = int (*)(int, unsigned long, ...);

RealIoctl realIoctl() {
    static const RealIoctl real = reinterpret_cast<RealIoctl>(::dlsym(RTLD_NEXT, "ioctl"));
    return real;
}

constexpr int kOutputs = TIOCM_DTR | TIOCM_RTS;
constexpr int kInputs = TIOCM_CTS | TIOCM_DSR | TIOCM_CAR | TIOCM_RNG;

// The driver's change counts, in TIOCGICOUNT's order of the input lines.
struct Counts {
    int cts = 0;
    int dsr = 0;
    int dcd = 0;
    int rng = 0;
};

struct State {
    std::mutex mutex;
    Driver driver = Driver::None;
    int lines = 0;
    Counts counts;
    bool breakOn = false;
    std::vector<Call> calls;
    std::vector<int> waitFds;  // an eventfd per wait in progress
    bool changeAfterRead = false;
    int linesAfterRead = 0;
    bool waitsRestart = false;
    int refuseChanges = 0;
    std::function<void()> onOutputChange;
};

// Preloaded into a program, the shim takes its driver and input lines from
// the environment: QUILLON_MODEM_SHIM=full or nowait, and
// QUILLON_MODEM_SHIM_LINES=<TIOCM bits in decimal>.
State& state() {
    static State s;
    static std::once_flag fromEnvironment;
    std::call_once(fromEnvironment, [] {
        const char* driver = std::getenv("QUILLON_MODEM_SHIM");
        if (driver && std::strcmp(driver, "full") == 0) s.driver = Driver::Full;
        if (driver && std::strcmp(driver, "8250") == 0) s.driver = Driver::Uart8250;
        if (driver && std::strcmp(driver, "nocounts") == 0) s.driver = Driver::NoCounters;
        if (driver && std::strcmp(driver, "nowait") == 0) s.driver = Driver::NoWait;
        if (const char* inputs = std::getenv("QUILLON_MODEM_SHIM_LINES")) s.lines = std::atoi(inputs) & kInputs;
    });
    return s;
}

bool isPtySlave(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const unsigned m = major(st.st_rdev);
    return m >= 136 && m <= 143;
}

void record(State& s, std::string what) {
    s.calls.push_back({std::move(what), std::chrono::steady_clock::now()});
}


void recordOutputs(State& s, int bits, const char* how) {
    if (bits & TIOCM_DTR) record(s, std::string("dtr ") + how);
    if (bits & TIOCM_RTS) record(s, std::string("rts ") + how);
}

int fail(int error) {
    errno = error;
    return -1;
}

// The inputs become `inputs`: each line that changed is counted, RI only at
// its trailing edge on an 8250; the waits look at their counts again.
void changeInputs(State& s, int inputs) {
    const int changed = (s.lines ^ inputs) & kInputs;
    s.lines = (s.lines & ~kInputs) | (inputs & kInputs);
    if (changed & TIOCM_CTS) ++s.counts.cts;
    if (changed & TIOCM_DSR) ++s.counts.dsr;
    if (changed & TIOCM_CAR) ++s.counts.dcd;
    if ((changed & TIOCM_RNG) && (s.driver != Driver::Uart8250 || !(inputs & TIOCM_RNG))) ++s.counts.rng;
    const std::uint64_t one = 1;
    for (int fd : s.waitFds)
        if (::write(fd, &one, sizeof one) < 0) {}
}

// A count of a line among `mask` moved, as serial_core's wait checks it.
bool countsMoved(const Counts& before, const Counts& now, int mask) {
    return ((mask & TIOCM_CTS) && now.cts != before.cts) || ((mask & TIOCM_DSR) && now.dsr != before.dsr) ||
           ((mask & TIOCM_CAR) && now.dcd != before.dcd) || ((mask & TIOCM_RNG) && now.rng != before.rng);
}

// Blocks until a count of a line among `mask` moves, or a signal comes
// (EINTR, unless waits restart).
int waitForChange(State& s, int mask) {
    const int fd = ::eventfd(0, EFD_CLOEXEC);
    if (fd < 0) return -1;
    Counts before;
    {
        std::lock_guard lock(s.mutex);
        record(s, "wait");
        before = s.counts;
        s.waitFds.push_back(fd);
    }
    int result = 0;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, -1) < 0) {
            if (errno == EINTR) {
                std::lock_guard lock(s.mutex);
                if (s.waitsRestart) continue;
            }
            result = errno == EINTR ? EINTR : errno;
            break;
        }
        std::uint64_t n;
        if (::read(fd, &n, sizeof n) < 0) {}
        std::lock_guard lock(s.mutex);
        if (countsMoved(before, s.counts, mask)) break;
    }
    {
        std::lock_guard lock(s.mutex);
        s.waitFds.erase(std::find(s.waitFds.begin(), s.waitFds.end(), fd));
    }
    ::close(fd);
    return result ? fail(result) : 0;
}

}  // namespace

void setDriver(Driver driver) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.driver = driver;
    s.lines = 0;
    s.counts = {};
    s.breakOn = false;
    s.calls.clear();
    s.changeAfterRead = false;
    s.waitsRestart = false;
    s.refuseChanges = 0;
    s.onOutputChange = nullptr;
}

void onOutputChange(std::function<void()> hook) {
    std::lock_guard lock(state().mutex);
    state().onOutputChange = std::move(hook);
}

void setInputLines(int tiocmBits) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    changeInputs(s, tiocmBits);
}

void changeAfterNextRead(int tiocmBits) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.changeAfterRead = true;
    s.linesAfterRead = tiocmBits;
}

void setWaitsRestart(bool restart) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.waitsRestart = restart;
}

void refuseChanges(int error) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.refuseChanges = error;
}

int lines() {
    std::lock_guard lock(state().mutex);
    return state().lines;
}

bool inBreak() {
    std::lock_guard lock(state().mutex);
    return state().breakOn;
}

int waiters() {
    std::lock_guard lock(state().mutex);
    return static_cast<int>(state().waitFds.size());
}

std::vector<Call> calls() {
    std::lock_guard lock(state().mutex);
    return state().calls;
}

std::vector<std::string> changes() {
    std::vector<std::string> out;
    for (const Call& c : calls())
        if (c.what != "get" && c.what != "wait" && c.what != "counts") out.push_back(c.what);
    return out;
}

// Answers a modem-line or break request on a pseudo-terminal slave as the
// driver would, or returns false to let the C library have it.
bool serve(int fd, unsigned long request, void* arg, int& result) {
    switch (request) {
    case TIOCMGET: case TIOCMBIS: case TIOCMBIC: case TIOCMSET:
    case TIOCMIWAIT: case TIOCGICOUNT: case TIOCSBRK: case TIOCCBRK:
        break;
    default:
        return false;
    }
    State& s = state();
    std::unique_lock lock(s.mutex);
    if (s.driver == Driver::None || !isPtySlave(fd)) return false;
    result = 0;
    if (s.refuseChanges != 0 && request != TIOCMGET && request != TIOCMIWAIT && request != TIOCGICOUNT) {
        result = fail(s.refuseChanges);
        return true;
    }
    switch (request) {
    case TIOCMGET:
        record(s, "get");
        *static_cast<int*>(arg) = s.lines;
        if (s.changeAfterRead) {
            s.changeAfterRead = false;
            changeInputs(s, s.linesAfterRead);
        }
        break;
    case TIOCGICOUNT: {
        if (s.driver == Driver::NoCounters || s.driver == Driver::NoWait) {
            result = fail(EINVAL);
            break;
        }
        record(s, "counts");
        serial_icounter_struct icount{};
        icount.cts = s.counts.cts;
        icount.dsr = s.counts.dsr;
        icount.dcd = s.counts.dcd;
        icount.rng = s.counts.rng;
        std::memcpy(arg, &icount, sizeof icount);
        break;
    }
    case TIOCMBIS:
        recordOutputs(s, *static_cast<int*>(arg) & kOutputs, "on");
        s.lines |= *static_cast<int*>(arg) & kOutputs;
        break;
    case TIOCMBIC:
        recordOutputs(s, *static_cast<int*>(arg) & kOutputs, "off");
        s.lines &= ~(*static_cast<int*>(arg) & kOutputs);
        break;
    case TIOCMSET:
        record(s, "set");
        s.lines = (s.lines & kInputs) | (*static_cast<int*>(arg) & kOutputs);
        break;
    case TIOCSBRK:
    case TIOCCBRK:
        s.breakOn = request == TIOCSBRK;
        record(s, s.breakOn ? "break on" : "break off");
        break;
    case TIOCMIWAIT:
        if (s.driver == Driver::NoWait) {
            record(s, "wait");
            result = fail(EINVAL);
            break;
        }
        lock.unlock();
        result = waitForChange(s, static_cast<int>(reinterpret_cast<std::uintptr_t>(arg)));
        break;
    }
    return true;
}

}  // namespace quillon::test::shim

extern "C" int ioctl(int fd, unsigned long request, ...) __THROW {
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    int result = 0;
    namespace shim = quillon::test::shim;
    if (!shim::serve(fd, request, arg, result)) return shim::realIoctl()(fd, request, arg);
    if (result == 0 && (request == TIOCMBIS || request == TIOCMBIC || request == TIOCMSET)) {
        std::function<void()> hook;
        {
            std::lock_guard lock(shim::state().mutex);
            hook = shim::state().onOutputChange;
        }
        if (hook) hook();
    }
    return result;
}
