#include "RecvWorker.h"

#include "Checksum.h"
#include "ConversationLines.h"
#include "HexText.h"
#include "RecvAppendCopy.h"
#include "RecvPace.h"
#include "RecvPaceTrace.h"
#include "RecvText.h"
#include "ThreadName.h"

#include <algorithm>
#include <utility>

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
    m_thread.start([this] {
        nameThisThread("recv-worker");
        run();
    });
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
            // A frame that was coming ends with the port or with receiving.
            endFrames(Clock::now(), true);
            m_wake.wait(m_waits.idleMs);
            continue;
        }
        takeQueued(device);
    }
}

void RecvWorker::takeQueued(const std::shared_ptr<SerialDevice>& device) {
    int queued = 0;
    if (device->queued(queued) != 0) {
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
            m_wake.wait(m_waits.failedMs);
            return;
        }
        // 0 when the window thread purged the queue since it was counted.
        got = static_cast<std::size_t>(r);
        // The display mode and the encoding are read after the bytes are:
        // what the device sent after the user switched them is always shown
        // the new way, even when the switch and the bytes both fall within
        // this pass.
        if (got > 0) take(device, std::string_view(m_readBuffer.data(), got));
    }

    const Clock::time_point now = Clock::now();
    endFrames(now, !m_link.m_bFrameDisplay.load());
    using std::chrono::duration_cast;
    using std::chrono::microseconds;
    RecvPaceInput pace;
    pace.read = got;
    pace.sinceLastRead = duration_cast<microseconds>(looked - m_readAt);
    pace.sinceRead = duration_cast<microseconds>(now - looked);
    pace.sinceFullRead = m_fullReadAt ? duration_cast<microseconds>(looked - *m_fullReadAt) : microseconds::max();
    if (got > 0) {
        // The window shows it by its own schedule, and says by when to read
        // for its next show.
        const RecvShowPlan show = m_window.showRecv();
        pace.untilShow = std::max(microseconds{0}, duration_cast<microseconds>(show.readBy - now));
        pace.showEvery = show.every;
        m_rate.add(got, pace.sinceLastRead);
        pace.averageRate = m_rate.rate();
        pace.heldRate = m_rate.held();
        m_readAt = now;
    }
    const RecvPaceStep step = recvPace(pace);
    if (step.full) m_fullReadAt = looked;
    RecvPaceTrace* const trace = m_link.m_recvPaceTrace.load();
    if (trace) trace->passed({looked, now, pace, step});
    switch (step.wait) {
    case RecvWait::None:
        return;
    case RecvWait::Sleep: {
        const bool woken = m_wake.wait(untilFrameEnd(step.timeoutMs));
        if (trace) trace->slept(Clock::now(), woken);
        return;
    }
    case RecvWait::Input:
        device->waitReadableOrWake(m_wake, untilFrameEnd(m_waits.idleMs));
        return;
    }
}

void RecvWorker::take(const std::shared_ptr<SerialDevice>& device, std::string_view bytes) {
    const RecvReadTime read = RecvReadTime::now();
    m_link.m_nRecvCount.fetch_add(static_cast<std::int32_t>(bytes.size()));
    const bool hexDisplay = m_link.m_bHexDisplay.load();
    const TextEncoding encoding = m_link.m_nTextEncoding.load();
    // A device gone stays unlocked: an opening after it counts as new even
    // when its object takes the old one's address.
    if (m_readFrom.lock() != device) {
        m_readFrom = device;
        ++m_opening;
    }
    m_window.takeRead(bytes, read.at, m_opening);
    // A read whose bytes were all held back is told with the next append.
    m_unshown += bytes.size();
    followRules();
    if (m_link.m_bFrameDisplay.load()) {
        cutFrames(bytes, read);
        return;
    }
    matchLines(bytes, read);
    if (hexDisplay) {
        // The carried lead byte stays as it is for when text display returns.
        const std::string hex = toHexText(bytes);
        appendRecvAndCopy(m_link, m_window, m_file, {hex, RecvAppend::Hex, encoding, std::exchange(m_unshown, 0)},
                          &read);
    } else {
        const std::string text = renderText(device, bytes, encoding);
        // Empty when the read was the start of a character, held back for the next.
        if (!text.empty())
            appendRecvAndCopy(m_link, m_window, m_file,
                              {text, RecvAppend::Text, encoding, std::exchange(m_unshown, 0)}, &read);
    }
}

