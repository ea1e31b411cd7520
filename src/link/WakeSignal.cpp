#include "WakeSignal.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace quillon {

WakeSignal::WakeSignal() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (m_fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

WakeSignal::~WakeSignal() {
    ::close(m_fd);
}

void WakeSignal::notify() {
    // The counter only saturates after 2^64-2 unconsumed notifications; EAGAIN
    // then still leaves the signal raised, which is all a notify promises.
    const std::uint64_t one = 1;
    while (::write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
    std::lock_guard lock(m_followersMutex);
    for (WakeSignal* follower : m_followers) follower->notify();
}

void WakeSignal::addFollower(WakeSignal& follower) {
    std::lock_guard lock(m_followersMutex);
    m_followers.push_back(&follower);
}

void WakeSignal::removeFollower(WakeSignal& follower) {
    std::lock_guard lock(m_followersMutex);
    std::erase(m_followers, &follower);
}

void WakeSignal::clear() {
    std::uint64_t value = 0;
    while (::read(m_fd, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

bool WakeSignal::wait(int timeoutMs) {
    pollfd p{m_fd, POLLIN, 0};
    int r;
    while ((r = ::poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    return r > 0 && (p.revents & POLLIN) != 0;
}

}  // namespace quillon
