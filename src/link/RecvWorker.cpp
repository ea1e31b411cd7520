#include "RecvWorker.h"

#include "HexText.h"
#include "RecvAppendCopy.h"
#include "RecvPace.h"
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
        if (!m_link.m_bRecvThreadRun.load()) {
            showHeld();
            return;
        }
        const std::shared_ptr<SerialDevice> device = m_link.m_hComm.load();
        if (!m_link.m_bRecvEnable.load() || !device) {
            showHeld();
            m_wake.wait(m_waits.idleMs);
            continue;
        }
        takeQueued(device);
    }
}

void RecvWorker::takeQueued(const std::shared_ptr<SerialDevice>& device) {
    int queued = 0;
    if (device->queued(queued) != 0) {
        showHeld();
        m_wake.wait(m_waits.failedMs);
        return;
    }
    // Looked at again once the count is in: if receiving was stopped before
    // it, the count may hold bytes that came after the stop, which stay
    // queued; if after it, the read takes no byte that came later.
    if (!m_link.m_bRecvEnable.load()) return;
    if (static_cast<std::size_t>(queued) > kMaxRead) {
        // A flood beyond one read is dropped whole, uncounted.
        device->purgeInput();
        return;
    }
    // The bytes of a read came in since the last read's work was done; the
    // time this pass then spends (a wait for a window thread far behind)
    // does not stretch that span, which would understate the device's rate.
    const Clock::time_point looked = Clock::now();
    std::size_t got = 0;
    if (queued > 0) {
        const ssize_t r = device->readQueued(m_readBuffer.data(), static_cast<std::size_t>(queued));
        if (r < 0) {
            showHeld();
            m_wake.wait(m_waits.failedMs);
            return;
        }
        // 0 when the window thread purged the queue since it was counted.
        got = static_cast<std::size_t>(r);
        // The display mode is read after the bytes are: what the device sent
        // after the user switched it is always shown the new way, even when
        // the switch and the bytes both fall within this pass.
        if (got > 0) take(device, m_link.m_bHexDisplay.load(), std::string_view(m_readBuffer.data(), got));
    }

    const Clock::time_point now = Clock::now();
    using std::chrono::duration_cast;
    using std::chrono::microseconds;
    RecvPaceInput pace;
    pace.frame = microseconds(std::int64_t{m_waits.frameMs} * 1000);
    pace.held = m_held;
    pace.sinceShown = duration_cast<microseconds>(now - m_shownAt);
    pace.read = got;
    pace.sinceLastRead = duration_cast<microseconds>(looked - m_readAt);
    pace.lastRead = m_lastRead;
    pace.afterQuiet = m_lineQuiet;
    pace.countBehind = m_countBehind;
    pace.sinceCountShown = duration_cast<microseconds>(now - m_countShownAt);
    pace.countEvery = microseconds(std::int64_t{m_waits.countMs} * 1000);
    if (got > 0) {
        m_readAt = now;
        m_lastRead = got;
    }
    const RecvPaceStep step = recvPace(pace);
    if (step.showNow) show(now, step.withCount);
    // Nothing came and nothing is left to show: the worker waits for the
    // device without a limit, and what it reads next starts a stream.
    m_lineQuiet = got == 0 && step.wait == RecvWait::Input && step.timeoutMs < 0;
    switch (step.wait) {
    case RecvWait::None:
        return;
    case RecvWait::Sleep:
        m_wake.wait(step.timeoutMs);
        return;
    case RecvWait::Input:
        device->waitReadableOrWake(m_wake, step.timeoutMs < 0 ? m_waits.idleMs : step.timeoutMs);
        return;
    }
}

void RecvWorker::take(const std::shared_ptr<SerialDevice>& device, bool hexDisplay, std::string_view bytes) {
    m_link.m_nRecvCount.fetch_add(static_cast<std::int32_t>(bytes.size()));
    m_held = true;
    m_countBehind = true;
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
    appendRecvAndCopy(m_link, m_window, m_file, bytes, how);
}

void RecvWorker::show(Clock::time_point now, bool withCount) {
    m_window.showRecv(withCount);
    m_held = false;
    m_shownAt = now;
    if (withCount) {
        m_countBehind = false;
        m_countShownAt = now;
    }
}

void RecvWorker::showHeld() {
    if (m_held || m_countBehind) show(Clock::now(), true);
}

}  // namespace quillon