std::string RecvWorker::renderText(const std::shared_ptr<SerialDevice>& device, std::string_view bytes,
                                   TextEncoding encoding) {
    // The open clears the flag; a carry left by another opening is dropped
    // even when a close and an open fall within one pass.
    if (!m_link.m_bDbcsPending.load() || m_carryFrom.lock() != device) m_carry = LeadCarry{};
    std::string text = renderRecvText(m_carry, bytes, encoding);
    m_link.m_cDbcsLead.store(m_carry.lead());
    m_link.m_bDbcsPending.store(m_carry.pending());
    if (m_carry.pending()) m_carryFrom = device;
    return text;
}

void RecvWorker::followRules() {
    if (!m_link.m_rules.changedSince(m_rulesVersion, m_rules)) return;
    m_cutter.setRules(m_rules.frames);
}

void RecvWorker::cutFrames(std::string_view bytes, const RecvReadTime& read) {
    m_cutter.feed(bytes, read.at, read.wall, m_frames);
    showFrames();
}

void RecvWorker::matchLines(std::string_view bytes, const RecvReadTime& read) {
    if (!m_link.m_bAutoReply.load()) {
        std::vector<Frame> dropped;
        m_lines.flush(dropped);
        return;
    }
    m_lines.feed(bytes, read.at, read.wall, m_frames);
    for (const Frame& line : m_frames) offerReply(line.bytes);
    m_frames.clear();
}

void RecvWorker::endFrames(Clock::time_point now, bool flush) {
    followRules();
    if (!m_cutter.pending()) return;
    if (flush)
        m_cutter.flush(m_frames);
    else
        m_cutter.idle(now, m_frames);
    if (!m_frames.empty()) {
        showFrames();
        m_window.showRecv();
    }
}

void RecvWorker::showFrames() {
    if (m_frames.empty()) return;
    const TextEncoding encoding = m_link.m_nTextEncoding.load();
    const bool replying = m_link.m_bAutoReply.load();
    LineChecks checks;
    checks.check = m_link.m_nFrameCheck.load();
    checks.modbus = m_link.m_bModbusDecode.load();
    // Which way a frame went: standing in for the device, what comes in is
    // a request; beside the messages sent, an answer.
    checks.role = replying ? ModbusRole::Request : m_link.m_bShowSent.load() ? ModbusRole::Answer : ModbusRole::Unknown;
    for (const Frame& frame : m_frames) {
        const std::string line = frameLine(frame.bytes, frame.cut, encoding, checks);
        const RecvReadTime first{frame.firstAt, frame.firstWall};
        appendLineAndCopy(m_link, m_window, m_file, line, encoding, std::exchange(m_unshown, 0), first);
        // After its line: the reply's line follows the frame it answers.
        if (replying) offerReply(frame.bytes);
    }
    m_frames.clear();
}

void RecvWorker::offerReply(std::string_view received) {
    if (!m_link.m_bAutoReply.load()) return;
    const auto rule = firstMatchingRule(m_rules.replies, received);
    if (!rule) return;
    const ReplyRule& chosen = m_rules.replies[*rule];
    std::string reply = chosen.reply;
    reply += checksumBytes(m_rules.replyCheck, chosen.reply);
    if (!m_link.m_replies.push(Clock::now() + chosen.delay, std::move(reply)))
        m_link.m_bRepliesDropped.store(true);
    // The send worker follows the wake-up; it waits for the reply's time.
    m_link.m_wake.notify();
}

int RecvWorker::untilFrameEnd(int timeoutMs) const {
    const auto due = m_cutter.deadline();
    if (!due) return timeoutMs;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count();
    // A negative timeout waits for ever.
    return static_cast<int>(timeoutMs < 0 ? std::max<long long>(left, 0) : std::clamp<long long>(left, 0, timeoutMs));
}

}  // namespace quillon
