#include "SendWorker.h"

#include "Checksum.h"
#include "ConversationLines.h"
#include "RecvAppendCopy.h"
#include "ThreadName.h"
#include "Utf8.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>

namespace quillon {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

// The longest start of `text` within `limit` bytes that does not end inside
// a character: in code page 936 a double-byte one (lead bytes are 0x81 to
// 0xFE), in UTF-8 a sequence (Utf8.h).
std::string_view wholeCharacters(std::string_view text, std::size_t limit, TextEncoding encoding) {
    if (text.size() <= limit) return text;
    if (encoding == TextEncoding::Utf8) return text.substr(0, limit - utf8IncompleteTail(text.substr(0, limit)));
    std::size_t end = 0;
    while (end < limit) {
        const auto b = static_cast<unsigned char>(text[end]);
        const std::size_t width = (b >= 0x81 && b <= 0xFE) ? 2 : 1;
        if (end + width > limit) break;
        end += width;
    }
    return text.substr(0, end);
}

// The appended bytes of each kind, one write each. A checksum covers the
// message's bytes as they were written, the multi-machine address byte not
// included.
std::string appendedBytes(const SendChecks& checks, std::string_view message) {
    switch (checks.appendType) {
    case kAppendCr: return "\r";
    case kAppendLf: return "\n";
    case kAppendCrLf: return "\r\n";
    case kAppendCustomByte: return std::string(1, static_cast<char>(checks.appendByte));
    case kAppendCrc: return checksumBytes(checks.checksumKind, message);
    default: return {};
    }
}

}  // namespace

SendWorker::SendWorker(LinkState& link, WorkerWindow& window, RecvFile& file, WorkerWaits waits)
    : m_link(link), m_window(window), m_file(file), m_waits(waits), m_thread(link.m_bSendThreadRun, m_wake) {
    m_link.m_wake.addFollower(m_wake);
}

SendWorker::~SendWorker() {
    m_thread.requestStop();
    m_thread.join();
    m_link.m_wake.removeFollower(m_wake);
}

void SendWorker::start() {
    m_thread.start([this] {
        nameThisThread("send-worker");
        run();
    });
}

void SendWorker::run() {
    for (;;) {
        // Cleared before the run flag and the state are read: a stop or a request
        // made after this point leaves the wake-up raised, so the wait below
        // returns at once.
        m_wake.clear();
        if (!m_link.m_bSendThreadRun.load()) return;
        const std::shared_ptr<SerialDevice> device = m_link.m_hComm.load();
        // An automatic reply that is due goes before a message: its delay
        // was the rule's promise.
        if (device) {
            if (auto reply = m_link.m_replies.popDue(std::chrono::steady_clock::now())) {
                sendReply(*device, *reply);
                continue;
            }
        }
        if ((!m_link.m_bSendRequest.load() && !m_link.m_bPayloadQueued.load()) || !device) {
            m_wake.wait(untilNextReply(m_waits.idleMs));
            continue;
        }
        // The next request is looked for at once, without waiting.
        sendMessage(*device);
    }
}

void SendWorker::sendMessage(SerialDevice& device) {
    const SendChecks checks = m_window.readSendChecks();

    // A line break first, so that the reply starts on a line of its own.
    if (checks.lineBreakDisplay && !checks.stopReceiving && !checks.hexDisplay && checks.recvAreaHasText) {
        appendRecvAndCopy(m_link, m_window, m_file, {kLineBreak, RecvAppend::LineBreak}, nullptr);
        m_window.showRecv();
    }

    // Nine-bit bus addressing: the address byte alone with mark parity, the
    // rest with space parity, which stays in force afterwards. Each change
    // waits until what was written before has left the port: switching while
    // a byte is still in the transmitter would send it with the other parity.
    const RecvReadTime wrote = RecvReadTime::now();
    std::string wire;
    if (checks.addressMode) {
        device.setParityAfterDrain(kParityMark);
        const char address = static_cast<char>(m_link.m_byAddress.load());
        write(device, std::string_view(&address, 1));
        wire.push_back(address);
        device.setParityAfterDrain(kParitySpace);
    }

    // With automatic resend the send button is the stop control and stays enabled.
    if (!checks.autoResend) m_window.setSendButtonEnabled(false);

    const SendPayload payload = m_window.takePayload();
    std::string message;
    if (payload.hex) {
        message = m_hexReader.read(std::string_view(payload.bytes).substr(0, kMaxPayloadText));
    } else {
        message = wholeCharacters(payload.bytes, kMaxPayloadText, payload.encoding);
    }
    const std::size_t addressBytes = wire.size();
    wire += message;
    const std::string appended = checks.appendBytes ? appendedBytes(checks, message) : std::string();
    // Shown before the message goes, so that it stands before the device's
    // answer: the receive worker may read that answer as soon as the last
    // byte has left, before a line shown afterwards would reach the area.
    showSent(wire + appended, addressBytes, wrote);
    write(device, message);
    // A queued payload was not what the request asked for: a request made
    // before or while it went out is the send area's, served next.
    if (!payload.queued) m_link.m_bSendRequest.store(false);

    if (!checks.autoResend) m_window.setSendButtonEnabled(true);

    for (const char byte : appended) write(device, std::string_view(&byte, 1));

    if (checks.clearAfterSend) m_window.clearSendArea();
}

void SendWorker::sendReply(SerialDevice& device, std::string_view reply) {
    const RecvReadTime wrote = RecvReadTime::now();
    // Before the bytes go, as a message's line is (sendMessage).
    showSent(reply, 0, wrote);
    write(device, reply);
}

void SendWorker::showSent(std::string_view wire, std::size_t addressBytes, const RecvReadTime& wrote) {
    if (!m_link.m_bShowSent.load() || wire.empty()) return;
    const bool hex = m_link.m_bHexDisplay.load();
    const TextEncoding encoding = m_link.m_nTextEncoding.load();
    LineChecks lineChecks;
    if (m_link.m_bFrameDisplay.load()) {
        lineChecks.check = m_link.m_nFrameCheck.load();
        lineChecks.modbus = m_link.m_bModbusDecode.load();
        // Standing in for the device, the program's messages are its answers.
        lineChecks.role = m_link.m_bAutoReply.load() ? ModbusRole::Answer : ModbusRole::Request;
    }
    const std::string line = sentLine(wire, wire.substr(addressBytes), hex, encoding, lineChecks);
    appendLineAndCopy(m_link, m_window, m_file, line, encoding, 0, wrote);
    m_window.showRecv();
}

int SendWorker::untilNextReply(int idleMs) const {
    const auto due = m_link.m_replies.nextDue();
    if (!due) return idleMs;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - std::chrono::steady_clock::now()).count();
    // A negative timeout waits for ever.
    return static_cast<int>(idleMs < 0 ? std::max<long long>(left, 0) : std::clamp<long long>(left, 0, idleMs));
}

void SendWorker::write(SerialDevice& device, std::string_view bytes) {
    std::size_t written = 0;
    device.writeAll(bytes.data(), bytes.size(), written);
    m_link.m_nSendCount.fetch_add(static_cast<std::int32_t>(written));
    m_window.showSendCount();
}

}  // namespace quillon
