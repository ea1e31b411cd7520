#pragma once
// The state the window thread shares with the receive and send workers. The
// main window inherits it, so the members keep their names as window members.
//
// Thread safety: everything the workers read or write is an atomic, the port
// slot (its own lock) or the wake-up signal. Members marked "window thread"
// are touched by the window thread only.
#include "Conversation.h"
#include "LineSettings.h"
#include "PortSlot.h"
#include "RecvStamps.h"
#include "TextEncoding.h"
#include "WakeSignal.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace quillon {

class RecvPaceTrace;

struct LinkState : ConversationState {
    // Worker run flags; set before the threads start so an early close still ends them.
    std::atomic<bool> m_bRecvThreadRun{false};
    std::atomic<bool> m_bSendThreadRun{false};

    std::atomic<bool> m_bRecvEnable{false};
    std::atomic<bool> m_bSendRequest{false};
    // A message other than the send area's waits (SendPayload::queued): a
    // request of its own, which the window thread raises and clears as it
    // hands the message over, and never the send worker; so one asked for
    // while another message is being written is sent next, not merged into it.
    std::atomic<bool> m_bPayloadQueued{false};
    std::atomic<bool> m_bHexDisplay{false};
    std::atomic<bool> m_bHexSend{false};

    PortSlot m_hComm;

    // The receive worker's carried lead byte; the open clears the flag.
    std::atomic<bool> m_bDbcsPending{false};
    std::atomic<std::uint8_t> m_cDbcsLead{0};

    // The receive area's choices (its context menu), set by the window
    // thread and read by the workers with each append: time stamps
    // (RecvStamps.h), and the text encoding of both areas.
    std::atomic<bool> m_bRecvStamps{false};
    std::atomic<TextEncoding> m_nTextEncoding{TextEncoding::Gbk};
    // Set by the window thread when it empties the receive area: the next
    // append starts a line.
    std::atomic<bool> m_bRecvAreaEmptied{false};

    std::atomic<std::uint8_t> m_byAddress{0};
    // Workers add with fetch_add and show the total it returned; a reset exchanges 0.
    std::atomic<std::int32_t> m_nSendCount{0};
    std::atomic<std::int32_t> m_nRecvCount{0};

    // Where the receive worker tells a bench each pass and sleep
    // (RecvPaceTrace.h); none in the program.
    std::atomic<RecvPaceTrace*> m_recvPaceTrace{nullptr};

    // Signalled by the window thread whenever it changes something a waiting
    // worker must see (a flag, the port, the send request).
    WakeSignal m_wake;
    // Held by a worker around an append to the receive area and its copy to
    // the receive file, so that the two workers' appends reach the area and
    // the file in the same order.
    std::mutex m_recvOrder;
    // Where the appends so far have left the area's line (under m_recvOrder).
    RecvLineState m_recvLine;

    // Window thread.
    bool m_bLoopSending = false;
    bool m_bPortOpen = false;
    std::uint32_t m_dwLastError = 0;
    int m_nPortCount = 0;
    std::string m_strPortPath;
    std::uint32_t m_nBaudRate = 115200;
    std::uint8_t m_byByteSize = 8;
    std::uint8_t m_byParity = kParityNone;
    std::uint8_t m_byStopBits = kStopOne;
    // The settings in force on the open port: those last taken, or after a
    // refused change those read back.
    LineSettings m_dcb;

    LineSettings lineSettings() const { return {m_nBaudRate, m_byByteSize, m_byParity, m_byStopBits}; }
};

}  // namespace quillon
