#include "NetworkConnector.h"

#include "NetworkDevice.h"
#include "ThreadName.h"

namespace quillon {

NetworkConnector::~NetworkConnector() {
    cancel();
}

void NetworkConnector::start(const NetworkAddress& address, NetworkEvents& events, Done done) {
    cancel();
    m_cancel.clear();
    m_thread = std::thread([this, address, &events, done = std::move(done)] {
        nameThisThread("net-connect");
        int error = 0;
        std::shared_ptr<SerialDevice> device = connectNetworkDevice(address, events, m_cancel, error);
        done(std::move(device), error);
    });
}

void NetworkConnector::cancel() {
    if (!m_thread.joinable()) return;
    m_cancel.notify();
    m_thread.join();
}

}  // namespace quillon
