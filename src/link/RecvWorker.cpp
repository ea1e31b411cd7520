#include "RecvWorker.h"

#include "HexText.h"
#include "RecvText.h"

namespace quillon {

RecvWorker::RecvWorker(LinkState& link, WorkerWindow& window, RecvFile& file, WorkerWaits waits)
    : m_link(link), m_window(window), m_file(file), m_waits(waits), m_thread(link.m_bRecvThreadRun, m_wake) {
    m_link.m_wake.addFollower(m_wake);
}

RecvWorker::~RecvWorker() {
    m_thread.requestStop();
    m_thread.join();
    m_link.m_wake.removeFollower(m_wake);
}

void RecvWorker::start() {
    m_thread.start([this] { run(); });
}

void RecvWorker::run() {
    for (;;) {
        // Cleared before the run flag and the state are read: a stop or a change
        // made after this point leaves the wake-up raised, so the wait below
        // returns at once.
        m_wake.clear();
        if (!m_link.m_bRecvThreadRun.load()) return;
        const std::shared_ptr<SerialDevice> device = m_link.m_hComm.load();
        if (!m_link.m_bRecvEnable.load() || !device) {
            m_wake.wait(m_waits.idleMs);
            continue;
        }
        takeQueued(device, m_link.m_bHexDisplay.load());
    }
}

void RecvWorker::takeQueued(const std::shared_ptr<SerialDevice>& device, bool hexDisplay) {
    int queued = 0;
    if (device->queued(queued) != 0) {
        m_wake.wait(m_waits.failedMs);
        return;
    }
    if (queued <= 0) {
        device->waitReadableOrWake(m_wake, m_waits.idleMs);
        return;
    }
    if (static_cast<std::size_t>(queued) > kMaxRead) {
        // A flood beyond one read is dropped whole, uncounted.
        device->purgeInput();
        return;
    }
    const ssize_t got = device->readQueued(m_readBuffer.data(), static_cast<std::size_t>(queued));
    if (got < 0) {
        m_wake.wait(m_waits.failedMs);
        return;
    }
    // 0 when the window thread purged the queue since it was counted.
    if (got == 0) return;

    m_link.m_nRecvCount.fetch_add(static_cast<std::int32_t>(got));
    m_window.showRecvCount();

    const std::string_view bytes(m_readBuffer.data(), static_cast<std::size_t>(got));
    if (hexDisplay) {
        // The carried lead byte stays as it is for when text display returns.
        append(toHexText(bytes), RecvAppend::Hex);
    } else {
        const std::string text = renderText(device, bytes);
        // Empty when the read was one lead byte, held back for the next.
        if (!text.empty()) append(text, RecvAppend::Text);
    }
}

std::string RecvWorker::renderText(const std::shared_ptr<SerialDevice>& device, std::string_view bytes) {
    LeadCarry carry{m_link.m_bDbcsPending.load(), m_link.m_cDbcsLead.load()};
    if (carry.pending && m_carryFrom.lock() != device) carry.pending = false;
    std::string text = renderRecvText(carry, bytes);
    m_link.m_cDbcsLead.store(carry.lead);
    m_link.m_bDbcsPending.store(carry.pending);
    if (carry.pending) m_carryFrom = device;
    return text;
}

void RecvWorker::append(std::string_view bytes, RecvAppend how) {
    if (!m_window.appendRecv(bytes, how)) return;
    if (const int error = m_file.write(bytes)) m_window.recvFileFailed(error);
}

}  // namespace quillon
