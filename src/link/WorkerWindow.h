#pragma once
// What the receive and send workers read and write of the main window: the
// check boxes and the mode combo box they consult, the receive and send
// areas, the send button and the counter fields. The workers never touch a
// widget; each call here is one request that the window carries out on its
// own thread, synchronously, the way a window message sent to it would be.
// Controls that one step of a worker needs together are read in one request.
//
// Thread safety: the workers call these from their own threads, one call at a
// time per worker, and wait for the result (the calls that say they return
// at once excepted); the two workers may call at the same time. The
// implementation runs each request on the window thread, so a request waits
// while the window thread is busy. The window thread must
// therefore never block on a worker without still running the requests sent
// to it (see WorkerThread.h for the shutdown loop). Once shutdown has begun
// the implementation may refuse a request instead: it returns at once with a
// value-initialised result ({} / false), which every worker step treats as
// "nothing to do", so the worker's pass ends and its thread returns.
#include "TextEncoding.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

// The kinds of bytes appended to each message, in the order of list 1043
// of the append-bytes dialog, whose item index m_nAppendType is.
enum AppendKind : std::int32_t {
    kAppendCr = 0,
    kAppendLf = 1,
    kAppendCrLf = 2,
    kAppendCustomByte = 3,  // the byte chosen in the dialog
    kAppendCrc = 4,         // "CRC校验": the checksum of the message's bytes (SendChecks::checksumKind)
};

// The controls a send consults, read together at the start of each message so
// that the step that disables the send button and the step that enables it
// again see the same state of 1032.
struct SendChecks {
    bool lineBreakDisplay = false;  // 1057 "自动换行显示"
    bool stopReceiving = false;     // 1022 "停止接受"
    bool hexDisplay = false;        // 1023 "十六进制显示"
    bool recvAreaHasText = false;   // the receive area 1001 is not empty, or an append to it is queued
    bool addressMode = false;       // 1036 has index 1 "自动附加地址码" selected
    bool autoResend = false;        // 1032 "自动循环发送"
    bool appendBytes = false;       // 1033 "自动发送附加位..."
    bool clearAfterSend = false;    // 1049 "发送完自动清空"; never for a queued payload (SendPayload::queued)
    // m_nAppendType (an AppendKind), m_byAppendByte and m_nChecksumKind (a
    // ChecksumKind, for kAppendCrc) of the append-bytes dialog (m_dlgAddBytes).
    std::int32_t appendType = 0;
    std::uint8_t appendByte = 1;
    std::int32_t checksumKind = 0;
};

// The send area's content and the hex input flag, taken in one request so
// that a switch of hex input (which converts the text and then changes
// m_bHexSend) falls wholly before or wholly after it.
//
// A message can also be handed over in place of the send area's (a
// quick-send row): the window queues it and raises
// LinkState::m_bPayloadQueued, and the next message takes it instead of the
// send area's content. Such a message leaves m_bSendRequest alone, so a send
// of the send area asked for meanwhile is served by the message after it.
struct SendPayload {
    std::string bytes;    // the bytes the send area's text stands for (AreaText.h)
    bool hex = false;     // m_bHexSend: `bytes` is hex byte text
    bool queued = false;  // handed over in place of the send area's content
    // The encoding the text was typed in: a message cut at the limit is cut
    // between its characters.
    TextEncoding encoding = TextEncoding::Gbk;
};

// How an append to the receive area treats what is already there.
enum class RecvAppend {
    Hex,        // received bytes as hex byte text: the area is never emptied
    Text,       // received text: first empty the area if it holds more than 20000 characters
    LineBreak,  // the send worker's CR LF before a send: appended as it is
    Line,       // a line of its own (a sent message, a received frame): the area is never emptied
};

// One append to the receive area.
struct RecvPiece {
    // Bytes of text in `encoding`: received text as rendered (RecvText.h),
    // or hex byte text, a line break and time stamps, which are ASCII.
    std::string_view text;
    RecvAppend how = RecvAppend::Text;
    TextEncoding encoding = TextEncoding::Gbk;
    // The bytes read from the port that it shows; 0 for the line break.
    std::size_t received = 0;
};

// When the window will show what a worker has queued (WorkerWindow::showRecv()).
struct RecvShowPlan {
    // The latest the worker should look for more input so that it is shown
    // with the next show it can still make; a time past when no show is
    // coming (the worker then simply waits for input).
    std::chrono::steady_clock::time_point readBy{};
    // How often the window shows while a stream lasts; zero when it shows
    // each read at once.
    std::chrono::microseconds every{0};
};

class WorkerWindow {
public:
    virtual ~WorkerWindow() = default;

    // Counter field 1050 ("发送：%d") is to show m_nSendCount. The window
    // shows it with its next show (see showRecv()), reading the counter
    // there: the worker has already added its count, and a reset the window
    // thread made since is never undone on screen. Returns at once.
    virtual void showSendCount() = 0;

    // Queues a text for the end of the receive area 1001 (caret at the end,
    // no undo), emptied first as `piece.how` says when the window thread
    // appends it. Returns at once, or, while the window thread is far
    // behind with what was queued before, once it has caught up. Appends are
    // shown in the order they were queued, by both workers.
    virtual void appendRecv(const RecvPiece& piece) = 0;
    // What was queued, and counter field 1053 ("接收：%d", m_nRecvCount read
    // when shown, as for the send counter), are to be shown. The window
    // decides when: at once after a quiet spell, else with its next show.
    // Returns at once, saying when the window shows (RecvShowPlan).
    virtual RecvShowPlan showRecv() = 0;

    // Every read's bytes as they came from the port, whatever the display
    // mode, for what reads text lines of them (the plot), and the time the
    // read was made. `opening` changes when the reads come from another
    // opening of the port (a device returned, a port opened anew): no line
    // runs across two. Returns at once; a window that takes no reads ignores
    // them.
    virtual void takeRead(std::string_view bytes, std::chrono::steady_clock::time_point read, std::uint64_t opening) {
        (void)bytes;
        (void)read;
        (void)opening;
    }

    virtual SendChecks readSendChecks() = 0;
    // The queued payload when one waits (taking it clears
    // LinkState::m_bPayloadQueued), else the send area's.
    virtual SendPayload takePayload() = 0;
    // Send button 1018.
    virtual void setSendButtonEnabled(bool enabled) = 0;
    // Empties the send area 1014 (select all, replace by nothing, no undo).
    virtual void clearSendArea() = 0;

    // A write to the receive file failed with `error` (errno); the file takes
    // nothing more until it is opened again. Called once per failure, from a
    // worker: the window reports it without making the worker wait for the
    // user (the message box is shown after the request has returned).
    virtual void recvFileFailed(int error) = 0;
};

}  // namespace quillon
