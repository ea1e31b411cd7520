#pragma once
// The receive worker: a thread that runs for the life of the main window,
// takes whatever the open port has queued (at most 4100 bytes a pass), counts
// it, and appends it to the receive area as text or as hex byte text, and to
// the receive file when that is open.
//
// Each pass reads m_bRecvEnable and the port once, and m_bHexDisplay once
// after its read. With nothing to do it waits for a wake-up (LinkState::m_wake,
// which the window thread raises whenever it changes the link state) or, with
// the port open and nothing queued, for input and the wake-up together. What
// it reads is counted, rendered, queued for the receive area and written to
// the receive file at once; the window shows it by its own schedule, and
// between reads the worker sleeps, until just before the window's next show
// or until the input queue would be three quarters of the way to where Linux
// throttles the driver, rather than wake for every few bytes (RecvPace.h). A
// read that found the queue at that mark or beyond is followed by the next at
// once, so a flood is taken as fast as it comes.
//
// The conversation (Conversation.h): in frame display the bytes go to a
// frame cutter at the time of their read, and a frame is shown when its
// silence has passed, so a pass never waits beyond the pending frame's
// deadline; received frames (or, outside frame display, lines) are offered
// to the reply rules after they are shown, and a reply that matches is
// queued for the send worker.
//
// Thread safety: construct, start() and join() on the window thread; see
// WorkerThread.h for stopping and WorkerWindow.h for the requests the worker
// makes. The worker touches the link state only through its atomics, the
// port slot, the wake-up and the append order lock; the receive file has its
// own lock.
#include "Conversation.h"
#include "LinkState.h"
#include "RecvFile.h"
#include "RecvPace.h"
#include "RecvText.h"
#include "WakeSignal.h"
#include "WorkerThread.h"
#include "WorkerWindow.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quillon {

class RecvWorker {
public:
    // More than this many bytes waiting at one pass are thrown away unread
    // (Linux never queues more than 4095, but a driver may).
    static constexpr std::size_t kMaxRead = 4100;

    RecvWorker(LinkState& link, WorkerWindow& window, RecvFile& file, WorkerWaits waits = {});
    ~RecvWorker();
    RecvWorker(const RecvWorker&) = delete;
    RecvWorker& operator=(const RecvWorker&) = delete;

    void start();
    void requestStop() { m_thread.requestStop(); }
    bool finished() const { return m_thread.finished(); }
    bool waitFinished(int timeoutMs) { return m_thread.waitFinished(timeoutMs); }
    void join() { m_thread.join(); }

private:
    using Clock = std::chrono::steady_clock;

    void run();
    // One pass with the port open and receiving enabled.
    void takeQueued(const std::shared_ptr<SerialDevice>& device);
    // Counts, renders and queues one read.
    void take(const std::shared_ptr<SerialDevice>& device, std::string_view bytes);
    std::string renderText(const std::shared_ptr<SerialDevice>& device, std::string_view bytes, TextEncoding encoding);
    // The conversation (Conversation.h): frames cut and shown, received
    // frames or lines matched against the reply rules.
    void followRules();
    void cutFrames(std::string_view bytes, const RecvReadTime& read);
    void matchLines(std::string_view bytes, const RecvReadTime& read);
    // Shows what the cutter ended (a silence passed, frames were switched
    // off) and offers it to the rules.
    void endFrames(Clock::time_point now, bool flush);
    void showFrames();
    void offerReply(std::string_view received);
    // The wait in milliseconds, shortened to the pending frame's deadline.
    int untilFrameEnd(int timeoutMs) const;

    LinkState& m_link;
    WorkerWindow& m_window;
    RecvFile& m_file;
    const WorkerWaits m_waits;
    // This worker's own view of m_link.m_wake (see WakeSignal.h).
    WakeSignal m_wake;
    std::array<char, kMaxRead> m_readBuffer{};
    // What the last read in text display left for the next (RecvText.h),
    // and the opening of the port whose read left it, so that it never
    // crosses into the next opening, even when a close and an open fall
    // within one pass. LinkState::m_bDbcsPending tells the window thread
    // whether anything is carried, and the open clears it.
    LeadCarry m_carry;
    std::weak_ptr<SerialDevice> m_carryFrom;
    // Bytes read since the last append, which shows them (RecvPiece::received).
    std::size_t m_unshown = 0;
    // The opening the last read came from (WorkerWindow::takeRead()).
    std::weak_ptr<SerialDevice> m_readFrom;
    std::uint64_t m_opening = 0;
    // When the work on the last read was done; when a read last found the
    // input queue full.
    Clock::time_point m_readAt{};
    std::optional<Clock::time_point> m_fullReadAt;
    // The stream's rate over about the last tenth of a second.
    RecvRateAverage m_rate;
    // The conversation rules as last copied, their version, the frame cutter
    // and the line cutter that feeds the reply rules outside frame display.
    ConversationRules m_rules;
    std::uint64_t m_rulesVersion = 0;
    FrameCutter m_cutter;
    FrameCutter m_lines{FrameRules{{}, "\n"}};
    std::vector<Frame> m_frames;
    // Last, so that the thread is joined before the members it uses go.
    WorkerThread m_thread;
};

}  // namespace quillon
