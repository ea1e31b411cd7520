#pragma once
// Opens a network port off the window thread: a name lookup and a connection
// may take seconds (NetworkDevice.h allows 5), and the window must stay
// usable meanwhile, its open button turned into the way to give up.
//
// One attempt at a time, on a thread of its own. Its end (the device, or
// the errno of the refusal) is handed to `done` on that thread, which must
// not wait for the window thread (post, don't run). cancel() ends an
// attempt under way at once (the connection's waits end on the wake-up; a
// name lookup still running is left to finish on its own) and joins the
// thread, so that when it returns `done` has run or never will.
//
// Thread safety: start(), cancel() and the destructor belong to one thread
// (the window thread).
#include "NetworkAddress.h"
#include "WakeSignal.h"

#include <functional>
#include <memory>
#include <thread>

namespace quillon {

class NetworkEvents;
class SerialDevice;

class NetworkConnector {
public:
    using Done = std::function<void(std::shared_ptr<SerialDevice> device, int error)>;

    NetworkConnector() = default;
    ~NetworkConnector();
    NetworkConnector(const NetworkConnector&) = delete;
    NetworkConnector& operator=(const NetworkConnector&) = delete;

    // Connects to `address`; an attempt still under way is cancelled first.
    // `events` hears the server, during the attempt and for the life of the
    // device; it must outlive both.
    void start(const NetworkAddress& address, NetworkEvents& events, Done done);
    void cancel();

private:
    WakeSignal m_cancel;
    std::thread m_thread;
};

}  // namespace quillon
