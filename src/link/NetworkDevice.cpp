// The network device: one non-blocking TCP socket, the keeper thread that
// reads it, and eventfds (WakeSignal) through which every wait ends.
#include "NetworkDevice.h"

#include "ComPortAnswers.h"
#include "TcpConnect.h"
#include "TelnetCodec.h"
#include "ThreadName.h"
#include "WakeSignal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <linux/sockios.h>
#include <mutex>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quillon {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What a tty's FIONREAD reports at most; queued() keeps to it.
constexpr std::size_t kMostQueued = 4095;
// The keeper reads again only once this much room is free, so a reader
// taking a little at a time does not cost a socket read each.
constexpr std::size_t kReadRoom = 4096;

int msUntil(Clock::time_point when) {
    const auto left = std::chrono::ceil<milliseconds>(when - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1'000'000));
}

// The poll timeout left before `deadline`; -1 stays "no limit".
int remainingMs(int timeoutMs, Clock::time_point deadline) {
    return timeoutMs < 0 ? -1 : msUntil(deadline);
}

std::string withoutLineEnds(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

class NetworkDevice final : public SerialDevice {
public:
    NetworkDevice(int fd, NetworkAddress::Protocol protocol, NetworkEvents& events, const NetworkTiming& timing)
        : m_fd(fd), m_rfc2217(protocol == NetworkAddress::Protocol::Rfc2217), m_events(events), m_timing(timing),
          m_speaks(m_rfc2217 ? Speaks::Unsure : Speaks::Raw), m_answers(timing.answerWithin),
          m_options({telnet::kOptionBinary, telnet::kOptionSuppressGoAhead, telnet::kOptionComPort},
                    {telnet::kOptionBinary, telnet::kOptionSuppressGoAhead}) {}

    ~NetworkDevice() override {
        markClosing();
        if (m_keeper.joinable()) m_keeper.join();
        // Output the server has not taken yet is thrown away with a reset:
        // closed normally, the connection would go on feeding it to the
        // server's device, which at a slow rate keeps the port busy for
        // minutes after the user closed it.
        int pending = 0;
        if (!m_lost.load() && ::ioctl(m_fd, SIOCOUTQ, &pending) == 0 && pending > 0) {
            const linger reset{1, 0};
            ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
        ::close(m_fd);
    }

    // Sends the opening negotiation and starts the keeper.
    void start() {
        if (m_rfc2217) {
            // BINARY both ways, so CR and NUL pass untouched; SGA both ways
            // (no go-ahead); COM-PORT offered. No answer is waited for.
            std::string hello;
            m_options.askMine(telnet::kOptionBinary, hello);
            m_options.askHis(telnet::kOptionBinary, hello);
            m_options.askMine(telnet::kOptionSuppressGoAhead, hello);
            m_options.askHis(telnet::kOptionSuppressGoAhead, hello);
            m_options.askMine(telnet::kOptionComPort, hello);
            send(hello);
        }
        m_greetingDue = Clock::now() + (m_rfc2217 ? m_timing.answerWithin : m_timing.rawGreeting);
        m_keeper = std::thread([this] {
            m_keeperId.store(std::this_thread::get_id());
            nameThisThread("net-keeper");
            keep();
        });
    }

    // Waits for the server's first words (NetworkDevice.h): 0 once the
    // connection stands, else the refusal.
    int awaitGreeting(WakeSignal& cancel) {
        for (;;) {
            pollfd fds[2] = {{m_greeted.fd(), POLLIN, 0}, {cancel.fd(), POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR) return errno;
            if (fds[1].revents & POLLIN) return ECANCELED;
            std::lock_guard lock(m_inMutex);
            if (m_greeting == Greeting::Done) return 0;
            if (m_greeting == Greeting::Failed) return m_greetingError;
        }
    }

    int applySettings(const LineSettings& s) override {
        if (int e = checkLineSettings(s)) return e;
        if (int e = settingsRefusal()) return e;
        std::lock_guard settingsLock(m_settingsMutex);
        std::string frames;
        {
            std::lock_guard lock(m_stateMutex);
            const Clock::time_point now = Clock::now();
            const bool all = !m_askedAny;
            if (all || s.baudRate != m_asked.baudRate) {
                frames += rfc2217::setBaudRateFrame(s.baudRate);
                m_answers.asked(NetworkSetting::BaudRate, s.baudRate, now);
            }
            if (all || s.byteSize != m_asked.byteSize) {
                frames += rfc2217::setDataSizeFrame(s.byteSize);
                m_answers.asked(NetworkSetting::DataBits, s.byteSize, now);
            }
            if (all || s.parity != m_asked.parity) {
                frames += rfc2217::setParityFrame(s.parity);
                m_answers.asked(NetworkSetting::Parity, s.parity, now);
            }
            if (all || s.stopBits != m_asked.stopBits) {
                frames += rfc2217::setStopSizeFrame(s.stopBits);
                m_answers.asked(NetworkSetting::StopBits, s.stopBits, now);
            }
            m_asked = s;
            m_askedAny = true;
        }
        return sendAwaited(frames);
    }

    int readSettings(LineSettings& s) override {
        if (int e = settingsRefusal()) return e;
        std::lock_guard lock(m_stateMutex);
        s = m_asked;
        if (m_confirmed.hasBaud) s.baudRate = m_confirmed.line.baudRate;
        if (m_confirmed.hasDataBits) s.byteSize = m_confirmed.line.byteSize;
        if (m_confirmed.hasParity) s.parity = m_confirmed.line.parity;
        if (m_confirmed.hasStopBits) s.stopBits = m_confirmed.line.stopBits;
        return 0;
    }

    int setParityAfterDrain(std::uint8_t parity) override {
        if (parity > kParitySpace) return EINVAL;
        if (int e = settingsRefusal()) return e;
        bool queuedAtFirst = false;
        if (int e = waitOutputGone(&queuedAtFirst)) return e;
        const Clock::time_point emptyAt = Clock::now();
        std::size_t bytes;
        Clock::time_point lastData;
        {
            std::lock_guard lock(m_outMutex);
            bytes = m_sinceParity;
            lastData = m_lastDataAt;
        }
        LineSettings line;
        {
            std::lock_guard lock(m_stateMutex);
            line = m_asked;
        }
        if (bytes > 0) {
            // The bytes reached the server when the queue emptied, or, if it
            // was empty at the first look, some time after they were written.
            const Clock::time_point from = queuedAtFirst ? std::max(lastData, emptyAt) : lastData;
            const auto onLine = std::chrono::microseconds(
                static_cast<long long>(static_cast<double>(bytes) * bitsPerByte(line) * 1e6 / line.baudRate));
            const Clock::time_point until = from + onLine + kParityMargin;
            while (Clock::now() < until) {
                if (int e = callRefusal()) return e;
                pollfd fds[2] = {{m_closed.fd(), POLLIN, 0}, {m_lostSignal.fd(), POLLIN, 0}};
                ::poll(fds, 2, msUntil(until));
            }
        }
        std::lock_guard settingsLock(m_settingsMutex);
        {
            std::lock_guard lock(m_stateMutex);
            m_asked.parity = parity;
            m_answers.asked(NetworkSetting::Parity, parity, Clock::now());
        }
        {
            std::lock_guard lock(m_outMutex);
            m_sinceParity = 0;
        }
        return sendAwaited(rfc2217::setParityFrame(parity));
    }

    int queued(int& count) override {
        count = 0;
        if (closing()) return ECANCELED;
        std::lock_guard lock(m_inMutex);
        if (m_lost.load()) return EIO;
        if (m_greeting != Greeting::Done) return 0;
        count = static_cast<int>(std::min(heldLocked(), kMostQueued));
        return 0;
    }

    ssize_t readQueued(void* buffer, std::size_t n) override {
        if (closing()) return -ECANCELED;
        bool wakeKeeper = false;
        std::size_t taken = 0;
        {
            std::lock_guard lock(m_inMutex);
            if (m_lost.load()) return -EIO;
            if (m_greeting != Greeting::Done) return 0;
            taken = std::min(n, heldLocked());
            std::memcpy(buffer, m_in.data() + m_inHead, taken);
            m_inHead += taken;
            compactLocked();
            updateDataReadyLocked();
            wakeKeeper = roomFreedLocked();
        }
        if (wakeKeeper) m_keeperWake.notify();
        return static_cast<ssize_t>(taken);
    }

    int writeAll(const void* buffer, std::size_t n, std::size_t& written) override {
        written = 0;
        const std::string_view bytes(static_cast<const char*>(buffer), n);
        for (;;) {
            bool leftBehind = false;
            {
                std::lock_guard lock(m_outMutex);
                if (int e = callRefusal()) return e;
                if (!flushLocked()) return EIO;
                while (written < n && m_out.size() < kOutputBuffer) {
                    const std::size_t take = std::min(n - written, kOutputBuffer - m_out.size());
                    const std::string_view piece = bytes.substr(written, take);
                    if (speaksTelnet()) telnet::appendEscaped(m_out, piece);
                    else m_out.append(piece);
                    written += take;
                    m_sinceParity += take;
                    m_lastDataAt = Clock::now();
                    if (!flushLocked()) return EIO;
                }
                leftBehind = !m_out.empty();
            }
            if (written == n) {
                // The keeper sends what the socket did not take yet.
                if (leftBehind) m_keeperWake.notify();
                return 0;
            }
            // The socket's queue is full and so is ours: wait for room, the
            // close or the loss.
            pollfd fds[3] = {{m_fd, POLLOUT, 0}, {m_closed.fd(), POLLIN, 0}, {m_lostSignal.fd(), POLLIN, 0}};
            if (::poll(fds, 3, -1) < 0 && errno != EINTR) return errno;
        }
    }

    int drain() override {
        if (int e = callRefusal()) return e;
        return waitOutputGone(nullptr);
    }

    int purgeInput() override {
        if (closing()) return ECANCELED;
        bool wakeKeeper = false;
        {
            std::lock_guard lock(m_inMutex);
            if (m_lost.load()) return EIO;
            m_in.clear();
            m_inHead = 0;
            // What the socket holds now came before the purge too; the
            // keeper drops its data as it decodes it.
            int inSocket = 0;
            if (::ioctl(m_fd, FIONREAD, &inSocket) == 0 && inSocket > 0)
                m_discardRaw = static_cast<std::size_t>(inSocket);
            updateDataReadyLocked();
            wakeKeeper = roomFreedLocked();
        }
        if (wakeKeeper) m_keeperWake.notify();
        return 0;
    }

    int outputQueued(int& count) override {
        count = 0;
        if (m_lost.load()) return EIO;
        int inSocket = 0;
        if (::ioctl(m_fd, SIOCOUTQ, &inSocket) != 0) return errno;
        std::lock_guard lock(m_outMutex);
        count = inSocket + static_cast<int>(m_out.size());
        return 0;
    }

    bool waitReadable(int timeoutMs) override {
        return wait(-1, timeoutMs);
    }

    bool waitReadableOrWake(WakeSignal& wake, int timeoutMs) override {
        return wait(wake.fd(), timeoutMs);
    }

    bool waitHangUp(WakeSignal& wake) override {
        for (;;) {
            if (closing()) return false;
            if (m_lost.load()) return true;
            pollfd fds[3] = {{m_lostSignal.fd(), POLLIN, 0}, {m_closed.fd(), POLLIN, 0}, {wake.fd(), POLLIN, 0}};
            if (::poll(fds, 3, -1) < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            return m_lost.load() && !closing();
        }
    }

    void markClosing() override {
        {
            std::lock_guard lock(m_outMutex);
            if (m_closing.exchange(true)) return;
            // A break still running would otherwise hold the server's line
            // at space for good.
            if (speaksTelnet() && m_breakOn.load()) m_out += rfc2217::setControlFrame(rfc2217::kControlBreakOff);
            flushLocked();
            // What the socket did not take now is dropped; the end of
            // sending follows what it did take, and the server ends the
            // session on it.
            m_out.clear();
            ::shutdown(m_fd, SHUT_WR);
        }
        m_closed.notify();
        // An event in progress is finished before this returns; none begins
        // after (deliver() looks at m_closing under the same lock).
        if (m_keeperId.load() != std::this_thread::get_id()) {
            std::lock_guard waitForEvent(m_eventsMutex);
        }
    }

    bool closing() const override {
        return m_closing.load();
    }

    int setModemLines(unsigned lines, bool on) override {
        if (int e = modemRefusal()) return e;
        std::string frames;
        {
            std::lock_guard lock(m_stateMutex);
            const Clock::time_point now = Clock::now();
            for (const auto& [line, setting] : {std::pair{kLineDtr, NetworkSetting::Dtr},
                                               std::pair{kLineRts, NetworkSetting::Rts}}) {
                if (!(lines & line)) continue;
                frames += rfc2217::setControlFrame(rfc2217::controlFor(setting, on));
                m_answers.asked(setting, on, now);
                m_outputsAsked = on ? (m_outputsAsked | line) : (m_outputsAsked & ~line);
            }
        }
        return sendAwaited(frames);
    }

    int readModemLines(unsigned& lines) override {
        lines = 0;
        if (int e = modemRefusal()) return e;
        std::lock_guard lock(m_stateMutex);
        lines = m_inputs;
        for (const unsigned line : {unsigned{kLineDtr}, unsigned{kLineRts}}) {
            const bool confirmed = (m_outputsConfirmedKnown & line) != 0;
            const unsigned from = confirmed ? m_outputsConfirmed : m_outputsAsked;
            lines |= from & line;
        }
        return 0;
    }

    int setBreak(bool on) override {
        if (int e = modemRefusal()) return e;
        {
            std::lock_guard lock(m_stateMutex);
            m_answers.asked(NetworkSetting::Break, on, Clock::now());
        }
        m_breakOn.store(on);
        return sendAwaited(rfc2217::setControlFrame(rfc2217::controlFor(NetworkSetting::Break, on)));
    }

    int waitModemLineChange(unsigned lines) override {
        if (int e = modemRefusal()) return e;
        ModemLineCounts start;
        {
            std::lock_guard lock(m_stateMutex);
            start = m_counts;
        }
        for (;;) {
            // Cleared before the counts are looked at: a notification after
            // the look leaves it raised, and the poll returns at once.
            m_modemChanged.clear();
            if (int e = callRefusal()) return e;
            {
                std::lock_guard lock(m_stateMutex);
                if (countsMoved(start, m_counts, lines)) return 0;
            }
            pollfd fds[3] = {{m_modemChanged.fd(), POLLIN, 0}, {m_closed.fd(), POLLIN, 0},
                             {m_lostSignal.fd(), POLLIN, 0}};
            // A signal ends the wait: that is how the modem watcher stops it.
            if (::poll(fds, 3, -1) < 0) return errno;
        }
    }

    int readModemLineCounts(ModemLineCounts& counts) override {
        counts = {};
        if (int e = modemRefusal()) return e;
        std::lock_guard lock(m_stateMutex);
        counts = m_counts;
        return 0;
    }

private:
    enum class Greeting { Waiting, Done, Failed };
    // What the server speaks (NetworkDevice.h). An RFC 2217 opening starts
    // Unsure and ends Telnet or Raw; a raw TCP one is Raw from the start.
    // Decided by the keeper before the opening's wait ends, fixed after.
    enum class Speaks { Unsure, Telnet, Raw };
    enum ComPort { kComPortUnknown, kComPortAgreed, kComPortRefused };

    bool speaksTelnet() const { return m_speaks.load() == Speaks::Telnet; }

    // What every call that touches the connection refuses first.
    int callRefusal() const {
        if (closing()) return ECANCELED;
        if (m_lost.load()) return EIO;
        return 0;
    }

    int settingsRefusal() const {
        if (!speaksTelnet()) return kNotOverRawTcp;
        if (int e = callRefusal()) return e;
        if (m_comPort.load() == kComPortRefused) return kNotOverRawTcp;
        return 0;
    }

    int modemRefusal() const {
        if (!speaksTelnet() || m_comPort.load() == kComPortRefused) return ENOTTY;
        return callRefusal();
    }

    static bool countsMoved(const ModemLineCounts& a, const ModemLineCounts& b, unsigned lines) {
        return ((lines & kLineCts) && a.cts != b.cts) || ((lines & kLineDsr) && a.dsr != b.dsr) ||
               ((lines & kLineDcd) && a.dcd != b.dcd) || ((lines & kLineRi) && a.rng != b.rng);
    }

    // ---- Output. Every byte for the socket goes through m_out under
    // m_outMutex, a frame always whole, so data escaping and a frame from
    // another thread never interleave, and a write the socket took only in
    // part goes on before anything else.

    // Sends what m_out holds as far as the socket takes it; false when the
    // connection failed (it is then lost).
    bool flushLocked() {
        while (!m_out.empty()) {
            const ssize_t r = ::send(m_fd, m_out.data(), m_out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (r > 0) {
                m_out.erase(0, static_cast<std::size_t>(r));
                continue;
            }
            if (r < 0 && errno == EINTR) continue;
            if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
            lose(r < 0 ? errno : EIO);
            return false;
        }
        return true;
    }

    // Hands `frames` to the connection: 0, or the refusal.
    int send(std::string_view frames) {
        if (frames.empty()) return 0;
        bool leftBehind;
        {
            std::lock_guard lock(m_outMutex);
            if (int e = callRefusal()) return e;
            m_out.append(frames);
            if (!flushLocked()) return EIO;
            leftBehind = !m_out.empty();
        }
        if (leftBehind) m_keeperWake.notify();
        return 0;
    }

    // Sends commands whose answers are awaited; the keeper looks at its
    // deadline again.
    int sendAwaited(std::string_view frames) {
        const int e = send(frames);
        m_keeperWake.notify();
        return e;
    }

    // Waits until m_out and the socket's queue are empty (the server has
    // every byte). `queuedAtFirst`: whether anything was queued at the start.
    int waitOutputGone(bool* queuedAtFirst) {
        for (bool first = true;; first = false) {
            if (int e = callRefusal()) return e;
            int pending = 0;
            if (int e = outputQueued(pending)) return e;
            if (pending <= 0) return 0;
            if (first && queuedAtFirst) *queuedAtFirst = true;
            // The acknowledgement that empties the queue wakes no poll, so
            // look again every few milliseconds.
            pollfd fds[2] = {{m_closed.fd(), POLLIN, 0}, {m_lostSignal.fd(), POLLIN, 0}};
            ::poll(fds, 2, 2);
        }
    }

    // ---- Input, under m_inMutex.

    std::size_t heldLocked() const { return m_in.size() - m_inHead; }

    void compactLocked() {
        if (m_inHead == m_in.size()) {
            m_in.clear();
            m_inHead = 0;
        } else if (m_inHead >= kHeldInput / 2) {
            m_in.erase(0, m_inHead);
            m_inHead = 0;
        }
    }

    // m_dataReady is raised exactly while a wait for input should end: data
    // the workers may take, or a loss not yet reported.
    void updateDataReadyLocked() {
        const bool ready = (m_greeting == Greeting::Done && heldLocked() > 0) || (m_lost.load() && !m_lossReported);
        if (ready == m_dataRaised) return;
        if (ready) m_dataReady.notify();
        else m_dataReady.clear();
        m_dataRaised = ready;
    }

    // Whether the keeper, stopped for want of room, may read again.
    bool roomFreedLocked() {
        if (!m_keeperStarved || kHeldInput - heldLocked() < kReadRoom) return false;
        m_keeperStarved = false;
        return true;
    }

    bool wait(int wakeFd, int timeoutMs) {
        const Clock::time_point deadline = Clock::now() + milliseconds(std::max(timeoutMs, 0));
        for (;;) {
            if (closing()) return false;
            bool watchInput = true;
            {
                std::lock_guard lock(m_inMutex);
                if (m_lost.load()) {
                    // Reported once; after that only the close, the wake-up
                    // or the timeout end the wait.
                    if (!m_lossReported) {
                        m_lossReported = true;
                        updateDataReadyLocked();
                        return true;
                    }
                    watchInput = false;
                } else if (m_greeting == Greeting::Done && heldLocked() > 0) {
                    return true;
                }
            }
            pollfd fds[3] = {{watchInput ? m_dataReady.fd() : -1, POLLIN, 0},
                             {m_closed.fd(), POLLIN, 0},
                             {wakeFd, POLLIN, 0}};
            const int r = ::poll(fds, 3, remainingMs(timeoutMs, deadline));
            if (r < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (r == 0 || closing()) return false;
            // Woken with no input: the wake-up's owner has work.
            if (!(fds[0].revents & POLLIN)) return false;
        }
    }

    // ---- The keeper.

    void keep() {
        std::string raw(kHeldInput, '\0');
        std::string data;
        std::vector<telnet::TelnetEvent> events;
        for (;;) {
            m_keeperWake.clear();
            if (closing()) return;
            if (m_lost.load()) {
                finishLoss();
                return;
            }
            std::size_t room;
            bool greeting;
            {
                std::lock_guard lock(m_inMutex);
                // While the kind is unsure the bytes are kept twice, as they
                // came and decoded; as they came is never the shorter.
                room = kHeldInput - std::max(heldLocked(), m_asTheyCame.size());
                m_keeperStarved = room < kReadRoom;
                greeting = m_greeting == Greeting::Waiting;
            }
            bool outputWaits;
            {
                std::lock_guard lock(m_outMutex);
                outputWaits = !m_out.empty();
            }
            std::optional<Clock::time_point> due;
            {
                std::lock_guard lock(m_stateMutex);
                due = m_answers.nextDue();
            }
            if (greeting && (!due || m_greetingDue < *due)) due = m_greetingDue;

            // The peer's close (POLLRDHUP) is watched also while there is no
            // room to read: a server stopped while receiving is stopped is
            // noticed all the same.
            short asked = POLLRDHUP;
            if (room >= kReadRoom) asked |= POLLIN;
            if (outputWaits) asked |= POLLOUT;
            pollfd fds[3] = {{m_fd, asked, 0}, {m_closed.fd(), POLLIN, 0}, {m_keeperWake.fd(), POLLIN, 0}};
            const int r = ::poll(fds, 3, due ? msUntil(*due) : -1);
            if (r < 0 && errno != EINTR) {
                lose(errno);
                continue;
            }
            if (closing()) return;
            const short got = r > 0 ? fds[0].revents : 0;
            if (got & POLLOUT) {
                std::lock_guard lock(m_outMutex);
                flushLocked();
            }
            if (room >= kReadRoom && (got & (POLLIN | POLLRDHUP | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(m_fd, raw.data(), room, MSG_DONTWAIT);
                if (n > 0) take(std::string_view(raw.data(), static_cast<std::size_t>(n)), data, events);
                else if (n == 0) lose(0);
                else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) lose(errno);
            } else if (got & (POLLRDHUP | POLLHUP | POLLERR)) {
                int soError = 0;
                socklen_t len = sizeof soError;
                ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &soError, &len);
                lose(soError);
            }
            reportOverdue();
            if (greeting && !m_lost.load() && Clock::now() >= m_greetingDue) {
                if (m_speaks.load() == Speaks::Unsure) becomeRaw();
                endGreeting();
            }
        }
    }

    // Decodes one read and acts on it.
    void take(std::string_view raw, std::string& data, std::vector<telnet::TelnetEvent>& events) {
        data.clear();
        events.clear();
        std::size_t discard;
        {
            std::lock_guard lock(m_inMutex);
            discard = std::min(m_discardRaw, raw.size());
            m_discardRaw -= discard;
        }
        if (m_speaks.load() != Speaks::Raw) {
            if (discard > 0) {
                std::string dropped;
                m_parser.feed(raw.substr(0, discard), dropped, events);
            }
            m_parser.feed(raw.substr(discard), data, events);
        } else {
            data.assign(raw.substr(discard));
        }
        for (const telnet::TelnetEvent& e : events) handle(e);
        // Still unsure: if the server never speaks Telnet, these bytes are
        // its data exactly as they came, 0xFF and all.
        if (m_speaks.load() == Speaks::Unsure) m_asTheyCame.append(raw);
        if (data.empty()) return;
        std::lock_guard lock(m_inMutex);
        m_in.append(data);
        updateDataReadyLocked();
    }

    void handle(const telnet::TelnetEvent& e) {
        using Kind = telnet::TelnetEvent::Kind;
        // A negotiation or a subnegotiation says the server speaks Telnet. A
        // lone IAC before another byte does not: raw data holds that often.
        if (e.kind != Kind::Command && m_speaks.load() == Speaks::Unsure) {
            m_speaks.store(Speaks::Telnet);
            m_asTheyCame.clear();
            m_asTheyCame.shrink_to_fit();
        }
        if (e.kind == Kind::Option) {
            std::string answer;
            m_options.received(e.code, e.option, answer);
            send(answer);
            if (e.option != telnet::kOptionComPort || m_comPort.load() != kComPortUnknown) return;
            const auto state = m_options.mine(telnet::kOptionComPort);
            if (state == telnet::TelnetOptions::State::Yes) {
                m_comPort.store(kComPortAgreed);
                // Every line, changes included: a server notifies only the
                // changes the mask lets through.
                send(rfc2217::setModemStateMaskFrame(0xFF));
            } else if (state == telnet::TelnetOptions::State::No) {
                m_comPort.store(kComPortRefused);
                if (greetingWaits()) endGreeting();
            }
            return;
        }
        if (e.kind != Kind::Subnegotiation || e.option != telnet::kOptionComPort) return;
        if (greetingWaits()) endGreeting();
        const rfc2217::ServerWord word = rfc2217::readServerWord(e.payload);
        if (word.kind == rfc2217::ServerWord::Kind::Confirmed) {
            noteConfirmed(word.setting, word.value);
            deliver([&](NetworkEvents& ev) { ev.confirmed(word.setting, word.value); });
        } else if (word.kind == rfc2217::ServerWord::Kind::ModemState) {
            noteModemState(word.modemState);
        }
    }

    void noteConfirmed(NetworkSetting setting, std::uint32_t value) {
        std::lock_guard lock(m_stateMutex);
        m_answers.answered(setting);
        const bool known = value != kUnknownAnswer;
        switch (setting) {
        case NetworkSetting::BaudRate:
            m_confirmed.line.baudRate = value;
            m_confirmed.hasBaud = true;
            break;
        case NetworkSetting::DataBits:
            m_confirmed.line.byteSize = static_cast<std::uint8_t>(value);
            m_confirmed.hasDataBits = true;
            break;
        case NetworkSetting::Parity:
            if (known) m_confirmed.line.parity = static_cast<std::uint8_t>(value);
            m_confirmed.hasParity = known;
            break;
        case NetworkSetting::StopBits:
            if (known) m_confirmed.line.stopBits = static_cast<std::uint8_t>(value);
            m_confirmed.hasStopBits = known;
            break;
        case NetworkSetting::Dtr:
        case NetworkSetting::Rts: {
            const unsigned line = setting == NetworkSetting::Dtr ? kLineDtr : kLineRts;
            m_outputsConfirmedKnown |= line;
            m_outputsConfirmed = value ? (m_outputsConfirmed | line) : (m_outputsConfirmed & ~line);
            break;
        }
        case NetworkSetting::Break:
            break;
        }
    }

    // Counts each line's changes as a driver does: a change of the line's
    // state, or the change bit the server sets (a change the two states on
    // either side of it do not show); for RI, its trailing edge.
    void noteModemState(std::uint8_t now) {
        {
            std::lock_guard lock(m_stateMutex);
            const std::uint8_t moved = m_modemState ^ now;
            auto count = [&](std::uint8_t line, std::uint8_t delta, std::uint32_t& counter) {
                if ((moved & line) || (now & delta)) ++counter;
            };
            count(rfc2217::kModemCts, rfc2217::kModemDeltaCts, m_counts.cts);
            count(rfc2217::kModemDsr, rfc2217::kModemDeltaDsr, m_counts.dsr);
            count(rfc2217::kModemDcd, rfc2217::kModemDeltaDcd, m_counts.dcd);
            count(rfc2217::kModemRi, rfc2217::kModemRiTrailingEdge, m_counts.rng);
            m_modemState = now;
            m_inputs = ((now & rfc2217::kModemCts) ? kLineCts : 0u) | ((now & rfc2217::kModemDsr) ? kLineDsr : 0u) |
                       ((now & rfc2217::kModemDcd) ? kLineDcd : 0u) | ((now & rfc2217::kModemRi) ? kLineRi : 0u);
        }
        m_modemChanged.notify();
    }

    void reportOverdue() {
        std::vector<ComPortAnswers::Overdue> overdue;
        {
            std::lock_guard lock(m_stateMutex);
            overdue = m_answers.takeOverdue(Clock::now());
        }
        for (const auto& o : overdue) deliver([&](NetworkEvents& ev) { ev.unconfirmed(o.setting, o.asked); });
    }

    bool greetingWaits() {
        std::lock_guard lock(m_inMutex);
        return m_greeting == Greeting::Waiting;
    }

    // The opening's wait is over and the server answered none of the
    // negotiation: it serves a raw socket. What it sent is data as it came.
    void becomeRaw() {
        {
            std::lock_guard lock(m_inMutex);
            // Nothing was read yet: the workers take data only from Done.
            m_in = std::move(m_asTheyCame);
            m_inHead = 0;
            m_speaks.store(Speaks::Raw);
        }
        m_asTheyCame.clear();
        deliver([](NetworkEvents& ev) { ev.rawServer(); });
    }

    // The connection stands: data kept meanwhile is the workers' now.
    void endGreeting() {
        {
            std::lock_guard lock(m_inMutex);
            m_greeting = Greeting::Done;
            updateDataReadyLocked();
        }
        m_greeted.notify();
    }

    // The connection is lost: the keeper's last act. Lost while the opening
    // still waited for the server's first words, what came is the server's
    // sentence.
    void finishLoss() {
        std::string text;
        {
            std::lock_guard lock(m_inMutex);
            if (m_greeting != Greeting::Waiting) return;
            text = m_speaks.load() == Speaks::Unsure ? m_asTheyCame : m_in.substr(m_inHead);
            m_in.clear();
            m_inHead = 0;
            m_greeting = Greeting::Failed;
            m_greetingError = m_lossError != 0 ? m_lossError : ECONNRESET;
        }
        text = withoutLineEnds(std::move(text));
        if (!text.empty()) deliver([&](NetworkEvents& ev) { ev.serverText(text); });
        m_greeted.notify();
    }

    // From any thread; the first loss counts. `error` 0: the peer closed.
    void lose(int error) {
        if (m_lost.exchange(true)) return;
        {
            std::lock_guard lock(m_inMutex);
            m_lossError = error == 0 || error == EPIPE ? ECONNRESET : error;
            updateDataReadyLocked();
        }
        m_lostSignal.notify();
        m_modemChanged.notify();
        m_keeperWake.notify();
    }

    template <class Call>
    void deliver(Call&& call) {
        std::lock_guard lock(m_eventsMutex);
        if (closing()) return;
        call(m_events);
    }

    const int m_fd;
    const bool m_rfc2217;
    NetworkEvents& m_events;
    const NetworkTiming m_timing;

    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_lost{false};
    std::atomic<Speaks> m_speaks;
    std::atomic<int> m_comPort{kComPortUnknown};
    std::atomic<bool> m_breakOn{false};
    std::atomic<std::thread::id> m_keeperId{};

    // Raised once by markClosing(), never cleared.
    WakeSignal m_closed;
    // Raised once at the loss, never cleared.
    WakeSignal m_lostSignal;
    // Level: see updateDataReadyLocked().
    WakeSignal m_dataReady;
    // Wakes the keeper: room to read again, output left for it, a new
    // deadline, a loss found by a writer.
    WakeSignal m_keeperWake;
    // Raised at each modem-state notification and at the loss; cleared by
    // the one thread that may wait for a line change.
    WakeSignal m_modemChanged;
    // Raised when the opening's wait for the server's first words is over.
    WakeSignal m_greeted;

    // Input, under m_inMutex.
    std::mutex m_inMutex;
    std::string m_in;
    std::size_t m_inHead = 0;
    bool m_dataRaised = false;
    bool m_lossReported = false;
    bool m_keeperStarved = false;
    std::size_t m_discardRaw = 0;
    Greeting m_greeting = Greeting::Waiting;
    int m_greetingError = 0;
    int m_lossError = 0;

    // Output, under m_outMutex.
    std::mutex m_outMutex;
    std::string m_out;
    // Data bytes written since the last parity change, and when the last was.
    std::size_t m_sinceParity = 0;
    Clock::time_point m_lastDataAt{};

    // Serialises applySettings() and setParityAfterDrain(), as the terminal
    // device does.
    std::mutex m_settingsMutex;

    // What was asked and what the server said, under m_stateMutex.
    std::mutex m_stateMutex;
    LineSettings m_asked;
    bool m_askedAny = false;
    struct {
        LineSettings line;
        bool hasBaud = false;
        bool hasDataBits = false;
        bool hasParity = false;
        bool hasStopBits = false;
    } m_confirmed;
    ComPortAnswers m_answers;
    unsigned m_outputsAsked = 0;
    unsigned m_outputsConfirmed = 0;
    unsigned m_outputsConfirmedKnown = 0;
    std::uint8_t m_modemState = 0;
    unsigned m_inputs = 0;
    ModemLineCounts m_counts;

    // Held while an event is delivered; see markClosing().
    std::mutex m_eventsMutex;

    // The keeper's alone (and start()'s, before the keeper exists).
    telnet::TelnetParser m_parser;
    telnet::TelnetOptions m_options;
    Clock::time_point m_greetingDue{};
    // The bytes as they came while the server's kind is unsure (read under
    // m_inMutex with m_in's size, written by the keeper alone).
    std::string m_asTheyCame;

    // Last: joined in the destructor before the members it uses go.
    std::thread m_keeper;
};

}  // namespace

std::shared_ptr<SerialDevice> connectNetworkDevice(const NetworkAddress& address, NetworkEvents& events,
                                                   WakeSignal& cancel, int& error) {
    return connectNetworkDevice(address, events, cancel, error, NetworkTiming{});
}

std::shared_ptr<SerialDevice> connectNetworkDevice(const NetworkAddress& address, NetworkEvents& events,
                                                   WakeSignal& cancel, int& error, const NetworkTiming& timing) {
    const int fd = connectTcp(address.host, address.port, timing.connectWithin, cancel, error);
    if (fd < 0) return nullptr;
    auto device = std::make_shared<NetworkDevice>(fd, address.protocol, events, timing);
    device->start();
    if (int e = device->awaitGreeting(cancel)) {
        error = e;
        return nullptr;
    }
    error = 0;
    return device;
}

}  // namespace quillon
