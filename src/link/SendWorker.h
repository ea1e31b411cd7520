#pragma once
// The send worker: a thread that runs for the life of the main window, waits
// for a send request (m_bSendRequest) and an open port, and then writes one
// message: the line break before a send in the receive area, the
// multi-machine address byte with mark parity, the send area's content as
// text or as hex byte text with space parity (or the parity in force), and
// the appended bytes, counting every write.
//
// The request is cleared after the payload has been written and before the
// appended bytes: a request made while the payload is being written is
// absorbed into this message, one made later is served by the next. A
// queued payload (a quick-send row, LinkState::m_bPayloadQueued) is a
// request of its own that the window clears as it hands the payload over;
// its message leaves m_bSendRequest for the send area's next message.
//
// With appended bytes of kind "CRC校验" the checksum covers the payload's
// bytes (in hex input the bytes read from the hex byte text), not the
// address byte.
//
// The conversation (Conversation.h): with "显示发送" each message is shown
// as it went out, on a line of its own, stamped with the time its first byte
// was written. An automatic reply that is due is written before the next
// message, in one write; the worker waits at most until the next is due.
//
// Thread safety: construct, start() and join() on the window thread; see
// WorkerThread.h for stopping and WorkerWindow.h for the requests the worker
// makes. The window thread raises LinkState::m_wake when it sets the request
// or opens the port. The worker keeps the halves of hex reading for itself.
#include "HexText.h"
#include "LinkState.h"
#include "RecvFile.h"
#include "RecvStamps.h"
#include "SendAreaLimit.h"
#include "WakeSignal.h"
#include "WorkerThread.h"
#include "WorkerWindow.h"

#include <cstddef>
#include <string_view>

namespace quillon {

class SendWorker {
public:
    // The send area's text is taken up to the bytes the area itself holds
    // (hex byte text: that many characters, which hold (L + 1) / 3 bytes,
    // 1365 at most). Only a text set from code can be longer; its tail is
    // left out in whole characters.
    static constexpr std::size_t kMaxPayloadText = kSendAreaBytes;

    SendWorker(LinkState& link, WorkerWindow& window, RecvFile& file, WorkerWaits waits = {});
    ~SendWorker();
    SendWorker(const SendWorker&) = delete;
    SendWorker& operator=(const SendWorker&) = delete;

    void start();
    void requestStop() { m_thread.requestStop(); }
    bool finished() const { return m_thread.finished(); }
    bool waitFinished(int timeoutMs) { return m_thread.waitFinished(timeoutMs); }
    void join() { m_thread.join(); }

private:
    void run();
    void sendMessage(SerialDevice& device);
    // An automatic reply that is due (Conversation.h): its bytes, the
    // checksum already appended, in one write.
    void sendReply(SerialDevice& device, std::string_view reply);
    // With "显示发送", the message as it goes out (`wire`, whose first
    // `addressBytes` are the multi-machine address byte) on a line of its
    // own, stamped with the time its first byte was written. Called before
    // the message's own bytes are written, never after: a device answers
    // as soon as they have left, and the answer must come below the line.
    void showSent(std::string_view wire, std::size_t addressBytes, const RecvReadTime& wrote);
    // How long to wait for a wake-up: at most until the next reply is due.
    int untilNextReply(int idleMs) const;
    // One write; its count goes to the send counter, also when the write was
    // refused or cancelled part way.
    void write(SerialDevice& device, std::string_view bytes);

    LinkState& m_link;
    WorkerWindow& m_window;
    RecvFile& m_file;
    const WorkerWaits m_waits;
    // This worker's own view of m_link.m_wake (see WakeSignal.h).
    WakeSignal m_wake;
    // Carries the last hex halves read from one send to the next.
    HexReader m_hexReader;
    // Last, so that the thread is joined before the members it uses go.
    WorkerThread m_thread;
};

}  // namespace quillon
